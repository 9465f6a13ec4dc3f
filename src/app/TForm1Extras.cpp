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
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "app/BitmapImage.h"
#include "app/PaletteCell.h"
#include "app/PathText.h"
#include "app/TForm1.h"
#include "ops/IntroOperations.h"
#include "palette/ColorWord.h"
#include "rom/intro/LineExtension.h"
#include "picture/AutoPalette.h"
#include "picture/Picture.h"
#include "picture/PixelMap.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/IntroLayout.h"
#include "rom/Patch.h"
#include "rom/intro/Preview.h"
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
    AutoPaletteLines->setCurrentIndex(doc_.LinesChoice() - 1);
    AutoPaletteLines->setToolTip(Tr(TextId::AutoPaletteLinesHint));
    // Under them, more colours than four fixed lines give: shadowed tiles and row palettes.
    AutoPaletteMoreColours = MakeCheckBox(GroupBox4, "AutoPaletteMoreColours", TextId::AutoPaletteMoreColours);
    AutoPaletteMoreColours->setToolTip(Tr(TextId::AutoPaletteMoreColoursHint));
}

void TForm1::SetExtraCaptions() {
    GroupBox4->setTitle(Tr(TextId::GroupBox4));
    EditIntroButton->setText(Tr(TextId::EditIntroButton));
    PreviewButton->setText(Tr(TextId::PreviewButton));
    ExportPatchButton->setText(Tr(TextId::ExportPatchButton));
    RunEmulatorButton->setText(Tr(TextId::RunEmulatorButton));
    AutoPaletteButton->setText(Tr(TextId::AutoPaletteButton));
    AutoPaletteLines->setToolTip(Tr(TextId::AutoPaletteLinesHint));
    AutoPaletteMoreColours->setText(Tr(TextId::AutoPaletteMoreColours));
    AutoPaletteMoreColours->setToolTip(Tr(TextId::AutoPaletteMoreColoursHint));
    if (previewWindow_ != nullptr) previewWindow_->setWindowTitle(Tr(TextId::PreviewTitle));
}

// Edit installed intro: opens a ROM image whose reset vector points at our intro, with the
// intro's position as RomSize and the window as after Insert intro pointer. The image is
// read once: for the intro's values, Export patch and the guard.
void TForm1::EditIntroButtonClick() {
    const auto chosen = options_.Dialogs->OpenFile(
        QStringLiteral("OpenDialog1"),
        QStringLiteral("Genesis (*.gen)|*.gen|Binary file (*.bin)|*.bin|All files|*.*"));
    if (!chosen) return;
    const std::filesystem::path path = ToPath(*chosen);
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    const std::shared_ptr<const Bytes> bytes = RomCommand(absolute, RomCommand::Access::Read).Image();
    const std::optional<ReopenedRom> rom = OpenInstalledIntro(absolute, *bytes);
    if (!rom) {
        options_.Dialogs->Message(Tr(TextId::NoInstalledIntro));
        return;
    }
    doc_.OpenInstalledIntro(*rom, bytes);
    ShowDocument();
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
    RenderPreview(CommandRom());  // a failure is reported before the window shows
    previewWindow_->show();
    previewWindow_->raise();
    previewWindow_->activateWindow();
}

// Draws the intro screen from the ROM image's tiles and the palette the cells hold: the
// words Save palette would write, which after a reload are those in the ROM image. A
// picture prepared and not yet converted shows instead of the tiles, as Convert would put it.
void TForm1::RenderPreview(const Bytes& image) {
    previewPicture_ = doc_.PreviewScreen(image, CheckBoxes[7]->isChecked());
    previewLabel_->setPixmap(QPixmap::fromImage(ToQImage(ScaleBitmap(previewPicture_, PreviewScale))));
}

// Run calls this after every handler: an open preview follows the palette cells and the
// ROM image as the last command read or wrote it. Nothing read leaves the last picture.
void TForm1::RefreshPreview() {
    if (previewWindow_ == nullptr || !previewWindow_->isVisible()) return;
    if (!doc_.Tracks().Enabled(Control::Button1)) {
        // Another ROM image without an intro block: the old picture would only mislead.
        previewWindow_->hide();
        return;
    }
    if (!doc_.RomBytes()) return;
    try {
        RenderPreview(*doc_.RomBytes());
    } catch (const std::exception&) {
    }
}

