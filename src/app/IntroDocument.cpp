#include "app/IntroDocument.h"

#include <algorithm>

#include "app/StartingCells.h"
#include "picture/Picture.h"
#include "picture/PixelMap.h"
#include "rom/intro/IntroLayout.h"
#include "rom/intro/MoreColoursPart.h"
#include "util/Error.h"

namespace kestrane::app {

namespace {

// "GENESIS PALETTE!" across the row until a palette is read.
constexpr std::array<const char*, 16> PlaceholderTexts = {"  G", "  E", "  N", "  E", "  S", "  I",
                                                          "  S", "",    "  P", "  A", "  L", "  E",
                                                          "  T", "  T", "  E", "  !"};

// A cell showing a colour word: the colour comes from the text, and a word with a top
// nibble shows its low 24 bits.
CellShown CellOfText(const std::string& text) {
    return {text, CellTextToColor(text) & 0xFFFFFFu};
}

PaletteCells StartingCells() {
    PaletteCells cells;
    for (size_t i = 0; i < 16; ++i) cells[i] = {std::string(), StartingCellColors[i + 1]};
    return cells;
}

// The intro block at introStart shows a picture of more colours (its part on).
bool ShowsMoreColours(std::span<const uint8_t> image, int64_t introStart) {
    return ReadMoreColoursPicture(image, introStart).has_value();
}

}  // namespace

IntroDocument::IntroDocument() : cells_(StartingCells()) {
    // An even light grey picture of the preview's size.
    pictureShown_ = Bitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) pictureShown_.SetPixel(x, y, Rgb{227, 227, 227});
    }
}

PaletteLine IntroDocument::CellWords() const {
    std::array<std::string, 16> texts;
    for (size_t i = 0; i < 16; ++i) texts[i] = cells_[i].Text;
    return WordsOfCellTexts(texts);
}

// ---- The user's choices.

void IntroDocument::ChooseLanguage(int russianUi) {
    russianUi_ = russianUi;
    if (russianUi) {
        tracks_.RussianChosen();
    } else {
        tracks_.EnglishChosen();
    }
}

void IntroDocument::StepTransparentNumber(int step) {
    transparentNumber_ = std::clamp(transparentNumber_ + step, 1, 16);
}

void IntroDocument::StepSpeed(int step) {
    speed_ = std::clamp(speed_ + 16 * step, 0, 256);
}

void IntroDocument::SetLinesChoice(int lines) {
    linesChoice_ = lines;
    linesChoiceSet_ = lines;
}

void IntroDocument::SetMoreColoursChoice(bool on) {
    moreColours_ = on;
    moreColoursSet_ = on;
}

void IntroDocument::ChooseCellColor(int cell, ColorValue color) {
    cells_[static_cast<size_t>(cell - 1)] = {ColorToCellText(color), color};
}

// ---- The ROM image.

void IntroDocument::OpenRom(const MeasuredRom& measured, std::shared_ptr<const Bytes> bytes) {
    romPath_ = measured.RomPath;
    romFileName_ = measured.RomFileName;
    romSize_ = measured.RomSize;
    romSizeSwapped_ = measured.RomSizeSwapped;
    // The placeholder's letters over the colours the cells had.
    for (size_t i = 0; i < 16; ++i) cells_[i].Text = PlaceholderTexts[i];
    tracks_.RomOpened();
    openedRomBytes_ = bytes;
    Remember(std::move(bytes));
}

void IntroDocument::OpenInstalledIntro(const ReopenedRom& rom, std::shared_ptr<const Bytes> bytes) {
    const PaletteBytes palette =
        BytesOfPaletteLine(ReadPaletteLine(*bytes, rom.RomSize));  // before anything changes
    romPath_ = rom.RomPath;
    romFileName_ = rom.RomFileName;
    romSize_ = rom.RomSize;
    romSizeSwapped_ = rom.RomSizeSwapped;
    shownIntroPointer_ = rom.RomSize;
    openedRomBytes_ = bytes;
    // The installed bytes, so that Save intro parameters keeps them unless the user changes them.
    speed_ = rom.Parameters.Speed;
    autoRewind_ = rom.Parameters.AutoRewind;
    // How many palette lines the intro's picture uses; Auto palette keeps that many.
    SetLinesChoice(rom.PictureLines);
    // And whether it is a picture of more colours: Auto palette makes one again.
    SetMoreColoursChoice(ShowsMoreColours(*bytes, rom.RomSize));
    // The steps of Insert Intro and Insert intro pointer, without their writes.
    tracks_.RomOpened();
    tracks_.IntroControlsEnabled();
    ShowPalette(palette);
    tracks_.PaletteReloaded();
    tracks_.CellsEnabled();
    tracks_.IntroInsertFinished();
    tracks_.PointerInserted();
    Remember(std::move(bytes));
}

