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
#include "rom/IntroBlock.h"
#include "rom/RomOperations.h"
#include "util/AppPaths.h"
#include "util/Error.h"
#include "util/FileIo.h"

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
    ApplyEnabling();  // the cells start disabled
    // An even light grey picture of the preview's size, in a format of its own.
    image1_ = Bitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) image1_.SetPixel(x, y, Rgb{227, 227, 227});
    }
    ShowPicture(image1_);
    SetTransparentCaption();
}

// FormClose: deletes the working copy of the picture opened last, ignoring any failure.
void TForm1::FormClose() {
    if (state_.WorkingCopyWritten) RemoveFileQuietly(WorkingCopyPath(state_.BitmapPath));
}

// Open Rom: records the chosen ROM image and returns the ROM controls to RomOpen.
void TForm1::BitBtn1Click() {
    const auto chosen = options_.Dialogs->OpenFile(
        QStringLiteral("OpenDialog1"),
        QStringLiteral("Genesis (*.gen)|*.gen|Binary file (*.bin)|*.bin|All files|*.*"));
    if (!chosen) return;
    OpenRomAt(ToPath(*chosen));
}

// The steps of Open Rom once a file is chosen.
void TForm1::OpenRomAt(const std::filesystem::path& path) {
    const OpenedRom rom = OpenRom(path);
    state_.RomPath = rom.RomPath;
    state_.RomFileName = rom.RomFileName;
    state_.RomSize = rom.RomSize;
    state_.RomSizeSwapped = rom.RomSizeSwapped;
    Edit1->setText(QString::fromStdString(rom.RomFileName));
    // "GENESIS PALETTE!" across the row until a palette is read.
    static constexpr std::array<const char*, 16> Placeholder = {"  G", "  E", "  N", "  E", "  S", "  I",
                                                                "  S", "",    "  P", "  A", "  L", "  E",
                                                                "  T", "  T", "  E", "  !"};
    for (int i = 1; i <= 16; ++i) Pallets[i]->setText(QString::fromLatin1(Placeholder[i - 1]));
    StaticTexts[3]->setText(Tr(TextId::LogoAddressPlaceholder));
    StaticTexts[2]->setText(Tr(TextId::PaletteAddressPlaceholder));
    tracks_.RomOpened();
    RememberOpenedRom();
    RememberRom();
    ApplyEnabling();
}

// Insert Intro: appends the payload, shows the palette and addresses, enables the intro controls.
void TForm1::BitBtn2Click() {
    const auto payload = options_.PayloadPath ? options_.PayloadPath() : FindPayload();
    if (!payload) {
        throw Error(ErrorKind::Io, ErrorReason::PayloadNotFound);
    }
    if (!ConfirmSecondIntro()) return;
    CheckRomBeforeInsert(*payload);
    state_.PaletteBytes = InsertIntro(state_.RomPath, state_.RomSize, *payload);
    state_.ShownIntroPointer = state_.RomSize;
    Edit2->setText(Tr(TextId::IntroPointerPrefix) + Hex(state_.RomSize));
    tracks_.IntroControlsEnabled();
    ApplyEnabling();
    ClickReloadPalette();
    options_.Dialogs->Beep();
    StaticTexts[2]->setText(Tr(TextId::PaletteAddressPrefix) + Hex(state_.RomSize + PaletteOffset));
    StaticTexts[3]->setText(Tr(TextId::LogoAddressPrefix) + Hex(state_.RomSize + LogoOffset));
    tracks_.CellsEnabled();
    ApplyEnabling();
    options_.Dialogs->Message(Tr(TextId::IntroInserted));
    tracks_.IntroInsertFinished();
    ApplyEnabling();
}

// About: the About text in the current language.
void TForm1::BitBtn3Click() {
    options_.Dialogs->Message(Tr(TextId::AboutText));
}

// Insert intro pointer: points the reset vector at the intro block.
void TForm1::BitBtn4Click() {
    InsertIntroPointer(state_.RomPath, state_.RomSize, state_.RomSizeSwapped);
    options_.Dialogs->Message(Tr(TextId::PointerInserted));
    tracks_.PointerInserted();
    ApplyEnabling();
}

// Switch to Russian.
void TForm1::BitBtn5Click() {
    SwitchLanguage(1);
}

// Switch to English.
void TForm1::BitBtn6Click() {
    SwitchLanguage(0);
}

// Both language switches: fixed captions, the state-dependent texts (a placeholder is
// told from an address by comparing the whole text), the flags and StaticText1.
void TForm1::SwitchLanguage(int russianUi) {
    const i18n::Language from = russianUi ? i18n::Language::English : i18n::Language::Russian;
    auto isPlaceholder = [from](const QString& text, TextId placeholder) {
        return text == QString::fromUtf8(i18n::Text(placeholder, from));
    };
    const bool romPlaceholder = isPlaceholder(Edit1->text(), TextId::RomPlaceholder);
    const bool pointerPlaceholder = isPlaceholder(Edit2->text(), TextId::IntroPointerPlaceholder);
    const bool logoPlaceholder = isPlaceholder(StaticTexts[3]->text(), TextId::LogoAddressPlaceholder);
    const bool palettePlaceholder = isPlaceholder(StaticTexts[2]->text(), TextId::PaletteAddressPlaceholder);

    state_.RussianUi = russianUi;
    qtTranslation_->Use(state_.Language());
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

    if (romPlaceholder) Edit1->setText(Tr(TextId::RomPlaceholder));
    Edit2->setText(pointerPlaceholder ? Tr(TextId::IntroPointerPlaceholder)
                                      : Tr(TextId::IntroPointerPrefix) +
                                            Hex(state_.ShownIntroPointer.value_or(state_.RomSize)));
    StaticTexts[3]->setText(logoPlaceholder
                                ? Tr(TextId::LogoAddressPlaceholder)
                                : Tr(TextId::LogoAddressPrefix) + Hex(state_.RomSize + LogoOffset));
    StaticTexts[2]->setText(palettePlaceholder
                                ? Tr(TextId::PaletteAddressPlaceholder)
                                : Tr(TextId::PaletteAddressPrefix) + Hex(state_.RomSize + PaletteOffset));
    if (russianUi) {
        tracks_.RussianChosen();
    } else {
        tracks_.EnglishChosen();
    }
    ApplyEnabling();
    SetTransparentCaption();
}

