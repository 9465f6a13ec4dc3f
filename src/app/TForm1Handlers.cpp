// The handlers of the window, the ROM, language and palette controls.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

#include "app/FlagButton.h"
#include "app/PaletteCell.h"
#include "app/PathText.h"
#include "app/QtTranslation.h"
#include "app/TForm1.h"
#include "app/WindowLayout.h"
#include "palette/ColorWord.h"
#include "picture/Picture.h"
#include "rom/RomReasons.h"
#include "rom/intro/IntroLayout.h"
#include "rom/MeasuredRom.h"
#include "rom/RomInputs.h"
#include "util/AppPaths.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/HexText.h"

namespace kestrane::app {

using i18n::TextId;

// FormCreate: colours the cells, refuses a second copy, disables the cells, paints the
// empty preview and writes the transparent colour caption.
void TForm1::FormCreate() {
    for (int i = 1; i <= 16; ++i) Pallets[i]->SetCellColor(StartingCellColors[i]);
    if (options_.AnotherCopyRunning && options_.AnotherCopyRunning()) {
        startRefused_ = true;
        return;
    }
    // The cells start disabled, the preview an even light grey.
    ShowDocument();
}

// FormClose: deletes the working copy of the picture opened last, ignoring any failure.
void TForm1::FormClose() {
    if (doc_.WorkingCopyWritten()) RemoveFileQuietly(WorkingCopyPath(doc_.BitmapPath()));
}

// Open Rom: records the chosen ROM image and returns the ROM controls to RomOpen.
void TForm1::BitBtn1Click() {
    const auto chosen = options_.Dialogs->OpenFile(
        QStringLiteral("OpenDialog1"),
        QStringLiteral("Genesis (*.gen)|*.gen|Binary file (*.bin)|*.bin|All files|*.*"));
    if (!chosen) return;
    OpenRomAt(ToPath(*chosen));
}

// The steps of Open Rom once a file is chosen: the image is read once, for Export patch
// and the guard; one that cannot be read is only measured, and the next command reports it.
void TForm1::OpenRomAt(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    std::shared_ptr<const Bytes> bytes;
    try {
        bytes = RomCommand(absolute, RomCommand::Access::Read).Image();
    } catch (const std::exception&) {
    }
    OpenRomWith(absolute, std::move(bytes));
}

void TForm1::OpenRomWith(const std::filesystem::path& path, std::shared_ptr<const Bytes> bytes) {
    MeasuredRom rom = MeasureRom(path);
    if (bytes) {
        // The size of the bytes read: an odd-sized image gets one filler byte.
        const auto size = static_cast<int64_t>(bytes->size());
        rom.RomSize = size + size % 2;
        rom.RomSizeSwapped = Swap32(static_cast<uint32_t>(rom.RomSize));
    }
    doc_.OpenRom(rom, std::move(bytes));
    ShowDocument();
}

// Insert Intro: appends the payload, shows the palette and addresses, enables the intro controls.
void TForm1::BitBtn2Click() {
    const auto payload = options_.PayloadPath ? options_.PayloadPath() : FindPayload();
    if (!payload) {
        throw Error(ErrorKind::Io, RomReason::PayloadNotFound);
    }
    const Bytes& image = CommandRom();
    const Bytes payloadBytes = ReadInputFile(*payload, PayloadRole);
    // Studied once: the question, the ROM checks' words and the payload's length come from
    // the study, and the insert applies it.
    const InstallStudy study = doc_.StudyInsert(image, static_cast<int64_t>(payloadBytes.size()));
    if (!ConfirmSecondIntro(study)) return;
    ReportRomChecks(study);
    if (study.payloadTooShort) throw ShortPayloadFileError(study.payloadSize, *payload);
    ChangeRom([&](const Bytes& rom) { return doc_.InsertIntro(rom, payloadBytes, study).image; });
    doc_.IntroInserted();
    ShowDocument();
    ClickReloadPalette();
    options_.Dialogs->Beep();
    doc_.IntroCellsEnabled();
    ShowDocument();
    options_.Dialogs->Message(Tr(TextId::IntroInserted));
    doc_.IntroInsertFinished();
    ShowDocument();
}

// About: the About text in the current language.
void TForm1::BitBtn3Click() {
    options_.Dialogs->Message(Tr(TextId::AboutText));
}

// Insert intro pointer: points the reset vector at the intro block.
void TForm1::BitBtn4Click() {
    ChangeRom([&](const Bytes& rom) { return doc_.PointAtIntro(rom); });
    options_.Dialogs->Message(Tr(TextId::PointerInserted));
    doc_.PointerInserted();
    ShowDocument();
}

// Switch to Russian.
void TForm1::BitBtn5Click() {
    SwitchLanguage(1);
}

// Switch to English.
void TForm1::BitBtn6Click() {
    SwitchLanguage(0);
}

// Both language switches: fixed captions, then every text that shows the document.
void TForm1::SwitchLanguage(int russianUi) {
    doc_.ChooseLanguage(russianUi);
    qtTranslation_->Use(doc_.Language());
    setWindowTitle(Tr(TextId::FormCaption));
    GroupBox1->setTitle(Tr(TextId::GroupBox1));
    GroupBox2->setTitle(Tr(TextId::GroupBox2));
    GroupBox3->setTitle(Tr(TextId::GroupBox3));
    const std::array<std::pair<QAbstractButton*, TextId>, 15> captions = {{
        {BitBtn1, TextId::BitBtn1},
        {BitBtn2, TextId::BitBtn2},
        {BitBtn3, TextId::BitBtn3},
        {BitBtn4, TextId::BitBtn4},
        {BitBtn7, TextId::BitBtn7},
        {BitBtn8, TextId::BitBtn8},
        {BitBtn9, TextId::BitBtn9},
        {Buttons[1], TextId::Button1},
        {Buttons[2], TextId::Button2},
        {Buttons[3], TextId::Button3},
        {Buttons[4], TextId::Button4},
        {Buttons[5], TextId::Button5},
        {Buttons[6], TextId::Button6},
        {Buttons[9], TextId::Button9},
        {CheckBoxes[8], TextId::CheckBox8},
    }};
    for (const auto& [button, id] : captions) button->setText(Tr(id));
    StaticTexts[19]->setText(Tr(TextId::StaticText19));
    StaticTexts[20]->setText(Tr(TextId::StaticText20));
    SetExtraCaptions();
    ShowDocument();
}

// Reload palette: reads the 16 colour words and shows them as cell texts and colours.
void TForm1::Button1Click() {
    ++reloadRuns_;
    ReadIntro([&](const Bytes& rom) { doc_.ReloadPalette(rom); });
    ShowDocument();
}

// Save palette: writes the 16 cell texts as colour words into the intro block.
void TForm1::Button2Click() {
    ChangeRom([&](const Bytes& rom) { return doc_.SavePalette(rom); });
    options_.Dialogs->Beep();
    options_.Dialogs->Message(Tr(TextId::PaletteSaved));
}

// Import palette from file: copies a palette file into the intro block and reloads the cells.
void TForm1::Button5Click() {
    const auto chosen = options_.Dialogs->OpenFile(QStringLiteral("OpenDialog2"),
                                                   QStringLiteral("KSTpal|*.kstpal|All files|*.*"));
    if (!chosen) return;
    const std::filesystem::path file = ToPath(*chosen);
    const Bytes palette = ReadInputFile(file, PaletteFileRole);
    ChangeRom([&](const Bytes& rom) { return doc_.ImportPalette(rom, palette); });
    ClickReloadPalette();
    options_.Dialogs->Beep();
    options_.Dialogs->Message(TrWith(TextId::PaletteImported, FromPath(file.filename())));
}

// Export palette to file: writes the 64 bytes of the palette area to a palette file.
void TForm1::Button6Click() {
    const auto chosen = options_.Dialogs->SaveFile(QStringLiteral("SaveDialog1"),
                                                   QStringLiteral("KSTpal|*.kstpal|All files|*.*"),
                                                   QStringLiteral("*.kstpal"));
    if (!chosen) return;
    const std::filesystem::path file = ToPath(*chosen);
    Bytes area;
    ReadIntro([&](const Bytes& rom) { area = doc_.PaletteArea(rom); });
    WriteOutputFile(file, std::move(area), KeptFiles());
    options_.Dialogs->Beep();
    options_.Dialogs->Message(TrWith(TextId::PaletteExported, FromPath(file.filename())));
}

// "<" beside Edit3: the previous transparent colour number, down to 1.
void TForm1::Button7Click() {
    doc_.StepTransparentNumber(-1);
    ShowDocument();
}

// ">" beside Edit3: the next transparent colour number, up to 16.
void TForm1::Button8Click() {
    doc_.StepTransparentNumber(1);
    ShowDocument();
}

// Save intro parameters: the speed and auto-rewind bytes.
void TForm1::Button9Click() {
    ChangeRom([&](const Bytes& rom) { return doc_.SaveParameters(rom); });
    options_.Dialogs->Beep();
    options_.Dialogs->Message(Tr(TextId::ParametersSaved));
}

// "<" beside Edit4: the speed less 16, down to 0.
void TForm1::Button10Click() {
    doc_.StepSpeed(-1);
    ShowDocument();
}

// ">" beside Edit4: the speed plus 16, up to 256.
void TForm1::Button11Click() {
    doc_.StepSpeed(1);
    ShowDocument();
}

// Pallet1DblClick to Pallet16DblClick: a colour from the colour dialog for one cell.
void TForm1::PalletDblClick(int cell) {
    const auto chosen = options_.Dialogs->ChooseColor(colorDialogColor_);
    if (!chosen) return;
    colorDialogColor_ = *chosen;
    doc_.ChooseCellColor(cell, MakeColor(chosen->red(), chosen->green(), chosen->blue()));
    ShowDocument();
}

// Pallet1MouseMove to Pallet16MouseMove: the cell colour's components as its tooltip.
void TForm1::PalletMouseMove(int cell) {
    const ColorValue color = doc_.Cells()[static_cast<size_t>(cell - 1)].Color;
    const QString hint =
        QStringLiteral("R:%1 G:%2 B:%3").arg(RedOf(color)).arg(GreenOf(color)).arg(BlueOf(color));
    if (Pallets[cell]->toolTip() == hint) return;
    Pallets[cell]->setToolTip(hint);
    // A tooltip already showing takes the new text at once.
    if (QToolTip::isVisible()) QToolTip::showText(QCursor::pos(), hint, Pallets[cell]);
}

}  // namespace kestrane::app
