#include "app/TForm1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

#include "app/CaptionFit.h"
#include "app/FlagButton.h"
#include "app/PaletteCell.h"
#include "app/QtTranslation.h"
#include "app/WindowLayout.h"
#include "rom/intro/IntroLayout.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/HexText.h"

namespace kestrane::app {

using i18n::TextId;

// What a failed handler puts back: the document, which the controls show, and the colour
// the colour dialog keeps.
struct TForm1::Snapshot {
    IntroDocument document;
    QColor colorDialogColor;
};

TForm1::TForm1(TForm1Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), qtTranslation_(std::make_unique<QtTranslation>()) {
    if (options_.Dialogs == nullptr) ThrowInternal("The window needs its dialogs.");
    setObjectName(QStringLiteral("Form1"));
    // The window is laid out for MS Sans Serif 8 pt, which few systems have: their sans-serif at 8 pt.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    setWindowTitle(Tr(TextId::FormCaption));
    CreateControls();
    ConnectHandlers();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::Place(QWidget* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(PlaceOf(name));
}

QPushButton* TForm1::MakeButton(QWidget* parent, const char* name, TextId caption) {
    auto* button = new QPushButton(Tr(caption), parent);
    Place(button, name);
    button->setAutoDefault(false);
    return button;
}

QLabel* TForm1::MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect place) {
    auto* label = new QLabel(caption, parent);
    Place(label, name);
    if (!place.isNull()) label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* TForm1::MakeEdit(QWidget* parent, const char* name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    Place(edit, name);
    edit->setReadOnly(true);  // every text is set by the handlers
    return edit;
}

QCheckBox* TForm1::MakeCheckBox(QWidget* parent, const char* name, TextId caption) {
    auto* box = new QCheckBox(Tr(caption), parent);
    Place(box, name);
    return box;
}

void TForm1::CreateControls() {
    GroupBox1 = new QGroupBox(Tr(TextId::GroupBox1), this);
    Place(GroupBox1, "GroupBox1");
    GroupBox2 = new QGroupBox(Tr(TextId::GroupBox2), this);
    Place(GroupBox2, "GroupBox2");
    GroupBox3 = new QGroupBox(Tr(TextId::GroupBox3), GroupBox2);
    Place(GroupBox3, "GroupBox3");

    // Main menu.
    BitBtn1 = MakeButton(GroupBox1, "BitBtn1", TextId::BitBtn1);
    Edit1 = MakeEdit(GroupBox1, "Edit1", Tr(TextId::RomPlaceholder));
    BitBtn2 = MakeButton(GroupBox1, "BitBtn2", TextId::BitBtn2);
    BitBtn3 = MakeButton(GroupBox1, "BitBtn3", TextId::BitBtn3);
    Edit2 = MakeEdit(GroupBox1, "Edit2", Tr(TextId::IntroPointerPlaceholder));
    BitBtn4 = MakeButton(GroupBox1, "BitBtn4", TextId::BitBtn4);
    StaticTexts[3] = MakeLabel(GroupBox1, "StaticText3", Tr(TextId::LogoAddressPlaceholder));
    BitBtn5 = new FlagButton(Flag::Russia, GroupBox1);
    Place(BitBtn5, "BitBtn5");
    BitBtn6 = new FlagButton(Flag::Britain, GroupBox1);
    Place(BitBtn6, "BitBtn6");
    BitBtn7 = MakeButton(GroupBox1, "BitBtn7", TextId::BitBtn7);

    // Palette cells and the colour numbers above them (which double as colour-use marks).
    for (int i = 1; i <= 16; ++i) {
        Pallets[i] = new PaletteCell(i, GroupBox2);
        Pallets[i]->setGeometry(CellPlace(i));
        const int number = 20 - i;  // StaticText19 above cell 1 down to StaticText4 above cell 16
        const QString caption = i == 1 ? Tr(TextId::StaticText19) : QString::number(i);
        const QByteArray name = "StaticText" + QByteArray::number(number);
        QLabel* label = MakeLabel(GroupBox2, name.constData(), caption, CellNumberPlace(i));
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QColor(128, 128, 128));
        label->setPalette(p);
        label->setAutoFillBackground(true);
        StaticTexts[number] = label;
    }

    Buttons[1] = MakeButton(GroupBox2, "Button1", TextId::Button1);
    Buttons[2] = MakeButton(GroupBox2, "Button2", TextId::Button2);
    StaticTexts[2] = MakeLabel(GroupBox2, "StaticText2", Tr(TextId::PaletteAddressPlaceholder));
    Buttons[5] = MakeButton(GroupBox2, "Button5", TextId::Button5);
    Buttons[6] = MakeButton(GroupBox2, "Button6", TextId::Button6);

    // Transparent colour number and the picture controls.
    StaticTexts[1] = MakeLabel(GroupBox2, "StaticText1", Tr(TextId::TransparentStartCaption));
    Buttons[7] = MakeButton(GroupBox2, "Button7", TextId::ArrowLeft);
    Edit3 = MakeEdit(GroupBox2, "Edit3", QStringLiteral("1"));
    Buttons[8] = MakeButton(GroupBox2, "Button8", TextId::ArrowRight);
    Buttons[3] = MakeButton(GroupBox2, "Button3", TextId::Button3);
    Buttons[4] = MakeButton(GroupBox2, "Button4", TextId::Button4);
    BitBtn8 = MakeButton(GroupBox2, "BitBtn8", TextId::BitBtn8);
    BitBtn8->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    BitBtn9 = MakeButton(GroupBox2, "BitBtn9", TextId::BitBtn9);
    BitBtn9->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));

    struct Box {
        int number;
        TextId caption;
    };
    static constexpr std::array<Box, 8> BoxColumn = {{{9, TextId::CheckBox9},
                                                      {1, TextId::CheckBox1},
                                                      {2, TextId::CheckBox2},
                                                      {3, TextId::CheckBox3},
                                                      {4, TextId::CheckBox4},
                                                      {5, TextId::CheckBox5},
                                                      {6, TextId::CheckBox6},
                                                      {7, TextId::CheckBox7}}};
    for (const Box& box : BoxColumn) {
        const QByteArray name = "CheckBox" + QByteArray::number(box.number);
        CheckBoxes[box.number] = MakeCheckBox(GroupBox2, name.constData(), box.caption);
    }
    // The final 4-bit reduction always happens.
    CheckBoxes[6]->setChecked(true);
    CheckBoxes[6]->setEnabled(false);

    Image1 = new QLabel(GroupBox2);
    Place(Image1, "Image1");
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2 = new QLabel(GroupBox2);
    Place(Image2, "Image2");
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->hide();

    // Intro parameters.
    StaticTexts[20] = MakeLabel(GroupBox3, "StaticText20", Tr(TextId::StaticText20));
    Buttons[10] = MakeButton(GroupBox3, "Button10", TextId::ArrowLeft);
    Edit4 = MakeEdit(GroupBox3, "Edit4", QStringLiteral("16"));
    Buttons[11] = MakeButton(GroupBox3, "Button11", TextId::ArrowRight);
    CheckBoxes[8] = MakeCheckBox(GroupBox3, "CheckBox8", TextId::CheckBox8);
    Buttons[9] = MakeButton(GroupBox3, "Button9", TextId::Button9);

    CreateExtraControls();

    // A ROM image or a picture dropped anywhere on it opens.
    setAcceptDrops(true);
    // The window takes the size of its contents and its usual place on the screen.
    setFixedSize(childrenRect().united(QRect(0, 0, 657, 406)).size());
    move(227, 250);
    ApplyEnabling();
    FitCaptions();
}

