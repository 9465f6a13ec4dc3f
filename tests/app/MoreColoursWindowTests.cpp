// Auto palette's More colours in the window: the choice beside the lines, the picture it
// prepares shown as the console shows it, converted, put in and reopened like any other.
#include <QCheckBox>
#include <QComboBox>
#include <cmath>

#include "TestPictures.h"
#include "GuiFixture.h"
#include "app/PathText.h"
#include "imageio/ImageDecoders.h"
#include "ops/IntroPicture.h"
#include "palette/ColorWord.h"
#include "picture/MoreColours.h"
#include "rom/intro/IntroLayout.h"
#include "rom/intro/LineExtension.h"
#include "rom/intro/MoreColoursPart.h"
#include "picture/PixelMap.h"
#include "rom/intro/Preview.h"

namespace kestrane::test {
namespace {

namespace fs = std::filesystem;
using i18n::Language;
using i18n::TextId;

constexpr size_t RomBytes = 0x80000;


// What Auto palette with More colours makes of a picture, as the command line's
// --auto-palette --shadow --row-palettes makes it.
IntroPicture MoreColoursOf(const Bitmap& source) {
    return PrepareIntroPicture(source, {.autoPalette = true, .lines = 4, .shadow = true, .rowPalettes = true});
}

class MoreColoursWindow : public GuiFixture {
  protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // An intro of version 2.0, whose block holds the more-colours part.
        Bytes newer = MakePayload(static_cast<size_t>(MoreColoursBlockLength));
        newer[IntroVersionOffset] = 2;
        newer[IntroVersionOffset + 1] = 0;
        payload = WriteFile("int.dll", newer);
    }
    void EditIntro(const fs::path& rom) {
        dialogs.ExpectOpen(QStringLiteral("OpenDialog1"), app::FromPath(rom));
        Click("EditIntroButton");
    }
    QComboBox* Lines() const { return Find<QComboBox>("AutoPaletteLines"); }
    QCheckBox* More() const { return Find<QCheckBox>("AutoPaletteMoreColours"); }
    std::array<std::string, 16> CellTexts() const {
        std::array<std::string, 16> texts;
        for (int i = 1; i <= 16; ++i) texts[i - 1] = Cell(i)->text().toStdString();
        return texts;
    }
    // A ROM image with the intro of 2.0 and a picture of more colours in it, made by this
    // window (then a fresh one) through Auto palette, Convert and Own picture.
    fs::path RomWithMoreColours(const IntroPicture& expected) {
        const auto rom = WriteFile("game.bin", MakeRom(RomBytes));
        OpenRom(rom);
        InsertIntro();
        InsertPointer();
        OpenBitmap(WriteBitmap("hues.bmp", test_pictures::HueBands()));
        More()->setChecked(true);
        Click("AutoPaletteButton");
        dialogs.ExpectSave(QStringLiteral("SaveDialog2"), QPathOf("hues.bin"));
        Click("Button4");
        dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("hues.bin"));
        Click("BitBtn7");
        Click("Button2");
        dialogs.TakeLog();
        EXPECT_EQ(RenderInstalledIntro(ReadFile(rom), RomBytes), expected.shown);
        MakeForm();
        return rom;
    }
};

TEST_F(MoreColoursWindow, TheChoiceShowsFourLinesWhileItIsOnAndGivesTheUsersChoiceBack) {
    EXPECT_FALSE(More()->isChecked());
    EXPECT_FALSE(More()->isEnabled());  // with Auto palette, for a loaded picture
    OpenBitmap(WriteBitmap("hues.bmp", test_pictures::HueBands()));
    ASSERT_TRUE(More()->isEnabled());
    Lines()->setCurrentIndex(1);
    More()->setChecked(true);
    EXPECT_EQ(Lines()->currentText(), QStringLiteral("4"));
    EXPECT_FALSE(Lines()->isEnabled());
    // A command that shows the document again keeps both.
    Click("Button8");
    EXPECT_EQ(Lines()->currentText(), QStringLiteral("4"));
    EXPECT_FALSE(Lines()->isEnabled());
    EXPECT_TRUE(More()->isChecked());
    More()->setChecked(false);
    EXPECT_EQ(Lines()->currentText(), QStringLiteral("2"));
    EXPECT_TRUE(Lines()->isEnabled());
    EXPECT_EQ(form->Document().LinesChoice(), 2);
    dialogs.TakeLog();
}