// Reload palette: reads the 16 colour words and shows them as cell texts and colours.
void TForm1::Button1Click() {
    ++reloadRuns_;
    const std::array<uint8_t, PaletteLineSize> bytes = ReadPalette(state_.RomPath, state_.RomSize);
    const std::array<std::string, 16> texts = CellTextsOf(PaletteLineOfBytes(bytes));
    std::array<ColorValue, 16> colors{};
    // The colour comes from the text; a word with a top nibble shows its low 24 bits.
    for (size_t i = 0; i < 16; ++i) colors[i] = CellTextToColor(texts[i]) & 0xFFFFFFu;
    state_.PaletteBytes = bytes;
    SetCellTexts(texts);
    for (int i = 1; i <= 16; ++i) Pallets[i]->SetCellColor(colors[i - 1]);
    tracks_.PaletteReloaded();
    ApplyEnabling();
    StaticTexts[2]->setText(Tr(TextId::PaletteAddressPrefix) + Hex(state_.RomSize + PaletteOffset));
}

// Save palette: writes the 16 cell texts as colour words into the intro block.
void TForm1::Button2Click() {
    std::array<std::string, 16> texts;
    for (int i = 1; i <= 16; ++i) texts[i - 1] = Pallets[i]->text().toStdString();
    SavePalette(state_.RomPath, state_.RomSize, WordsOfCellTexts(texts));
    options_.Dialogs->Beep();
    options_.Dialogs->Message(Tr(TextId::PaletteSaved));
}

// Import palette from file: copies a palette file into the intro block and reloads the cells.
void TForm1::Button5Click() {
    const auto chosen = options_.Dialogs->OpenFile(QStringLiteral("OpenDialog2"),
                                                   QStringLiteral("KSTpal|*.kstpal|All files|*.*"));
    if (!chosen) return;
    const std::filesystem::path file = ToPath(*chosen);
    ImportPalette(state_.RomPath, state_.RomSize, file);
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
    ExportPalette(state_.RomPath, state_.RomSize, file, KeptFiles());
    options_.Dialogs->Beep();
    options_.Dialogs->Message(TrWith(TextId::PaletteExported, FromPath(file.filename())));
}

// "<" beside Edit3: the previous transparent colour number, down to 1.
void TForm1::Button7Click() {
    if (Edit3->text() != QLatin1String("1")) Edit3->setText(QString::number(Edit3->text().toInt() - 1));
    SetTransparentCaption();
}

// ">" beside Edit3: the next transparent colour number, up to 16.
void TForm1::Button8Click() {
    if (Edit3->text() != QLatin1String("16")) Edit3->setText(QString::number(Edit3->text().toInt() + 1));
    SetTransparentCaption();
}

// Save intro parameters: the speed and auto-rewind bytes.
void TForm1::Button9Click() {
    SaveIntroParameters(state_.RomPath, state_.RomSize, Edit4->text().toInt(), CheckBoxes[8]->isChecked());
    options_.Dialogs->Beep();
    options_.Dialogs->Message(Tr(TextId::ParametersSaved));
}

// "<" beside Edit4: the speed less 16, down to 0.
void TForm1::Button10Click() {
    if (Edit4->text() != QLatin1String("0")) Edit4->setText(QString::number(Edit4->text().toInt() - 16));
}

// ">" beside Edit4: the speed plus 16, up to 256.
void TForm1::Button11Click() {
    if (Edit4->text() != QLatin1String("256")) Edit4->setText(QString::number(Edit4->text().toInt() + 16));
}

// Pallet1DblClick to Pallet16DblClick: a colour from the colour dialog for one cell.
void TForm1::PalletDblClick(int cell) {
    const auto chosen = options_.Dialogs->ChooseColor(colorDialogColor_);
    if (!chosen) return;
    colorDialogColor_ = *chosen;
    const ColorValue color = MakeColor(chosen->red(), chosen->green(), chosen->blue());
    Pallets[cell]->SetCellColor(color);
    Pallets[cell]->setText(QString::fromStdString(ColorToCellText(color)));
}

// Pallet1MouseMove to Pallet16MouseMove: the cell colour's components as its tooltip.
void TForm1::PalletMouseMove(int cell) {
    const ColorValue color = Pallets[cell]->CellColor();
    const QString hint =
        QStringLiteral("R:%1 G:%2 B:%3").arg(RedOf(color)).arg(GreenOf(color)).arg(BlueOf(color));
    if (Pallets[cell]->toolTip() == hint) return;
    Pallets[cell]->setToolTip(hint);
    // A tooltip already showing takes the new text at once.
    if (QToolTip::isVisible()) QToolTip::showText(QCursor::pos(), hint, Pallets[cell]);
}

}  // namespace kestrane::app