void TForm1::ConnectHandlers() {
    // rom: what the handler does with the ROM image the window has open.
    auto on = [this](QAbstractButton* button, void (TForm1::*handler)(), RomUse rom = RomUse::None) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler, rom] { Run([this, handler] { (this->*handler)(); }, true, rom); });
    };
    on(BitBtn1, &TForm1::BitBtn1Click);
    on(BitBtn2, &TForm1::BitBtn2Click, RomUse::Writes);
    on(BitBtn3, &TForm1::BitBtn3Click);
    on(BitBtn4, &TForm1::BitBtn4Click, RomUse::Writes);
    on(BitBtn5, &TForm1::BitBtn5Click);
    on(BitBtn6, &TForm1::BitBtn6Click);
    on(BitBtn7, &TForm1::BitBtn7Click, RomUse::Writes);
    on(BitBtn8, &TForm1::BitBtn8Click);
    on(BitBtn9, &TForm1::BitBtn9Click);
    struct ButtonHandler {
        void (TForm1::*handler)();
        RomUse rom;
    };
    static constexpr std::array<ButtonHandler, 12> ButtonHandlers = {{
        {nullptr, RomUse::None},
        {&TForm1::Button1Click, RomUse::Reads},
        {&TForm1::Button2Click, RomUse::Writes},
        {&TForm1::Button3Click, RomUse::None},
        {&TForm1::Button4Click, RomUse::None},
        {&TForm1::Button5Click, RomUse::Writes},
        {&TForm1::Button6Click, RomUse::Reads},
        {&TForm1::Button7Click, RomUse::None},
        {&TForm1::Button8Click, RomUse::None},
        {&TForm1::Button9Click, RomUse::Writes},
        {&TForm1::Button10Click, RomUse::None},
        {&TForm1::Button11Click, RomUse::None},
    }};
    for (int i = 1; i <= 11; ++i) on(Buttons[i], ButtonHandlers[i].handler, ButtonHandlers[i].rom);
    // The choices the user makes on the controls themselves go into the document at once.
    connect(CheckBoxes[8], &QCheckBox::toggled, this, [this](bool on) { doc_.ChooseAutoRewind(on); });
    // Invert colors changes the map Convert makes, which the preview shows.
    connect(CheckBoxes[7], &QCheckBox::toggled, this, [this] {
        if (!lockWaiting_) RefreshPreview();
    });
    connect(AutoPaletteLines, &QComboBox::currentIndexChanged, this,
            [this](int index) { doc_.ChooseLines(index + 1); });
    connect(AutoPaletteMoreColours, &QCheckBox::toggled, this, [this](bool on) {
        doc_.ChooseMoreColours(on);
        ShowAutoPaletteChoices();
    });
    for (int i = 1; i <= 16; ++i) {
        connect(Pallets[i], &PaletteCell::DoubleClicked, this,
                [this](int cell) { Run([this, cell] { PalletDblClick(cell); }); });
        // A tooltip changes nothing the preview shows.
        connect(Pallets[i], &PaletteCell::MouseMoved, this,
                [this](int cell) { Run([this, cell] { PalletMouseMove(cell); }, false); });
    }
    on(EditIntroButton, &TForm1::EditIntroButtonClick);
    on(PreviewButton, &TForm1::PreviewButtonClick, RomUse::Reads);
    on(ExportPatchButton, &TForm1::ExportPatchButtonClick, RomUse::Reads);
    on(RunEmulatorButton, &TForm1::RunEmulatorButtonClick, RomUse::Reads);
    on(AutoPaletteButton, &TForm1::AutoPaletteButtonClick);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Not while a command waits for the ROM image's lock: it has yet to end.
    if (lockWaiting_) {
        event->ignore();
        return;
    }
    Run([this] { FormClose(); });
    event->accept();
}