void IntroDocument::ForgetRom() {
    romPath_.clear();
    romFileName_.clear();
    romSize_ = 0;
    romSizeSwapped_ = 0;
    paletteRead_ = {};
    shownIntroPointer_.reset();
    openedRomBytes_.reset();
    romBytes_.reset();
    romRemembered_.reset();
    cells_ = StartingCells();
    tracks_.RomClosed();
}

RomChange IntroDocument::CompareWith(std::span<const uint8_t> bytes) const {
    if (!romRemembered_) return RomChange::None;
    return CompareWithMemory(*romRemembered_, bytes);
}

void IntroDocument::FollowOutsideChange(std::shared_ptr<const Bytes> bytes) {
    const RomMemory& known = *romRemembered_;
    // The comparison that led here read these values, so they fit.
    const IntroValues now = ReadIntroValues(*bytes, *known.IntroAt).value();
    ShownIntro shown;
    for (size_t i = 0; i < 16; ++i) shown.CellTexts[i] = cells_[i].Text;
    shown.Speed = speed_;
    shown.AutoRewind = autoRewind_;
    const ShownIntro followed = kestrane::FollowOutsideChange(shown, known.Intro, now);
    for (size_t i = 0; i < 16; ++i) {
        // As Reload palette colours it.
        if (followed.CellTexts[i] != shown.CellTexts[i]) cells_[i] = CellOfText(followed.CellTexts[i]);
    }
    speed_ = followed.Speed;
    autoRewind_ = followed.AutoRewind;
    if (linesChoice_ == linesChoiceSet_) {
        const std::optional<PaletteLines> lines = ReadPictureLines(*bytes, *known.IntroAt);
        SetLinesChoice(lines ? LinesInUse(*lines) : 1);
    }
    paletteRead_ = BytesOfPaletteLine(now.Palette);
    const std::optional<int64_t> introAt = known.IntroAt;
    romRemembered_ = RememberRom(*bytes, introAt);
    romBytes_ = std::move(bytes);
}

void IntroDocument::Remember(std::shared_ptr<const Bytes> bytes) {
    romBytes_ = std::move(bytes);
    romRemembered_.reset();
    if (!romBytes_) return;
    const bool intro = tracks_.Enabled(Control::Button1);
    romRemembered_ = RememberRom(*romBytes_, intro ? std::optional<int64_t>(romSize_) : std::nullopt);
}

// ---- The commands on the ROM image.

void IntroDocument::ShowPalette(const PaletteBytes& bytes) {
    const std::array<std::string, 16> texts = CellTextsOf(PaletteLineOfBytes(bytes));
    paletteRead_ = bytes;
    for (size_t i = 0; i < 16; ++i) cells_[i] = CellOfText(texts[i]);
}

InstallStudy IntroDocument::StudyInsert(std::span<const uint8_t> rom, int64_t payloadSize) const {
    return StudyInstall(rom, payloadSize, romSize_);
}

InstallResult IntroDocument::InsertIntro(std::span<const uint8_t> rom, std::span<const uint8_t> payload,
                                         const InstallStudy& study) const {
    InstallChoices choices;
    choices.introAt = romSize_;
    choices.force = true;          // the window asked about a second intro itself
    choices.pointAtIntro = false;  // Insert intro pointer is a step of its own
    return ApplyInstall(rom, payload, study, choices);
}

void IntroDocument::IntroInserted() {
    shownIntroPointer_ = romSize_;
    tracks_.IntroControlsEnabled();
}

void IntroDocument::IntroCellsEnabled() {
    tracks_.CellsEnabled();
}

void IntroDocument::IntroInsertFinished() {
    tracks_.IntroInsertFinished();
}

Bytes IntroDocument::PointAtIntro(std::span<const uint8_t> rom) const {
    return kestrane::PointAtIntro(rom, romSize_);
}

void IntroDocument::PointerInserted() {
    tracks_.PointerInserted();
}

void IntroDocument::ReloadPalette(std::span<const uint8_t> rom) {
    ShowPalette(BytesOfPaletteLine(ReadPaletteLine(rom, romSize_)));
    tracks_.PaletteReloaded();
}

