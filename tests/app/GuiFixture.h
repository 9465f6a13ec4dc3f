#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "FakeDialogs.h"
#include "app/PaletteCell.h"
#include "app/TForm1.h"
#include "i18n/Texts.h"
#include "picture/Bitmap.h"
#include "util/FileIo.h"

// Readable Qt texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '[';
    for (const QString& text : texts) *out << '"' << text.toStdString() << "\", ";
    *out << ']';
}

namespace kestrane::test {

// The payload every GUI test installs: 37344 bytes (the whole intro block with its
// picture area) of a plain pattern, with these 16 palette words at offset 864 and the
// intro mark at 928.
inline constexpr std::array<uint16_t, 16> PayloadPalette = {0x0EEE, 0x0E00, 0x00E0, 0x000E, 0x0E0E, 0x0000,
                                                            0x0111, 0x0FFF, 0x0E02, 0x0246, 0x0864, 0x0ACE,
                                                            0x0ECA, 0x0222, 0x0444, 0x0888};
Bytes MakePayload(size_t size = 37344);
// A ROM image: byte 0 is 0xFF, the reset vector 0x00000200, "SEGA" at 0x100, the rest a pattern.
Bytes MakeRom(size_t size);

// The program's text id in language, as the window shows it.
inline QString T(i18n::TextId id, i18n::Language language) {
    return QString::fromUtf8(i18n::Text(id, language));
}

// The first run of three or more Latin words in a text (an English phrase left in a
// translated one), or an empty text when there is none. File names and option names
// ("game.bin", "--force") are single words and pass.
QString EnglishPhraseIn(const QString& text);

using Names = std::set<std::string>;
// Controls enabled in every state: those no handler ever disables.
Names AlwaysEnabled();
Names Plus(Names names, const Names& more);
Names Cells();

// A window with scripted dialogs, a payload and a temporary folder of its own.
class GuiFixture : public ::testing::Test {
  public:
    void SetUp() override;
    void TearDown() override;
    void MakeForm();

    std::filesystem::path PathOf(const std::string& name) const;
    QString QPathOf(const std::string& name) const;
    std::filesystem::path WriteFile(const std::string& name, const Bytes& bytes);
    Bytes ReadFile(const std::filesystem::path& path) const { return ReadWholeFile(path); }
    // A 320x224 (or other size) 24-bit picture, every pixel of one colour.
    std::filesystem::path WriteBitmap(const std::string& name, const Bitmap& bitmap);
    static Bitmap Plain(Rgb color, int width = 320, int height = 224);

    template <typename T = QWidget>
    T* Find(const std::string& name) const {
        T* widget = form->findChild<T*>(QString::fromStdString(name));
        EXPECT_NE(widget, nullptr) << "no control " << name;
        return widget;
    }
    QString TextOf(const std::string& name) const;  // caption, text or title
    app::PaletteCell* Cell(int number) const {
        return Find<app::PaletteCell>("Pallet" + std::to_string(number));
    }
    // Clicks a control that must be enabled (a disabled one would silently do nothing).
    void Click(const std::string& name);
    Names Enabled() const;  // the named controls that can be used now
    // Mouse events as the platform delivers them (a disabled cell ignores both).
    void DoubleClickCell(int number);
    void MoveOverCell(int number);

    // Steps of the usual road, each with its dialogs scripted and its messages checked.
    void OpenRom(const std::filesystem::path& rom);
    void InsertIntro();
    void InsertPointer();
    void OpenBitmap(const std::filesystem::path& bitmap);
    // A ROM image of 0x80000 bytes with the intro installed and pointed at, made by a
    // window of its own; this window is then a fresh one, as after starting the program again.
    std::filesystem::path PatchedRom(const std::string& name);

    QTemporaryDir tempDir;
    FakeDialogs dialogs;
    std::optional<std::filesystem::path> payload;
    // What Run in emulator finds: nothing unless a test sets it, never the machine's own.
    std::optional<std::filesystem::path> emulator;
    std::unique_ptr<app::TForm1> form;
};

}  // namespace kestrane::test