// ---- Running handlers.

void TForm1::Run(const std::function<void()>& handler, bool refreshPreview, RomUse rom) {
    // A command waiting for the ROM image's lock repaints the window meanwhile; nothing else
    // runs until it ends.
    if (lockWaiting_) return;
    if (handlerDepth_ > 0) {
        // Run by another handler (Reload palette inside Insert Intro or Import palette):
        // the failure belongs to the outer handler, which reports it once.
        ++handlerDepth_;
        try {
            handler();
        } catch (...) {
            nestedFailure_ = std::current_exception();
        }
        --handlerDepth_;
        return;
    }
    handlerDepth_ = 1;
    restorePoint_ = std::make_unique<Snapshot>(TakeSnapshot());
    romUse_ = rom;
    SetLockWaitHook([this](bool waiting) { LockWaitStep(waiting); });
    QString failure;
    std::optional<RomGuardStop> stopped;
    try {
        handler();
        if (rom != RomUse::None) RememberRom();
    } catch (const RomGuardStop& stop) {
        stopped = stop;
    } catch (const Error& e) {
        failure = QString::fromStdString(i18n::ErrorText(e, doc_.Language()));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty()) failure = QStringLiteral("Unknown error.");
    } catch (...) {
        failure = QStringLiteral("Unknown error.");
    }
    SetLockWaitHook(nullptr);
    LockWaitStep(false);
    command_.reset();  // the ROM image is unlocked before any message
    romUse_ = RomUse::None;
    if (!failure.isNull() || stopped) Restore(*restorePoint_);
    // The guard stopped the command: the window catches up with the file and says why.
    if (stopped) CatchUpWithRom(*stopped);
    restorePoint_.reset();
    nestedFailure_ = nullptr;
    handlerDepth_ = 0;
    ShowDocument();
    FitCaptions();
    if (refreshPreview) RefreshPreview();
    if (!failure.isNull()) options_.Dialogs->Error(failure);
}

