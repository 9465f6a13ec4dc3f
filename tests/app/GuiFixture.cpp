#include "GuiFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QRegularExpression>

#include "app/PathText.h"
#include "imageio/ImageDecoders.h"
#include "picture/BmpFile.h"

namespace kestrane::test {

Bytes MakePayload(size_t size) {
    Bytes payload(size);
    for (size_t i = 0; i < size; ++i) payload[i] = static_cast<uint8_t>(i * 7 + 3);
    for (size_t i = 0; i < PayloadPalette.size() && 864 + 2 * i + 1 < size; ++i) {
        payload[864 + 2 * i] = static_cast<uint8_t>(PayloadPalette[i] >> 8);
        payload[864 + 2 * i + 1] = static_cast<uint8_t>(PayloadPalette[i]);
    }
    // The mark by which Edit installed intro knows the block, and version 1.2.
    const std::string mark = "KESTRANE-INTRO\x01\x02";
    for (size_t i = 0; i < mark.size() && 928 + i < size; ++i)
        payload[928 + i] = static_cast<uint8_t>(mark[i]);
    return payload;
}

QString EnglishPhraseIn(const QString& text) {
    static const QRegularExpression phrase(QStringLiteral("[A-Za-z]{2,}(?:[ ,;:]+[A-Za-z]{2,}){2,}"));
    const QRegularExpressionMatch match = phrase.match(text);
    return match.hasMatch() ? match.captured() : QString();
}

Bytes MakeRom(size_t size) {
    Bytes rom(size);
    for (size_t i = 0; i < size; ++i) rom[i] = static_cast<uint8_t>(i * 13 + 5);
    rom[0] = 0xFF;
    const uint8_t vector[4] = {0x00, 0x00, 0x02, 0x00};
    for (size_t i = 0; i < 4 && 4 + i < size; ++i) rom[4 + i] = vector[i];
    // A header that passes the ROM checks of Insert Intro.
    for (size_t i = 0; i < 4 && 0x100 + i < size; ++i) rom[0x100 + i] = static_cast<uint8_t>("SEGA"[i]);
    return rom;
}

Names AlwaysEnabled() {
    return {"BitBtn1",   "BitBtn3",   "Button3",   "Button7",   "Button8",   "Button10",  "Button11",
            "CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox7", "CheckBox8",
            "CheckBox9", "Edit1",     "Edit2",     "Edit3",     "Edit4"};
}

Names Plus(Names names, const Names& more) {
    names.insert(more.begin(), more.end());
    return names;
}

Names Cells() {
    Names cells;
    for (int i = 1; i <= 16; ++i) cells.insert("Pallet" + std::to_string(i));
    return cells;
}

void GuiFixture::SetUp() {
    ASSERT_TRUE(tempDir.isValid());
    payload = WriteFile("int.dll", MakePayload());
    MakeForm();
}

void GuiFixture::MakeForm() {
    app::TForm1Options options;
    options.Dialogs = &dialogs;
    options.Pictures = FilePictureLoader();
    options.PayloadPath = [this] { return payload; };
    options.EmulatorPath = [this] { return emulator; };
    form = std::make_unique<app::TForm1>(options);
}

void GuiFixture::TearDown() {
    EXPECT_TRUE(dialogs.ScriptDone()) << "a scripted prompt was never shown";
    form.reset();
}

std::filesystem::path GuiFixture::PathOf(const std::string& name) const {
    return app::ToPath(tempDir.path()) / name;
}

QString GuiFixture::QPathOf(const std::string& name) const {
    return app::FromPath(PathOf(name));
}

std::filesystem::path GuiFixture::WriteFile(const std::string& name, const Bytes& bytes) {
    const auto path = PathOf(name);
    WriteFileAtomically(path, bytes);
    return path;
}

std::filesystem::path GuiFixture::WriteBitmap(const std::string& name, const Bitmap& bitmap) {
    return WriteFile(name, WriteBmp(bitmap));
}

Bitmap GuiFixture::Plain(Rgb color, int width, int height) {
    Bitmap bitmap(width, height, PixelFormat::Bpp24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, color);
    }
    return bitmap;
}

QString GuiFixture::TextOf(const std::string& name) const {
    QWidget* widget = Find<QWidget>(name);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
    ADD_FAILURE() << name << " has no text";
    return {};
}

void GuiFixture::Click(const std::string& name) {
    auto* button = Find<QAbstractButton>(name);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << name << " is disabled";
    button->click();
}

Names GuiFixture::Enabled() const {
    static const QRegularExpression controlName(QStringLiteral("^(BitBtn|Button|Edit|Pallet|CheckBox)\\d+$"));
    Names names;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (controlName.match(widget->objectName()).hasMatch() && widget->isEnabled()) {
            names.insert(widget->objectName().toStdString());
        }
    }
    return names;
}

void GuiFixture::DoubleClickCell(int number) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, Cell(number)->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Cell(number), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Cell(number)->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Cell(number), &release);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, Cell(number)->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Cell(number), &dbl);
}

void GuiFixture::MoveOverCell(int number) {
    const QPointF at(6, 6);
    QMouseEvent move(QEvent::MouseMove, at, Cell(number)->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(Cell(number), &move);
}

void GuiFixture::OpenRom(const std::filesystem::path& rom) {
    dialogs.ExpectOpen(QStringLiteral("OpenDialog1"), app::FromPath(rom));
    Click("BitBtn1");
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
}

void GuiFixture::InsertIntro() {
    Click("BitBtn2");
    const QStringList log = dialogs.TakeLog();
    ASSERT_EQ(log.size(), 2) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log[0], QStringLiteral("beep"));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("message: "))) << log[1].toStdString();
}

void GuiFixture::InsertPointer() {
    Click("BitBtn4");
    const QStringList log = dialogs.TakeLog();
    ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("message: ")));
}

void GuiFixture::OpenBitmap(const std::filesystem::path& bitmap) {
    dialogs.ExpectOpen(QStringLiteral("OpenDialog4"), app::FromPath(bitmap));
    Click("Button3");
}

std::filesystem::path GuiFixture::PatchedRom(const std::string& name) {
    const auto rom = WriteFile(name, MakeRom(0x80000));
    OpenRom(rom);
    InsertIntro();
    InsertPointer();
    MakeForm();
    return rom;
}

}  // namespace kestrane::test
