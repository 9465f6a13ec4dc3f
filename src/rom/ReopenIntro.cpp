#include "rom/ReopenIntro.h"

#include "rom/RomReasons.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/IntroLayout.h"
#include "rom/intro/LineExtension.h"
#include "util/ByteAccess.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/HexText.h"

namespace kestrane {

std::optional<ReopenedRom> OpenInstalledIntro(const std::filesystem::path& romPath,
                                              std::span<const uint8_t> image) {
    ReopenedRom rom{MeasureRom(romPath), {}, 1};
    const std::optional<int64_t> at = FindInstalledIntro(image);
    if (!at) return std::nullopt;
    if (const std::optional<CutIntro> cut = CutShortIntro(image, *at)) {
        throw Error(ErrorKind::Corrupt, RomReason::IntroCutShort,
                    {.file = PathText(romPath), .number1 = *at, .number2 = cut->held, .number3 = cut->length});
    }
    rom.RomSize = *at;
    rom.RomSizeSwapped = Swap32(static_cast<uint32_t>(*at));
    // The mark at the intro's offset 928 lies past both bytes, so they are in the image.
    rom.Parameters = ReadPlayback(image, *at);
    rom.PictureLines = PictureLinesInUse(image, *at);
    return rom;
}

}  // namespace kestrane
