#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/ControlTracks.h"
#include "i18n/Texts.h"
#include "ops/IntroOperations.h"
#include "ops/IntroPicture.h"
#include "palette/ColorWord.h"
#include "palette/PaletteLine.h"
#include "picture/Bitmap.h"
#include "rom/ReopenIntro.h"
#include "rom/MeasuredRom.h"
#include "rom/intro/IntroChanges.h"
#include "rom/RomWatch.h"
#include "util/FileIo.h"

namespace kestrane::app {

// Palette line 0 as the ROM image holds it, high byte first.
using PaletteBytes = std::array<uint8_t, PaletteLineSize>;

// One palette cell as the window shows it: its text (a colour word, or a letter of the
// placeholder before a palette is read) and its colour.
struct CellShown {
    std::string Text;
    ColorValue Color = 0;
    friend bool operator==(const CellShown&, const CellShown&) = default;
};
using PaletteCells = std::array<CellShown, 16>;  // Pallet1 to Pallet16 at [0] to [15]

// What the window has open, without a widget: the ROM image (its identity, its bytes as
// the last command read or wrote them, the intro's place), palette line 0 as the cells
// show it, the picture being prepared, the transparent number, the speed and auto-rewind
// as the user last chose them, and the three state tracks. Its commands change it through
// the intro operations and return the bytes to write; the window reads and writes the
// files and shows what the document holds. A command that throws leaves it as it was.
class IntroDocument {
  public:
    IntroDocument();  // as at start: no ROM image, the cells in their starting colours

    // ---- The ROM image.
    bool HasRom() const { return !romPath_.empty(); }
    const std::filesystem::path& RomPath() const { return romPath_; }
    const std::string& RomFileName() const { return romFileName_; }
    int64_t RomSize() const { return romSize_; }  // where the intro block starts
    uint64_t RomSizeSwapped() const { return romSizeSwapped_; }
    // The intro pointer Edit2 shows, once an intro was inserted: kept across Open Rom, so
    // that a language switch still shows the pointer of the intro actually inserted.
    const std::optional<int64_t>& ShownIntroPointer() const { return shownIntroPointer_; }
    // The addresses of the intro's palette and logo show once the ROM track has an intro.
    bool IntroAddressesShown() const { return tracks_.Enabled(Control::Button1); }
    // The bytes as Open Rom or Edit installed intro read them: the source of Export patch.
    const std::shared_ptr<const Bytes>& OpenedRomBytes() const { return openedRomBytes_; }
    // The bytes as the last command read or wrote them; nothing when they could not be read.
    const std::shared_ptr<const Bytes>& RomBytes() const { return romBytes_; }
    // What the guard compares the next command's bytes with.
    const std::optional<RomMemory>& RomRemembered() const { return romRemembered_; }

    // ---- The intro's values as the window shows them.
    const PaletteCells& Cells() const { return cells_; }
    // The words Save palette writes: the cell texts read as colour words.
    PaletteLine CellWords() const;
    const PaletteBytes& PaletteRead() const { return paletteRead_; }  // as last read from the ROM image
    int TransparentNumber() const { return transparentNumber_; }      // 1 to 16
    int Speed() const { return speed_; }                              // 0 to 256 in steps of 16
    bool AutoRewind() const { return autoRewind_; }
    // The palette lines Auto palette chooses (1 to 4), and the number the window itself last
    // set: a choice that still shows it is not the user's own and follows the intro's picture.
    int LinesChoice() const { return linesChoice_; }
    // Auto palette's More colours: shadowed tiles and palette words that change between tile
    // rows, on four lines. As with the lines, a choice the window set itself follows the
    // intro's picture (on for one of more colours).
    bool MoreColoursChoice() const { return moreColours_; }
    // What the lines choice shows: four with More colours, which implies them.
    int LinesShown() const { return moreColours_ ? PaletteLineCount : linesChoice_; }
    int RussianUi() const { return russianUi_; }
    i18n::Language Language() const { return russianUi_ ? i18n::Language::Russian : i18n::Language::English; }
    const ControlTracks& Tracks() const { return tracks_; }

