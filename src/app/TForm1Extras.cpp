// The Extras row below the main window's controls: editing an installed intro, the preview
// of the intro screen, patches, the emulator, the automatic palette, and the ROM checks
// that Insert Intro runs first.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "app/BitmapImage.h"
#include "app/PaletteCell.h"
#include "app/PathText.h"
#include "app/TForm1.h"
#include "palette/ColorWord.h"
#include "palette/LineExtension.h"
#include "picture/AutoPalette.h"
#include "picture/Picture.h"
#include "picture/PixelMap.h"
#include "rom/InstalledIntro.h"
#include "rom/IntroBlock.h"
#include "rom/Patch.h"
#include "rom/Preview.h"
#include "rom/ReopenIntro.h"
#include "rom/RomChecks.h"
#include "util/EmulatorLauncher.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/HexText.h"

namespace kestrane::app {

using i18n::TextId;

namespace {

constexpr int PreviewScale = 2;

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace

void TForm1::CreateExtraControls() {
    // One row of buttons in a group box of its own, under the main window's controls.
    GroupBox4 = new QGroupBox(Tr(TextId::GroupBox4), this);
    Place(GroupBox4, "GroupBox4");
    EditIntroButton = MakeButton(GroupBox4, "EditIntroButton", TextId::EditIntroButton);
    PreviewButton = MakeButton(GroupBox4, "PreviewButton", TextId::PreviewButton);
    ExportPatchButton = MakeButton(GroupBox4, "ExportPatchButton", TextId::ExportPatchButton);
    RunEmulatorButton = MakeButton(GroupBox4, "RunEmulatorButton", TextId::RunEmulatorButton);
    AutoPaletteButton = MakeButton(GroupBox4, "AutoPaletteButton", TextId::AutoPaletteButton);
    // Beside it, how many palette lines it chooses: four show the most colours.
    AutoPaletteLines = new QComboBox(GroupBox4);
    Place(AutoPaletteLines, "AutoPaletteLines");
    for (int lines = 1; lines <= PaletteLineCount; ++lines) AutoPaletteLines->addItem(QString::number(lines));
    SetLinesChoice(PaletteLineCount);
    AutoPaletteLines->setToolTip(Tr(TextId::AutoPaletteLinesHint));
}

void TForm1::SetLinesChoice(int lines) {
    AutoPaletteLines->setCurrentIndex(lines - 1);
    state_.LinesChoiceSet = lines;
}

void TForm1::SetExtraCaptions() {
    GroupBox4->setTitle(Tr(TextId::GroupBox4));
    EditIntroButton->setText(Tr(TextId::EditIntroButton));
    PreviewButton->setText(Tr(TextId::PreviewButton));
    ExportPatchButton->setText(Tr(TextId::ExportPatchButton));
    RunEmulatorButton->setText(Tr(TextId::RunEmulatorButton));
    AutoPaletteButton->setText(Tr(TextId::AutoPaletteButton));
    AutoPaletteLines->setToolTip(Tr(TextId::AutoPaletteLinesHint));
    if (previewWindow_ != nullptr) previewWindow_->setWindowTitle(Tr(TextId::PreviewTitle));
}

// The ROM image's bytes as chosen, for Export patch. An image that cannot be read now
// leaves nothing to compare with; Export patch then says so.
void TForm1::RememberOpenedRom() {
    try {
        state_.OpenedRomBytes = std::make_shared<const Bytes>(ReadWholeFile(state_.RomPath));
    } catch (const std::exception&) {
        state_.OpenedRomBytes.reset();
    }
}

// Edit installed intro: opens a ROM image whose reset vector points at our intro, with the
// intro's position as RomSize and the window as after Insert intro pointer.
void TForm1::EditIntroButtonClick() {
    const auto chosen = options_.Dialogs->OpenFile(
        QStringLiteral("OpenDialog1"),
        QStringLiteral("Genesis (*.gen)|*.gen|Binary file (*.bin)|*.bin|All files|*.*"));
    if (!chosen) return;
    const std::optional<ReopenedRom> rom = OpenInstalledIntro(ToPath(*chosen));
    if (!rom) {
        options_.Dialogs->Message(Tr(TextId::NoInstalledIntro));
        return;
    }
    state_.RomPath = rom->RomPath;
    state_.RomFileName = rom->RomFileName;
    state_.RomSize = rom->RomSize;
    state_.RomSizeSwapped = rom->RomSizeSwapped;
    state_.ShownIntroPointer = rom->RomSize;
    RememberOpenedRom();
    Edit1->setText(QString::fromStdString(rom->RomFileName));
    Edit2->setText(Tr(TextId::IntroPointerPrefix) + Hex(state_.RomSize));
    // The installed bytes, so that Save intro parameters keeps them unless the user changes them.
    Edit4->setText(QString::number(rom->Parameters.Speed));
    CheckBoxes[8]->setChecked(rom->Parameters.AutoRewind);
    // How many palette lines the intro's picture uses; Auto palette keeps that many.
    SetLinesChoice(rom->PictureLines);
    StaticTexts[3]->setText(Tr(TextId::LogoAddressPrefix) + Hex(state_.RomSize + LogoOffset));
    // The same steps as Insert Intro and Insert intro pointer, without their writes: the
    // reload needs its button enabled, and fills the cells and the palette address.
    tracks_.RomOpened();
    tracks_.IntroControlsEnabled();
    ApplyEnabling();
    ClickReloadPalette();
    tracks_.CellsEnabled();
    tracks_.IntroInsertFinished();
    tracks_.PointerInserted();
    RememberRom();
    ApplyEnabling();
}

// Preview: opens (or brings up) the window with the intro screen as the console shows it.
void TForm1::PreviewButtonClick() {
    if (previewWindow_ == nullptr) {
        previewWindow_ = new QWidget(this, Qt::Window);
        previewWindow_->setObjectName(QStringLiteral("PreviewWindow"));
        previewLabel_ = new QLabel(previewWindow_);
        previewLabel_->setObjectName(QStringLiteral("PreviewImage"));
        previewLabel_->setFixedSize(ScreenWidth * PreviewScale, ScreenHeight * PreviewScale);
        auto* layout = new QVBoxLayout(previewWindow_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(previewLabel_);
        previewWindow_->setFixedSize(ScreenWidth * PreviewScale, ScreenHeight * PreviewScale);
    }
    previewWindow_->setWindowTitle(Tr(TextId::PreviewTitle));
    RenderPreview();  // a failure is reported before the window shows
    previewWindow_->show();
    previewWindow_->raise();
    previewWindow_->activateWindow();
}

// Draws the intro screen from the ROM image's tiles and the palette the cells hold: the
// words Save palette would write, which after a reload are those in the ROM image.
void TForm1::RenderPreview() {
    const Bytes image = ReadWholeFile(state_.RomPath);
    std::array<std::string, 16> texts;
    for (int i = 1; i <= 16; ++i) texts[i - 1] = Pallets[i]->text().toStdString();
    const PaletteLine words = WordsOfCellTexts(texts);
    const int64_t start = state_.RomSize + PictureOffset;
    // The whole picture area: a picture's palette lines lie behind its tiles.
    const int64_t size = std::clamp<int64_t>(static_cast<int64_t>(image.size()) - start, 0, PictureAreaLimit);
    const std::span<const uint8_t> tiles =
        size > 0
            ? std::span<const uint8_t>(image).subspan(static_cast<size_t>(start), static_cast<size_t>(size))
            : std::span<const uint8_t>();
    previewPicture_ = RenderIntroScreen(tiles, words);
    previewLabel_->setPixmap(QPixmap::fromImage(ToQImage(ScaleBitmap(previewPicture_, PreviewScale))));
}

// Run calls this after every handler: an open preview follows the palette cells and the
// ROM image. A ROM image that cannot be read now leaves the last picture.
void TForm1::RefreshPreview() {
    if (previewWindow_ == nullptr || !previewWindow_->isVisible()) return;
    if (!tracks_.Enabled(Control::Button1)) {
        // Another ROM image without an intro block: the old picture would only mislead.
        previewWindow_->hide();
        return;
    }
    try {
        RenderPreview();
    } catch (const std::exception&) {
    }
}

// Export patch...: a BPS or IPS patch from the ROM image as it was chosen to the ROM
// image as it is now; the format follows the file name's extension.
void TForm1::ExportPatchButtonClick() {
    if (!state_.OpenedRomBytes) throw WindowRefusal(Utf8(Tr(TextId::NoOpenedRomCopy)));
    const auto chosen = options_.Dialogs->SaveFile(
        QStringLiteral("SaveDialog4"),
        QStringLiteral("BPS patch (*.bps)|*.bps|IPS patch (*.ips)|*.ips|All files|*.*"),
        QStringLiteral("*.bps"));
    if (!chosen) return;
    const std::filesystem::path file = ToPath(*chosen);
    const QString extension = FromPath(file.extension()).toLower();
    PatchFormat format;
    if (extension == QLatin1String(".bps")) {
        format = PatchFormat::Bps;
    } else if (extension == QLatin1String(".ips")) {
        format = PatchFormat::Ips;
    } else {
        throw WindowRefusal(Utf8(Tr(TextId::PatchNameWrong)));
    }
    const Bytes target = ReadWholeFile(state_.RomPath);
    WritePatchFile(file, format, *state_.OpenedRomBytes, target, KeptFiles());
    options_.Dialogs->Beep();
    options_.Dialogs->Message(TrWith(TextId::PatchExported, FromPath(file.filename())));
}

// Run in emulator: starts the ROM image in the emulator found, which runs on by itself.
void TForm1::RunEmulatorButtonClick() {
    const std::optional<std::filesystem::path> emulator =
        options_.EmulatorPath ? options_.EmulatorPath() : FindEmulator();
    if (!emulator) {
        options_.Dialogs->Message(Tr(TextId::NoEmulator));
        return;
    }
    RunInEmulator(state_.RomPath, *emulator);
}

// Auto palette: the opened picture with the console colours that show it best (in as many
// palette lines as chosen beside the button), shown as the console would, line 0 in the
// cells and its working copy ready to convert.
void TForm1::AutoPaletteButtonClick() {
    const Bitmap source = options_.Pictures.Load(state_.BitmapPath);
    if (!HasPictureSize(source)) {
        options_.Dialogs->Message(Tr(TextId::PictureSizeWrong));
        return;
    }
    // The Greyscale box greys the picture before its palette is chosen, as --greyscale does.
    const AutoPalettePicture prepared = PrepareAutoPalette(
        CheckBoxes[9]->isChecked() ? Greyscale(source) : source, {}, AutoPaletteLines->currentIndex() + 1);
    // The only step that can fail comes first, so a failure changes nothing.
    kestrane::WriteWorkingCopy(prepared.bitmap, WorkingCopyPath(state_.BitmapPath));
    state_.WorkingCopyWritten = true;
    state_.WorkingCopyIndexesPalette = true;
    if (prepared.extraLines.empty()) {
        state_.WorkingCopyLines.reset();
    } else {
        state_.WorkingCopyLines = PaletteLinesOf(prepared);
    }

    image1_ = RenderAsConsoleShows(prepared);
    ShowPicture(image1_);
    Image2->setPixmap(QPixmap::fromImage(ToQImage(image1_).mirrored(false, true)));
    // The marks tell the cells (line 0) no pixel shows; entry 0 shows in every line.
    std::array<bool, 16> unused;
    unused.fill(true);
    for (int y = 0; y < prepared.bitmap.Height(); ++y) {
        for (int x = 0; x < prepared.bitmap.Width(); ++x) {
            const size_t tile = static_cast<size_t>(y / 8) * 40 + x / 8;
            const uint32_t entry = prepared.bitmap.RawPixel(x, y) & 15;
            if (entry == 0 || prepared.tileLine.empty() || prepared.tileLine[tile] == 0)
                unused[entry] = false;
        }
    }
    SetMarks(unused);

    const std::array<std::string, 16> texts = CellTextsOf(prepared.words);
    SetCellTexts(texts);
    // The colours as Reload palette makes them from the texts.
    for (int i = 1; i <= 16; ++i) Pallets[i]->SetCellColor(CellTextToColor(texts[i - 1]) & 0xFFFFFFu);
}

// Before Insert Intro writes: a ROM image whose reset vector already points at our intro
// gets a second one only when the user says Yes (No is the answer on Enter). An image that
// cannot be read is left to the insert, which reports it.
bool TForm1::ConfirmSecondIntro() {
    std::optional<int64_t> installed;
    try {
        installed = FindInstalledIntro(ReadWholeFile(state_.RomPath));
    } catch (const std::exception&) {
        return true;
    }
    return !installed || options_.Dialogs->Ask(TrWith(TextId::SecondIntroQuestion, Hex(*installed)));
}

// Before Insert Intro writes: the ROM checks, in the current language. Warnings are told
// in one message and the insert goes on; an error stops it with nothing written. An image
// that cannot be read is left to the insert, which reports it.
void TForm1::CheckRomBeforeInsert(const std::filesystem::path& payload) {
    Bytes image;
    int64_t payloadSize = 0;
    try {
        image = ReadWholeFile(state_.RomPath);
        payloadSize = FileSizeOf(payload);
    } catch (const std::exception&) {
        return;
    }
    if (payloadSize < 0) return;
    const std::vector<RomFinding> findings =
        CheckRom(image, IntroExtentAt(state_.RomSize, payloadSize), IntroWrite::Install);
    if (findings.empty()) return;
    const bool stop = HasRomCheckError(findings);
    std::string text = stop ? std::string() : Utf8(Tr(TextId::RomCheckWarnings));
    for (const RomFinding& finding : findings) {
        if (stop && finding.severity != RomCheckSeverity::Error) continue;
        if (!text.empty()) text += "\r\n\r\n";
        text += i18n::RomFindingText(finding, state_.Language());
    }
    if (stop) throw WindowRefusal(text);
    options_.Dialogs->Message(QString::fromStdString(text));
}

}  // namespace kestrane::app