// Export patch...: a BPS or IPS patch from the ROM image as it was chosen to the ROM
// image as it is now; the format follows the file name's extension.
void TForm1::ExportPatchButtonClick() {
    if (!doc_.OpenedRomBytes()) throw WindowRefusal(Utf8(Tr(TextId::NoOpenedRomCopy)));
    const auto chosen = options_.Dialogs->SaveFile(
        QStringLiteral("SaveDialog4"),
        QStringLiteral("BPS patch (*.bps)|*.bps|IPS patch (*.ips)|*.ips|All files|*.*"),
        QStringLiteral("*.bps"));
    if (!chosen) return;
    const std::filesystem::path file = ToPath(*chosen);
    const QString extension = FromPath(file.extension()).toLower();
    PatchChoice choice;
    if (extension == QLatin1String(".bps")) {
        choice.bps = true;
    } else if (extension == QLatin1String(".ips")) {
        choice.ips = true;
    } else {
        throw WindowRefusal(Utf8(Tr(TextId::PatchNameWrong)));
    }
    Patches patches;
    try {
        patches = MakePatches(*doc_.OpenedRomBytes(), CommandRom(), choice);
    } catch (const Error& error) {
        throw error.Within(ErrorAction::WritePatch, PathText(file));
    }
    WriteOutputFile(file, choice.bps ? std::move(*patches.bps) : std::move(*patches.ips), KeptFiles());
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
    // The guard: the emulator starts the file the window shows. One the window cannot read
    // is left to the emulator.
    try {
        CommandRom();
    } catch (const Error&) {
    }
    RunInEmulator(doc_.RomPath(), *emulator);
}

// Auto palette: the opened picture with the console colours that show it best (in as many
// palette lines as chosen beside the button, or with More colours four lines, shadowed
// tiles and row palettes), shown as the console would, line 0 in the cells and its working
// copy ready to convert. A picture that already fits the console is taken as drawn, with
// its own lines, and a message says so.
void TForm1::AutoPaletteButtonClick() {
    const Bitmap source = options_.Pictures.Load(doc_.BitmapPath());
    if (!HasPictureSize(source)) {
        options_.Dialogs->Message(Tr(TextId::PictureSizeWrong));
        return;
    }
    // The Greyscale box greys the picture before its palette is chosen, as --greyscale does.
    IntroPicture prepared = doc_.PreparePicture(source, doc_.AutoPaletteChoices(CheckBoxes[9]->isChecked()));
    // The only step that can fail comes first, so a failure changes nothing.
    WriteWorkingCopy(prepared.bitmap);
    const bool asDrawn = prepared.asDrawn;
    const size_t lines = prepared.usedLines.size() + 1;
    doc_.PictureTaken(std::move(prepared), false);
    // A picture taken as drawn keeps its own lines, whatever the choice: the choice shows
    // them, and the next Auto palette takes them unless the user picks another number.
    if (asDrawn) doc_.SetLinesChoice(static_cast<int>(lines));
    ShowDocument();
    if (asDrawn) options_.Dialogs->Message(TrWith(TextId::PictureAsDrawn, QString::number(lines)));
}

// The lines choice shows the document's lines, or four with More colours, which implies
// them (the choice is not the user's then, and cannot be changed meanwhile).
void TForm1::ShowAutoPaletteChoices() {
    const QSignalBlocker blocked(AutoPaletteLines);
    AutoPaletteLines->setCurrentIndex(doc_.LinesShown() - 1);
    AutoPaletteMoreColours->setChecked(doc_.MoreColoursChoice());
    AutoPaletteLines->setEnabled(AutoPaletteButton->isEnabled() && !doc_.MoreColoursChoice());
    AutoPaletteMoreColours->setEnabled(AutoPaletteButton->isEnabled());
}

// Before Insert Intro writes: a ROM image whose reset vector already points at our intro
// gets a second one only when the user says Yes (No is the answer on Enter).
bool TForm1::ConfirmSecondIntro(const InstallStudy& study) {
    const std::optional<int64_t> installed = study.installedIntro;
    return !installed || options_.Dialogs->Ask(TrWith(TextId::SecondIntroQuestion, Hex(*installed)));
}

// Before Insert Intro writes: the ROM checks, in the current language. Warnings are told
// in one message and the insert goes on; an error stops it with nothing written.
void TForm1::ReportRomChecks(const InstallStudy& study) {
    const std::vector<RomFinding>& findings = study.findings;
    if (findings.empty()) return;
    const bool stop = HasRomCheckError(findings);
    std::string text = stop ? std::string() : Utf8(Tr(TextId::RomCheckWarnings));
    for (const RomFinding& finding : findings) {
        if (stop && finding.severity != RomCheckSeverity::Error) continue;
        if (!text.empty()) text += "\r\n\r\n";
        text += i18n::RomFindingText(finding, doc_.Language());
    }
    if (stop) throw WindowRefusal(text);
    options_.Dialogs->Message(QString::fromStdString(text));
}

}  // namespace kestrane::app