// What each of the window's kinds of choice changes of the intro: the cells the palette,
// the speed box and the auto-rewind box the playback bytes, a pixel map the picture.
PaletteChange IntroDocument::CellsChange() const {
    return {.line0 = CellWords()};
}

PlaybackChange IntroDocument::ParametersChange() const {
    return {.speed = speed_, .autoRewind = autoRewind_};
}

PictureChange IntroDocument::PictureChangeOf(std::span<const uint8_t> pixelMap) {
    return {.pixelMap = Bytes(pixelMap.begin(), pixelMap.end())};
}

Bytes IntroDocument::SavePalette(std::span<const uint8_t> rom) const {
    EditChoices choices;
    choices.introAt = romSize_;
    choices.changes.palette = CellsChange();
    return EditIntro(rom, choices).image;
}

Bytes IntroDocument::SaveParameters(std::span<const uint8_t> rom) const {
    EditChoices choices;
    choices.introAt = romSize_;
    choices.changes.playback = ParametersChange();
    return EditIntro(rom, choices).image;
}

Bytes IntroDocument::ImportPalette(std::span<const uint8_t> rom, std::span<const uint8_t> paletteFile) const {
    return ImportPaletteFile(rom, romSize_, paletteFile).image;
}

Bytes IntroDocument::PaletteArea(std::span<const uint8_t> rom) const {
    const kestrane::PaletteArea area = ReadPaletteArea(rom, romSize_);
    return Bytes(area.begin(), area.end());
}

Bytes IntroDocument::PutPicture(std::span<const uint8_t> rom, std::span<const uint8_t> pixelMap) const {
    EditChoices choices;
    choices.introAt = romSize_;
    choices.changes.picture = PictureChangeOf(pixelMap);
    return EditIntro(rom, choices).image;
}

void IntroDocument::PixelMapChosen(int64_t size) {
    pictureSize_ = size;
}

Bitmap IntroDocument::PreviewScreen(std::span<const uint8_t> rom, bool invert) const {
    PreviewChoices choices;
    choices.introAt = romSize_;
    choices.changes.palette = CellsChange();
    // Only while Convert bmp to bin can use it: after a cancelled Open 320x224 bmp (its
    // working copy gone) or a conversion, the intro's own tiles show.
    if (picture_ && tracks_.Enabled(Control::Button4)) choices.changes.picture = PictureChangeOf(ConvertedPixelMap(invert));
    return PreviewIntro(rom, choices).screen;
}

// ---- The picture.

void IntroDocument::PictureOpening() {
    workingCopyWritten_ = false;
    tracks_.PictureOpening();
}

void IntroDocument::PictureChosen(const std::filesystem::path& bitmapPath) {
    bitmapPath_ = bitmapPath;
    picture_.reset();  // nothing of the file chosen is prepared yet
}

void IntroDocument::PictureLoadFailed() {
    tracks_.PictureLoadFailed();
}

IntroPicture IntroDocument::PreparePicture(const Bitmap& source, const PictureChoices& choices) const {
    return PrepareIntroPicture(source, choices);
}

PictureChoices IntroDocument::AutoPaletteChoices(bool greyscale) const {
    PictureChoices choices;
    choices.autoPalette = true;
    choices.options.greyscale = greyscale;
    choices.lines = LinesShown();
    choices.shadow = moreColours_;
    choices.rowPalettes = moreColours_;
    return choices;
}

void IntroDocument::PictureTaken(IntroPicture picture, bool opening) {
    pictureShown_ = picture.shown;
    pictureLines_ = picture.palette && !picture.moreColours ? picture.lines : picture.shown;
    unusedMarks_ = picture.unusedEntries;
    if (picture.palette) {
        // Line 0 in the cells, coloured as Reload palette colours them.
        for (size_t i = 0; i < 16; ++i) cells_[i] = CellOfText(ColorWordToText((*picture.palette)[i]));
    }
    picture_ = std::move(picture);
    workingCopyWritten_ = true;
    if (opening) tracks_.PictureTaken();
}

Bytes IntroDocument::ConvertedPixelMap(bool invert) const {
    if (!picture_) ThrowInternal("there is no prepared picture to convert");
    // A picture with a palette of its own already names palette entries: never complemented.
    if (picture_->palette || !invert) return picture_->pixelMap;
    return PictureToPixelMap(picture_->bitmap, true);
}

void IntroDocument::PictureConverted(bool saved) {
    if (saved) {
        picture_.reset();
        workingCopyWritten_ = false;  // the conversion deleted it
    }
    tracks_.PictureConverted();
}

}  // namespace kestrane::app
