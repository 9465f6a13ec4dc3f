#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "i18n/Texts.h"
#include "palette/LineExtension.h"
#include "rom/RomOperations.h"
#include "rom/RomWatch.h"
#include "util/FileIo.h"

namespace kestrane::app {

// The values every handler of the window shares. Nothing of it is saved between runs.
struct ProgramState {
    std::filesystem::path RomPath;  // the ROM image chosen last; each operation opens it anew
    std::string RomFileName;        // its name without the folder, shown in Edit1
    int64_t RomSize = 0;            // where the intro block starts
    uint64_t RomSizeSwapped = 0;    // RomSize's low 32 bits in big-endian order
    int RussianUi = 0;              // 1: Russian texts, 0: English
    // The intro palette as last read from the ROM image, in the image's order.
    std::array<uint8_t, kestrane::PaletteLineSize> PaletteBytes{};
    std::filesystem::path PicturePath;  // the pixel map last chosen for Own picture
    int64_t PictureSize = 0;            // its size in bytes, -1 when missing

    // The bitmap last chosen in the picture open dialog: Reload bmp reads it again, and its
    // working copy is the one that exists once the window wrote it.
    std::filesystem::path BitmapPath;
    // The window wrote BitmapPath's working copy and has not deleted it: only then do the
    // next Open 320x224 bmp and closing the window delete a file of that name. A file
    // that failed to load has none, and a file beside it is not the window's.
    bool WorkingCopyWritten = false;
    // The ROM size whose intro pointer Edit2 shows, once an intro was inserted. Kept so
    // that a language switch after opening another ROM still shows the pointer of the
    // intro that was actually inserted.
    std::optional<int64_t> ShownIntroPointer;

    // The ROM image's bytes as they were when Open Rom or Edit installed intro chose it:
    // the source of Export patch. Shared, so that the copies every handler takes are cheap.
    std::shared_ptr<const Bytes> OpenedRomBytes;
    // What the window last read or wrote of the ROM image: checked before every command on
    // it. Nothing when the image could not be read then.
    std::optional<kestrane::RomMemory> RomRemembered;
    // The working copy came from Auto palette: its pixels index the palette directly, so
    // the next Convert bmp to bin must not complement them.
    bool WorkingCopyIndexesPalette = false;
    // Auto palette chose several lines: Convert bmp to bin writes them behind the tiles.
    std::optional<PaletteLines> WorkingCopyLines;
    // The number of palette lines the window itself last put beside Auto palette: at start
    // its default, then the lines of the intro's picture. A choice that still shows it is
    // not the user's own, and follows the picture when the window reads the intro again.
    int LinesChoiceSet = PaletteLineCount;

    i18n::Language Language() const { return RussianUi ? i18n::Language::Russian : i18n::Language::English; }
};

}  // namespace kestrane::app