TForm1::Snapshot TForm1::TakeSnapshot() const {
    return {doc_, colorDialogColor_};
}

void TForm1::Restore(const Snapshot& s) {
    doc_ = s.document;
    colorDialogColor_ = s.colorDialogColor;
    ShowDocument();
}

void TForm1::CommitWindowState() {
    if (restorePoint_) *restorePoint_ = TakeSnapshot();
}

// The ROM image as the running handler's command read it: once, under its lock when the
// command writes, and compared by the guard first. A handler run by another (the reload
// inside Insert Intro) shares it.
const Bytes& TForm1::CommandRom() {
    if (romUse_ == RomUse::None) ThrowInternal("a handler read the ROM image without saying so");
    if (!command_) GuardRom();
    return *command_->Image();
}

void TForm1::ChangeRom(const std::function<Bytes(const Bytes&)>& edit) {
    CommandRom();
    command_->Change(edit);
}

void TForm1::ReadIntro(const std::function<void(const Bytes&)>& read) {
    CommandRom();
    command_->Read(read);
}

// Every text, colour, picture and enabled state that follows the document.
void TForm1::ShowDocument() {
    Edit1->setText(doc_.HasRom() ? QString::fromStdString(doc_.RomFileName()) : Tr(TextId::RomPlaceholder));
    Edit2->setText(doc_.ShownIntroPointer() ? Tr(TextId::IntroPointerPrefix) + Hex(*doc_.ShownIntroPointer())
                                            : Tr(TextId::IntroPointerPlaceholder));
    const bool addresses = doc_.IntroAddressesShown();
    StaticTexts[2]->setText(addresses ? Tr(TextId::PaletteAddressPrefix) + Hex(doc_.RomSize() + PaletteOffset)
                                      : Tr(TextId::PaletteAddressPlaceholder));
    StaticTexts[3]->setText(addresses ? Tr(TextId::LogoAddressPrefix) + Hex(doc_.RomSize() + LogoOffset)
                                      : Tr(TextId::LogoAddressPlaceholder));
    Edit3->setText(QString::number(doc_.TransparentNumber()));
    SetTransparentCaption();
    Edit4->setText(QString::number(doc_.Speed()));
    CheckBoxes[8]->setChecked(doc_.AutoRewind());
    for (int i = 1; i <= 16; ++i) {
        const CellShown& cell = doc_.Cells()[static_cast<size_t>(i - 1)];
        Pallets[i]->setText(QString::fromStdString(cell.Text));
        Pallets[i]->SetCellColor(cell.Color);
    }
    ShowPicture();
    ApplyEnabling();
}