TEST_F(MoreColoursWindow, AutoPaletteShowsConvertsAndInstallsWhatTheConsoleShows) {
    const Bitmap source = test_pictures::HueBands();
    const IntroPicture expected = MoreColoursOf(source);
    ASSERT_TRUE(expected.moreColours.has_value());
    ASSERT_GT(ColoursOnScreen(expected.shown), 61);
    const auto rom = WriteFile("game.bin", MakeRom(RomBytes));
    OpenRom(rom);
    InsertIntro();
    InsertPointer();
    Click("PreviewButton");
    OpenBitmap(WriteBitmap("hues.bmp", source));
    Lines()->setCurrentIndex(0);  // the lines do not count: More colours implies four
    More()->setChecked(true);
    Click("AutoPaletteButton");
    EXPECT_EQ(dialogs.TakeLog(), QStringList());

    // Image1, the cells and the preview show the screen the console shows.
    EXPECT_EQ(form->Image1Picture(), expected.shown);
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(Cell(i)->text().toStdString(), ColorWordToText((*expected.palette)[i - 1])) << i;
    EXPECT_EQ(form->PreviewPicture(), expected.shown);

    // Convert writes the map with its part; Own picture and Save palette put it in.
    dialogs.ExpectSave(QStringLiteral("SaveDialog2"), QPathOf("hues.bin"));
    Click("Button4");
    EXPECT_EQ(ReadFile(PathOf("hues.bin")), expected.pixelMap);
    EXPECT_EQ(expected.pixelMap.size(), static_cast<size_t>(MoreColoursPixelMapSize));
    dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("hues.bin"));
    Click("BitBtn7");
    Click("Button2");
    dialogs.TakeLog();
    const Bytes image = ReadFile(rom);
    EXPECT_EQ(ReadMoreColoursPicture(image, RomBytes), expected.moreColours);
    EXPECT_EQ(RenderInstalledIntro(image, RomBytes), form->Image1Picture());
    EXPECT_EQ(form->PreviewPicture(), expected.shown);
}

TEST_F(MoreColoursWindow, OwnPictureTakesAWholeMapOfMoreColoursAndNoLonger) {
    const auto rom = WriteFile("game.bin", MakeRom(RomBytes));
    OpenRom(rom);
    InsertIntro();
    InsertPointer();
    dialogs.TakeLog();
    const IntroPicture expected = MoreColoursOf(test_pictures::HueBands());
    WriteFile("more.bin", expected.pixelMap);
    dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("more.bin"));
    Click("BitBtn7");
    EXPECT_EQ(dialogs.TakeLog(), QStringList({QStringLiteral("beep"),
                                              QStringLiteral("message: ") + T(TextId::PictureInserted, Language::English)}));
    EXPECT_EQ(ReadMoreColoursPicture(ReadFile(rom), RomBytes)->tileShadow, expected.moreColours->tileShadow);

    // A byte longer, or as long without the part's mark: the size message as for any map
    // longer than the picture area, and nothing written.
    Bytes longer = expected.pixelMap;
    longer.push_back(0);
    Bytes unmarked = expected.pixelMap;
    unmarked[static_cast<size_t>(LinePixelMapSize)] = 'X';
    const Bytes before = ReadFile(rom);
    for (const auto& [name, map] : {std::pair{"longer.bin", longer}, std::pair{"unmarked.bin", unmarked}}) {
        SCOPED_TRACE(name);
        WriteFile(name, map);
        dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf(name));
        Click("BitBtn7");
        EXPECT_EQ(dialogs.TakeLog(),
                  QStringList({QStringLiteral("message: ") + T(TextId::PictureTooBig, Language::English)}));
        EXPECT_EQ(ReadFile(rom), before);
    }
}

