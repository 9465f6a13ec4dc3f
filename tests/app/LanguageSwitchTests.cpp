// The language switch: every fixed caption, the state-dependent texts before and after a
// ROM is opened, and the language of messages.
#include <set>

#include "GuiFixture.h"
#include "i18n/Texts.h"
#include "util/AppPaths.h"

namespace kestrane::test {
namespace {

using i18n::Language;
using i18n::TextId;

// Every control with a fixed caption, and where its caption comes from.
const std::vector<std::pair<std::string, TextId>>& FixedCaptions() {
    static const std::vector<std::pair<std::string, TextId>> captions = {
        {"GroupBox1", TextId::GroupBox1},
        {"GroupBox2", TextId::GroupBox2},
        {"GroupBox3", TextId::GroupBox3},
        {"BitBtn1", TextId::BitBtn1},
        {"BitBtn2", TextId::BitBtn2},
        {"BitBtn3", TextId::BitBtn3},
        {"BitBtn4", TextId::BitBtn4},
        {"BitBtn7", TextId::BitBtn7},
        {"BitBtn8", TextId::BitBtn8},
        {"BitBtn9", TextId::BitBtn9},
        {"Button1", TextId::Button1},
        {"Button2", TextId::Button2},
        {"Button3", TextId::Button3},
        {"Button4", TextId::Button4},
        {"Button5", TextId::Button5},
        {"Button6", TextId::Button6},
        {"Button9", TextId::Button9},
        {"StaticText19", TextId::StaticText19},
        {"StaticText20", TextId::StaticText20},
        {"CheckBox8", TextId::CheckBox8},
        {"GroupBox4", TextId::GroupBox4},
        {"EditIntroButton", TextId::EditIntroButton},
        {"PreviewButton", TextId::PreviewButton},
        {"ExportPatchButton", TextId::ExportPatchButton},
        {"RunEmulatorButton", TextId::RunEmulatorButton},
        {"AutoPaletteButton", TextId::AutoPaletteButton},
        {"AutoPaletteMoreColours", TextId::AutoPaletteMoreColours},
    };
    return captions;
}

// Captions that no switch changes.
const std::vector<std::pair<std::string, QString>>& Untranslated() {
    static const std::vector<std::pair<std::string, QString>> captions = {
        {"CheckBox1", "32bit image"},
        {"CheckBox2", "24bit image"},
        {"CheckBox3", "16bit image"},
        {"CheckBox4", "15bit image"},
        {"CheckBox5", "8bit image"},
        {"CheckBox6", "4bit image"},
        {"CheckBox7", "invert colors"},
        {"CheckBox9", "Greyscale"},
        {"Button7", "<"},
        {"Button8", ">"},
        {"Button10", "<"},
        {"Button11", ">"},
        {"StaticText18", "2"},
        {"StaticText4", "16"},
    };
    return captions;
}

class LanguageSwitch : public GuiFixture {
  protected:
    void ExpectCaptions(Language language) {
        for (const auto& [name, id] : FixedCaptions()) EXPECT_EQ(TextOf(name), T(id, language)) << name;
        for (const auto& [name, text] : Untranslated()) EXPECT_EQ(TextOf(name), text) << name;
        EXPECT_EQ(form->windowTitle(), T(TextId::FormCaption, language));
    }
    void ExpectStateTexts(const QString& edit1, const QString& edit2, const QString& logo,
                          const QString& palette) {
        EXPECT_EQ(TextOf("Edit1"), edit1);
        EXPECT_EQ(TextOf("Edit2"), edit2);
        EXPECT_EQ(TextOf("StaticText3"), logo);
        EXPECT_EQ(TextOf("StaticText2"), palette);
    }
};

TEST_F(LanguageSwitch, PlaceholdersStayPlaceholdersBeforeARomIsOpened) {
    ExpectCaptions(Language::English);
    Click("BitBtn5");
    ExpectCaptions(Language::Russian);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kestrane версия ") + QString::fromUtf8(VersionText()));
    ExpectStateTexts(QStringLiteral("Пожалуйста, выберите Rom..."), QStringLiteral("Указатель: hex"),
                     QStringLiteral("Адрес лого: hex"), QStringLiteral("Адрес палитры: hex"));
    EXPECT_EQ(TextOf("StaticText1"), QStringLiteral("Прозрачный цвет = 1 цвету палитры"));
    Click("BitBtn6");
    ExpectCaptions(Language::English);
    ExpectStateTexts(QStringLiteral("Please select Rom..."), QStringLiteral("Intro pointer: hex"),
                     QStringLiteral("Logo address: hex"), QStringLiteral("Palette address: hex"));
    EXPECT_EQ(TextOf("StaticText1"), QStringLiteral("The transparent color = 1 palette color"));
}

TEST_F(LanguageSwitch, AddressesAreRebuiltAfterTheIntroIsInserted) {
    const auto rom = WriteFile("game.bin", MakeRom(0x80000));
    OpenRom(rom);
    InsertIntro();
    for (int i = 0; i < 6; ++i) Click("Button8");  // transparent colour 7
    Click("BitBtn5");
    ExpectCaptions(Language::Russian);
    ExpectStateTexts(QStringLiteral("game.bin"), QStringLiteral("Указатель: 80000"),
                     QStringLiteral("Адрес лого: 88620"), QStringLiteral("Адрес палитры: 80360"));
    EXPECT_EQ(TextOf("StaticText1"), QStringLiteral("Прозрачный цвет = 7 цвету палитры"));
    Click("BitBtn6");
    ExpectStateTexts(QStringLiteral("game.bin"), QStringLiteral("Intro pointer: 80000"),
                     QStringLiteral("Logo address: 88620"), QStringLiteral("Palette address: 80360"));
    EXPECT_EQ(TextOf("StaticText1"), QStringLiteral("The transparent color = 7 palette color"));
}

TEST_F(LanguageSwitch, OpenRomInRussianSetsRussianPlaceholders) {
    const auto rom = WriteFile("game.bin", MakeRom(0x80000));
    Click("BitBtn5");
    OpenRom(rom);
    ExpectStateTexts(QStringLiteral("game.bin"), QStringLiteral("Указатель: hex"),
                     QStringLiteral("Адрес лого: hex"), QStringLiteral("Адрес палитры: hex"));
    InsertIntro();
    EXPECT_EQ(TextOf("Edit2"), QStringLiteral("Указатель: 80000"));
    // Another ROM: the addresses go back to placeholders, and the switch recognises them;
    // Edit2 keeps showing the pointer of the intro that was inserted.
    const auto other = WriteFile("other.bin", MakeRom(0x40000));
    OpenRom(other);
    Click("BitBtn6");
    ExpectStateTexts(QStringLiteral("other.bin"), QStringLiteral("Intro pointer: 80000"),
                     QStringLiteral("Logo address: hex"), QStringLiteral("Palette address: hex"));
}

TEST_F(LanguageSwitch, MessagesFollowTheLanguageButPictureErrorsStayEnglish) {
    const auto rom = WriteFile("game.bin", MakeRom(0x20000));
    Click("BitBtn5");
    OpenRom(rom);
    Click("BitBtn2");
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList({QStringLiteral("beep"),
                           QStringLiteral(
                               "message: Операция закончена!\r\n\r\nТеперь вставьте указатель на интро!")}));
    Click("BitBtn4");
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList({QStringLiteral("message: Вставка завершена!\r\n\r\nПопробуйте запустить Rom!")}));
    Click("Button2");
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList({QStringLiteral("beep"), QStringLiteral("message:      Палитра сохранена!     ")}));
    Click("Button9");
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList(
                  {QStringLiteral("beep"), QStringLiteral("message:      Параметры интро сохранены!     ")}));
    dialogs.ExpectSave(QStringLiteral("SaveDialog1"), QPathOf("p.kstpal"));
    Click("Button6");
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList(
                  {QStringLiteral("beep"), QStringLiteral("message: Файл палитры p.kstpal экспортирован!")}));
    WriteFile("big.bin", Bytes(40000));
    dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("big.bin"));
    Click("BitBtn7");
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList({QStringLiteral("message: Ошибка! Размер файла > 36352 байт!")}));

    const auto wide = WriteBitmap("wide.bmp", Plain({0, 0, 0}, 320, 240));
    OpenBitmap(wide);
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList({QStringLiteral("message: Размер изображения должен быть 320x224 пикселей!")}));
    const auto notBitmap = WriteFile("bad.bmp", Bytes{'B', 'M', 1, 2});
    OpenBitmap(notBitmap);
    EXPECT_EQ(dialogs.TakeLog(), QStringList({QStringLiteral("message: Load Error!")}));

    Click("BitBtn3");
    const QStringList about = dialogs.TakeLog();
    ASSERT_EQ(about.size(), 1);
    EXPECT_EQ(about[0], QStringLiteral("message: ") + T(TextId::AboutText, Language::Russian));
}

}  // namespace
}  // namespace kestrane::test