    // ---- The picture being prepared.
    // The picture file chosen last: Reload bmp reads it again, and its working copy is the
    // one that exists once the window wrote it.
    const std::filesystem::path& BitmapPath() const { return bitmapPath_; }
    // The window wrote BitmapPath's working copy and has not deleted it: only then do the next
    // Open 320x224 bmp and closing the window delete a file of that name.
    bool WorkingCopyWritten() const { return workingCopyWritten_; }
    // The picture prepared for Convert bmp to bin, until it is converted.
    const std::optional<IntroPicture>& Picture() const { return picture_; }
    // Its pixels index a palette of its own (Auto palette): never complemented.
    bool WorkingCopyIndexesPalette() const { return picture_ && picture_->palette.has_value(); }
    const Bitmap& PictureShown() const { return pictureShown_; }  // what Image1 shows
    const std::array<bool, 16>& UnusedMarks() const { return unusedMarks_; }

    // ---- The user's choices, which change no file.
    void ChooseLanguage(int russianUi);
    void StepTransparentNumber(int step);  // by one, within 1 and 16
    void StepSpeed(int step);              // by 16, within 0 and 256
    void ChooseAutoRewind(bool on) { autoRewind_ = on; }
    void ChooseLines(int lines) { linesChoice_ = lines; }
    void SetLinesChoice(int lines);                    // the window's own choice
    void ChooseMoreColours(bool on) { moreColours_ = on; }
    void SetMoreColoursChoice(bool on);                // the window's own choice
    void ChooseCellColor(int cell, ColorValue color);  // cell 1 to 16: the colour and its text

    // ---- The ROM image: opening, forgetting, and what each command read or wrote.
    // Open Rom: measured is what OpenRom records; bytes the image as read now (nothing when
    // it cannot be read). The speed and auto-rewind stay as the user chose them.
    void OpenRom(const MeasuredRom& measured, std::shared_ptr<const Bytes> bytes);
    // Edit installed intro: the ROM image opened at its installed intro, shown as after
    // Insert intro pointer with its palette, speed, auto-rewind and palette lines.
    void OpenInstalledIntro(const ReopenedRom& rom, std::shared_ptr<const Bytes> bytes);
    // The file is gone: the ROM side as at start.
    void ForgetRom();
    // What the guard finds in bytes, the next command's read of the image, against what the
    // document remembers (None when it remembers nothing).
    RomChange CompareWith(std::span<const uint8_t> bytes) const;
    // Another program changed the intro's shown values: the cells, speed and auto-rewind
    // follow, except where the user changed them and has not saved; the lines choice follows
    // the intro's picture unless the user chose another number.
    void FollowOutsideChange(std::shared_ptr<const Bytes> bytes);
    // After a command: the image as it read or wrote it, remembered for the next guard (with
    // its intro block once the ROM track has one). Nothing: it could not be read.
    void Remember(std::shared_ptr<const Bytes> bytes);