// An intro older than 2.0 has no room for the part: the map is refused, saying why, and
// the ROM image stays as it was.
TEST_F(MoreColoursWindow, AnOlderIntroRefusesTheMapAndChangesNothing) {
    payload = WriteFile("old.dll", MakePayload());
    MakeForm();
    const auto rom = WriteFile("game.bin", MakeRom(RomBytes));
    OpenRom(rom);
    InsertIntro();
    InsertPointer();
    dialogs.TakeLog();
    WriteFile("more.bin", MoreColoursOf(test_pictures::HueBands()).pixelMap);
    const Bytes before = ReadFile(rom);
    dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("more.bin"));
    Click("BitBtn7");
    const QStringList log = dialogs.TakeLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("error: "))) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("(version 1.2)"))) << log[0].toStdString();
    EXPECT_EQ(ReadFile(rom), before);
}

TEST_F(MoreColoursWindow, AReopenedIntroOfMoreColoursEditsLikeAnyOther) {
    const IntroPicture expected = MoreColoursOf(test_pictures::HueBands());
    const fs::path rom = RomWithMoreColours(expected);
    EXPECT_FALSE(More()->isChecked());
    EditIntro(rom);
    // The cells hold line 0, and Auto palette would make such a picture again.
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(Cell(i)->text().toStdString(), ColorWordToText((*expected.palette)[i - 1])) << i;
    EXPECT_TRUE(More()->isChecked());
    EXPECT_EQ(Lines()->currentText(), QStringLiteral("4"));

    // A cell changed and saved: line 0 changes, the shadows and the rows stay.
    dialogs.ExpectColor(QColor(255, 0, 0));
    DoubleClickCell(5);
    Click("Button2");
    MoreColoursPicture changed = *expected.moreColours;
    changed.line0[4] = WordsOfCellTexts(CellTexts())[4];
    ASSERT_NE(changed.line0, expected.moreColours->line0);
    EXPECT_EQ(RenderInstalledIntro(ReadFile(rom), RomBytes), DrawMoreColoursScreen(changed));
    // Speed and auto-rewind, saved, keep the picture too.
    Click("Button11");
    Find<QCheckBox>("CheckBox8")->setChecked(true);
    Click("Button9");
    const Bytes image = ReadFile(rom);
    EXPECT_EQ(image[RomBytes + SpeedOffset], 0x20);
    EXPECT_EQ(image[RomBytes + RewindOffset], 0xF1);
    const std::optional<MoreColoursPicture> kept = ReadMoreColoursPicture(image, RomBytes);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->line0, changed.line0);
    EXPECT_EQ(kept->tileShadow, changed.tileShadow);
    EXPECT_EQ(kept->rowChanges, changed.rowChanges);
    EXPECT_EQ(DrawMoreColoursScreen(*kept), DrawMoreColoursScreen(changed));
    Click("PreviewButton");
    EXPECT_EQ(form->PreviewPicture(), DrawMoreColoursScreen(changed));
    form->PreviewWindow()->close();

    // A new picture of one line: the part goes, and reopened the choice follows it.
    WriteFile("map.bin", Bytes(static_cast<size_t>(PixelMapSize), 0x12));
    dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("map.bin"));
    Click("BitBtn7");
    EXPECT_FALSE(ReadMoreColoursPicture(ReadFile(rom), RomBytes));
    EditIntro(rom);
    EXPECT_FALSE(More()->isChecked());
    EXPECT_EQ(Lines()->currentText(), QStringLiteral("1"));
    dialogs.TakeLog();
}

// Save bmp under a PNG name: such a picture has no indexed form, so its screen goes in true colour.
TEST_F(MoreColoursWindow, SaveBmpWritesTheScreenOfSuchAPicture) {
    const IntroPicture expected = MoreColoursOf(test_pictures::HueBands());
    OpenBitmap(WriteBitmap("hues.bmp", test_pictures::HueBands()));
    More()->setChecked(true);
    Click("AutoPaletteButton");
    for (const char* name : {"hues.png", "hues-saved.bmp"}) {
        SCOPED_TRACE(name);
        dialogs.ExpectSave(QStringLiteral("SaveDialog3"), QPathOf(name));
        Click("BitBtn9");
        EXPECT_EQ(FilePictureLoader().Load(PathOf(name)), expected.shown);
    }
    dialogs.TakeLog();
}

}  // namespace
}  // namespace kestrane::test