void TForm1::ApplyEnabling() {
    const ControlTracks& tracks = doc_.Tracks();
    BitBtn2->setEnabled(tracks.Enabled(Control::BitBtn2));
    BitBtn4->setEnabled(tracks.Enabled(Control::BitBtn4));
    BitBtn5->setEnabled(tracks.Enabled(Control::BitBtn5));
    BitBtn6->setEnabled(tracks.Enabled(Control::BitBtn6));
    BitBtn7->setEnabled(tracks.Enabled(Control::BitBtn7));
    BitBtn8->setEnabled(tracks.Enabled(Control::BitBtn8));
    BitBtn9->setEnabled(tracks.Enabled(Control::BitBtn9));
    Buttons[1]->setEnabled(tracks.Enabled(Control::Button1));
    Buttons[2]->setEnabled(tracks.Enabled(Control::Button2));
    Buttons[4]->setEnabled(tracks.Enabled(Control::Button4));
    Buttons[5]->setEnabled(tracks.Enabled(Control::Button5));
    Buttons[6]->setEnabled(tracks.Enabled(Control::Button6));
    Buttons[9]->setEnabled(tracks.Enabled(Control::Button9));
    for (int i = 1; i <= 16; ++i) Pallets[i]->setEnabled(tracks.Enabled(Control::Pallets));
    // The Extras row follows the main window's controls: Preview needs an intro block to
    // show, the patch and the emulator a ROM image, Auto palette a loaded picture.
    if (PreviewButton != nullptr) {
        PreviewButton->setEnabled(tracks.Enabled(Control::Button1));
        ExportPatchButton->setEnabled(doc_.HasRom());
        RunEmulatorButton->setEnabled(doc_.HasRom());
        AutoPaletteButton->setEnabled(tracks.Picture() == PictureTrack::PictureLoaded);
        ShowAutoPaletteChoices();
    }
}

void TForm1::FitCaptions() {
    const QFont base = font();
    for (QWidget* control : findChildren<QWidget*>()) {
        if (qobject_cast<PaletteCell*>(control) == nullptr) FitCaption(control, base);
    }
}

void TForm1::ClickReloadPalette() {
    QPushButton* button = Buttons[1];
    const int runsBefore = reloadRuns_;
    const QPointF corner(0, 0);
    QMouseEvent press(QEvent::MouseButtonPress, corner, button->mapToGlobal(corner), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, corner, button->mapToGlobal(corner), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &release);
    if (nestedFailure_) std::rethrow_exception(std::exchange(nestedFailure_, nullptr));
    if (reloadRuns_ == runsBefore) ThrowInternal("Reload palette did not run.");
}

// ---- Texts.

QString TForm1::Tr(TextId id) const {
    return QString::fromUtf8(i18n::Text(id, doc_.Language()));
}

QString TForm1::TrWith(TextId id, const QString& arg) const {
    return QString::fromUtf8(i18n::TextWith(id, doc_.Language(), arg.toStdString()));
}

QString TForm1::Hex(int64_t value) const {
    return QString::fromStdString(IntToHexText(static_cast<int32_t>(value & 0x7FFFFFFF)));
}

void TForm1::SetTransparentCaption() {
    StaticTexts[1]->setText(Tr(TextId::TransparentPrefix) + QString::number(doc_.TransparentNumber()) +
                            Tr(TextId::TransparentSuffix));
}

}  // namespace kestrane::app