    // ---- The commands on the ROM image: each takes the bytes the command read and returns
    // ---- the bytes to write; the document changes only once the write is done (Written...).
    // Insert Intro: first what inserting a payload of payloadSize bytes at RomSize would meet,
    // then the payload appended as studied (a second intro allowed: the window asked).
    InstallStudy StudyInsert(std::span<const uint8_t> rom, int64_t payloadSize) const;
    InstallResult InsertIntro(std::span<const uint8_t> rom, std::span<const uint8_t> payload,
                              const InstallStudy& study) const;
    void IntroInserted();  // the intro pointer and addresses shown, the intro controls enabled
    void IntroCellsEnabled();
    void IntroInsertFinished();
    // Insert intro pointer.
    Bytes PointAtIntro(std::span<const uint8_t> rom) const;
    void PointerInserted();
    // Reload palette, and Import palette through it: the cells show the intro's palette.
    void ReloadPalette(std::span<const uint8_t> rom);
    // Save palette: the cell words into the intro.
    Bytes SavePalette(std::span<const uint8_t> rom) const;
    // Save intro parameters: the speed and auto-rewind into the intro.
    Bytes SaveParameters(std::span<const uint8_t> rom) const;
    // Import palette: a palette file (at most 64 bytes) into the intro.
    Bytes ImportPalette(std::span<const uint8_t> rom, std::span<const uint8_t> paletteFile) const;
    // Export palette: the 64 bytes of the intro's palette area.
    Bytes PaletteArea(std::span<const uint8_t> rom) const;
    // Own picture: a pixel map into the intro's picture area.
    Bytes PutPicture(std::span<const uint8_t> rom, std::span<const uint8_t> pixelMap) const;
    // The size in bytes of the pixel map file last chosen for Own picture (-1: missing).
    int64_t PictureSize() const { return pictureSize_; }
    void PixelMapChosen(int64_t size);
    // Preview: the intro screen with the palette the cells show, and the prepared picture
    // Convert bmp to bin would use, while it can, in place of the tiles (invert: as Convert
    // would make its map).
    Bitmap PreviewScreen(std::span<const uint8_t> rom, bool invert = false) const;

    // ---- The picture.
    // Open 320x224 bmp, before its dialog: the old working copy is gone (the window deleted it).
    void PictureOpening();
    // The picture file chosen: nothing of it is prepared yet.
    void PictureChosen(const std::filesystem::path& bitmapPath);
    // The chosen picture did not load: only Reload bmp, to try it again.
    void PictureLoadFailed();
    // Prepares a decoded picture (PrepareIntroPicture); throws what it throws, changing nothing.
    // Auto palette's picture (choices.autoPalette) shows its palette line 0 in the cells.
    IntroPicture PreparePicture(const Bitmap& source, const PictureChoices& choices) const;
    // Auto palette's choices: the lines chosen, or More colours on four lines; greyscale as
    // the Greyscale box shows it.
    PictureChoices AutoPaletteChoices(bool greyscale) const;
    // The prepared picture taken over once its working copy was written.
    void PictureTaken(IntroPicture picture, bool opening);
    // What Save bmp writes as a PNG: a picture with a palette of its own as its lines
    // (LinesPicture), any other as shown (one of more colours has no indexed form: its
    // screen, in true colour).
    const Bitmap& PictureAsLines() const { return pictureLines_; }
    // Convert bmp to bin: the pixel map of the prepared picture (invert keeps the colour
    // numbers as they are), then (PictureConverted) the working copy is gone.
    Bytes ConvertedPixelMap(bool invert) const;
    void PictureConverted(bool saved);

  private:
    void ShowPalette(const PaletteBytes& bytes);  // palette line 0 as read, in the cells
    // What each kind of the window's choices changes of the intro, one part each.
    PaletteChange CellsChange() const;
    PlaybackChange ParametersChange() const;
    static PictureChange PictureChangeOf(std::span<const uint8_t> pixelMap);

    std::filesystem::path romPath_;
    std::string romFileName_;
    int64_t romSize_ = 0;
    uint64_t romSizeSwapped_ = 0;
    std::optional<int64_t> shownIntroPointer_;
    std::shared_ptr<const Bytes> openedRomBytes_;
    std::shared_ptr<const Bytes> romBytes_;
    std::optional<RomMemory> romRemembered_;

    PaletteCells cells_;
    PaletteBytes paletteRead_{};
    int transparentNumber_ = 1;
    int speed_ = 16;
    bool autoRewind_ = false;
    int linesChoice_ = PaletteLineCount;
    int linesChoiceSet_ = PaletteLineCount;
    bool moreColours_ = false;
    bool moreColoursSet_ = false;
    int russianUi_ = 0;
    ControlTracks tracks_;

    int64_t pictureSize_ = 0;
    std::filesystem::path bitmapPath_;
    bool workingCopyWritten_ = false;
    std::optional<IntroPicture> picture_;
    Bitmap pictureShown_;
    Bitmap pictureLines_;
    std::array<bool, 16> unusedMarks_{};
};

}  // namespace kestrane::app
