// The three state tracks of the window, walked through their handlers, with the usable
// controls checked after every step.
#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <set>

#include "GuiFixture.h"
#include "app/PathText.h"
#include "app/WindowLayout.h"
#include "picture/Picture.h"
#include "util/AppPaths.h"

namespace kestrane::test {
namespace {

// The window's states as its controls show them, step by step.
using StateTrack = GuiFixture;

using app::PictureTrack;
using app::RomTrack;

const Names RomOpenExtra = {"BitBtn2"};
Names IntroExtra() {
    return Plus({"BitBtn4", "Button1", "Button2", "Button5", "Button6", "Button9"}, Cells());
}
Names PointerExtra() {
    return Plus({"BitBtn7", "Button1", "Button2", "Button5", "Button6", "Button9"}, Cells());
}
const Names LoadedExtra = {"Button4", "BitBtn8", "BitBtn9"};
const Names ConvertedExtra = {"BitBtn9"};
const Names FailedExtra = {"BitBtn8"};

TEST_F(StateTrack, StartShowsTheStartingState) {
    EXPECT_EQ(Enabled(), Plus(AlwaysEnabled(), {"BitBtn5"}));
    EXPECT_EQ(form->Tracks().Rom(), RomTrack::NoRom);
    EXPECT_EQ(form->Tracks().Picture(), PictureTrack::NoPicture);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kestrane version ") + QString::fromUtf8(VersionText()));
    EXPECT_EQ(TextOf("StaticText1"), QStringLiteral("The transparent color = 1 palette color"));
    EXPECT_EQ(TextOf("Edit1"), QStringLiteral("Please select Rom..."));
    EXPECT_EQ(TextOf("Edit3"), QStringLiteral("1"));
    EXPECT_EQ(TextOf("Edit4"), QStringLiteral("16"));
    EXPECT_TRUE(Find<QCheckBox>("CheckBox6")->isChecked());
    // Each disabled cell shows its starting colour, and no two cells look alike.
    std::set<ColorValue> shown;
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        const ColorValue color = app::StartingCellColors[i];
        EXPECT_EQ(Cell(i)->CellColor(), color);
        EXPECT_EQ(Cell(i)->text(), QString());
        EXPECT_EQ(Cell(i)->palette().color(QPalette::Disabled, QPalette::Base),
                  QColor(RedOf(color), GreenOf(color), BlueOf(color)));
        shown.insert(color);
    }
    EXPECT_EQ(shown.size(), 16u);
    // The preview is an even light grey of 320 x 224; the second image is hidden.
    const QImage preview = Find<QLabel>("Image1")->pixmap().toImage();
    ASSERT_EQ(preview.size(), QSize(320, 224));
    for (int y = 0; y < 224; y += 7) {
        for (int x = 0; x < 320; x += 9) ASSERT_EQ(preview.pixel(x, y), preview.pixel(0, 0));
    }
    EXPECT_GT(qGray(preview.pixel(0, 0)), 180);
    EXPECT_FALSE(Find<QLabel>("Image2")->isVisible());
    EXPECT_FALSE(Find<QLabel>("Image2")->isVisibleTo(form.get()));
    // A disabled cell takes neither double-clicks nor mouse movements (the fake would
    // fail on a colour prompt it did not expect).
    DoubleClickCell(3);
    MoveOverCell(3);
    EXPECT_EQ(Cell(3)->text(), QString());
    EXPECT_EQ(Cell(3)->toolTip(), QString());
}

TEST_F(StateTrack, OpenBitmapTakesOtherPictureFormatsThroughTheSamePipeline) {
    QImage png(320, 224, QImage::Format_RGB32);
    png.fill(QColor(0, 0, 255));
    const auto path = PathOf("title.png");
    ASSERT_TRUE(png.save(app::FromPath(path), "PNG"));
    OpenBitmap(path);
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
    EXPECT_EQ(form->Tracks().Picture(), PictureTrack::PictureLoaded);
    EXPECT_EQ(form->Image1Picture().GetPixel(10, 10), (Rgb{0, 0, 255}));
    EXPECT_EQ(ReadFile(WorkingCopyPath(path)).size(), 35958u);
}

TEST_F(StateTrack, RomTrackWalk) {
    const auto rom = WriteFile("game.bin", MakeRom(0x80000));
    struct Step {
        const char* what;
        std::function<void()> run;
        RomTrack state;
        Names extra;
    };
    const std::vector<Step> steps = {
        {"open", [&] { OpenRom(rom); }, RomTrack::RomOpen, RomOpenExtra},
        {"cancelled open keeps RomOpen",
         [&] {
             dialogs.ExpectOpen(QStringLiteral("OpenDialog1"), std::nullopt);
             Click("BitBtn1");
         },
         RomTrack::RomOpen, RomOpenExtra},
        {"insert", [&] { InsertIntro(); }, RomTrack::IntroInserted, IntroExtra()},
        {"reload keeps the state", [&] { Click("Button1"); }, RomTrack::IntroInserted, IntroExtra()},
        {"pointer", [&] { InsertPointer(); }, RomTrack::PointerSet, PointerExtra()},
        {"cancelled open keeps PointerSet",
         [&] {
             dialogs.ExpectOpen(QStringLiteral("OpenDialog1"), std::nullopt);
             Click("BitBtn1");
         },
         RomTrack::PointerSet, PointerExtra()},
        {"open again", [&] { OpenRom(rom); }, RomTrack::RomOpen, RomOpenExtra},
        {"insert again, a second intro after Yes",
         [&] {
             dialogs.ExpectQuestion(true);
             Click("BitBtn2");
             EXPECT_EQ(dialogs.log.size(), 3);  // the question, the beep and the message
         },
         RomTrack::IntroInserted, IntroExtra()},
        {"open from IntroInserted", [&] { OpenRom(rom); }, RomTrack::RomOpen, RomOpenExtra},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(Enabled(), Plus(Plus(AlwaysEnabled(), {"BitBtn5"}), step.extra));
        EXPECT_EQ(form->Tracks().Rom(), step.state);
        EXPECT_EQ(dialogs.TakeLog().filter(QStringLiteral("error")), QStringList());
    }
    // Back in RomOpen the cells spell the placeholder and the addresses are placeholders.
    QString row;
    for (int i = 1; i <= 16; ++i) row += Cell(i)->text().trimmed();
    EXPECT_EQ(row, QStringLiteral("GENESISPALETTE!"));
    EXPECT_EQ(Cell(8)->text(), QString());
    EXPECT_EQ(Cell(1)->text(), QStringLiteral("  G"));
    EXPECT_EQ(TextOf("StaticText2"), QStringLiteral("Palette address: hex"));
    EXPECT_EQ(TextOf("StaticText3"), QStringLiteral("Logo address: hex"));
    EXPECT_EQ(TextOf("Edit2"), QStringLiteral("Intro pointer: 891E0"));  // keeps the second insertion's
}

TEST_F(StateTrack, PictureTrackWalk) {
    const auto red = WriteBitmap("red.bmp", Plain({255, 0, 0}));
    const auto wide = WriteBitmap("wide.bmp", Plain({255, 0, 0}, 321, 224));
    const auto notBitmap = WriteFile("notes.bmp", Bytes{'h', 'e', 'l', 'l', 'o'});
    struct Step {
        const char* what;
        std::function<void()> run;
        PictureTrack state;
        Names extra;
        QStringList log;
    };
    const std::vector<Step> steps = {
        {"open", [&] { OpenBitmap(red); }, PictureTrack::PictureLoaded, LoadedExtra, {}},
        {"reload keeps the state", [&] { Click("BitBtn8"); }, PictureTrack::PictureLoaded, LoadedExtra, {}},
        {"convert",
         [&] {
             dialogs.ExpectSave(QStringLiteral("SaveDialog2"), QPathOf("red.bin"));
             Click("Button4");
         },
         PictureTrack::PictureConverted,
         ConvertedExtra,
         {QStringLiteral("message: Pixel Map red.bin saved!")}},
        {"cancelled open",
         [&] {
             dialogs.ExpectOpen(QStringLiteral("OpenDialog4"), std::nullopt);
             Click("Button3");
         },
         PictureTrack::NoPicture,
         {},
         {}},
        {"wrong size",
         [&] { OpenBitmap(wide); },
         PictureTrack::NoPicture,
         {},
         {QStringLiteral("message: The image size should be 320x224 pixels!")}},
        // A picture that does not load leaves only Reload bmp, to try it again.
        {"not a bitmap",
         [&] { OpenBitmap(notBitmap); },
         PictureTrack::PictureFailed,
         FailedExtra,
         {QStringLiteral("message: Load Error!")}},
        {"reload while it still does not load keeps the state",
         [&] { Click("BitBtn8"); },
         PictureTrack::PictureFailed,
         FailedExtra,
         {QStringLiteral("message: Load Error!")}},
        {"reload once it is a picture of another size keeps the state",
         [&] {
             WriteBitmap("notes.bmp", Plain({0, 255, 0}, 320, 200));
             Click("BitBtn8");
         },
         PictureTrack::PictureFailed,
         FailedExtra,
         {QStringLiteral("message: The image size should be 320x224 pixels!")}},
        {"reload once it loads",
         [&] {
             WriteBitmap("notes.bmp", Plain({0, 255, 0}));
             Click("BitBtn8");
         },
         PictureTrack::PictureLoaded,
         LoadedExtra,
         {}},
        {"cancelled open after a failed one",
         [&] {
             WriteFile("notes.bmp", Bytes{'h', 'i'});
             OpenBitmap(notBitmap);
             dialogs.TakeLog();
             dialogs.ExpectOpen(QStringLiteral("OpenDialog4"), std::nullopt);
             Click("Button3");
         },
         PictureTrack::NoPicture,
         {},
         {}},
        {"wrong size after a failed one",
         [&] {
             OpenBitmap(notBitmap);
             dialogs.TakeLog();
             OpenBitmap(wide);
         },
         PictureTrack::NoPicture,
         {},
         {QStringLiteral("message: The image size should be 320x224 pixels!")}},
        {"open after a failed one",
         [&] {
             OpenBitmap(notBitmap);
             dialogs.TakeLog();
             OpenBitmap(red);
         },
         PictureTrack::PictureLoaded,
         LoadedExtra,
         {}},
        {"cancelled convert",
         [&] {
             dialogs.ExpectSave(QStringLiteral("SaveDialog2"), std::nullopt);
             Click("Button4");
         },
         PictureTrack::PictureConverted,
         ConvertedExtra,
         {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(Enabled(), Plus(Plus(AlwaysEnabled(), {"BitBtn5"}), step.extra));
        EXPECT_EQ(form->Tracks().Picture(), step.state);
        EXPECT_EQ(dialogs.TakeLog(), step.log);
    }
}

TEST_F(StateTrack, LanguageTrackFlipsTheFlags) {
    for (int round = 0; round < 2; ++round) {
        Click("BitBtn5");
        EXPECT_EQ(Enabled(), Plus(AlwaysEnabled(), {"BitBtn6"}));
        EXPECT_EQ(form->Document().RussianUi(), 1);
        Click("BitBtn6");
        EXPECT_EQ(Enabled(), Plus(AlwaysEnabled(), {"BitBtn5"}));
        EXPECT_EQ(form->Document().RussianUi(), 0);
    }
}

TEST_F(StateTrack, ArrowsStepTheirNumbersWithinBounds) {
    Click("Button7");
    EXPECT_EQ(TextOf("Edit3"), QStringLiteral("1"));
    for (int i = 0; i < 4; ++i) Click("Button8");
    EXPECT_EQ(TextOf("Edit3"), QStringLiteral("5"));
    EXPECT_EQ(TextOf("StaticText1"), QStringLiteral("The transparent color = 5 palette color"));
    for (int i = 0; i < 20; ++i) Click("Button8");
    EXPECT_EQ(TextOf("Edit3"), QStringLiteral("16"));

    Click("Button10");
    EXPECT_EQ(TextOf("Edit4"), QStringLiteral("0"));
    Click("Button10");
    EXPECT_EQ(TextOf("Edit4"), QStringLiteral("0"));
    for (int i = 0; i < 16; ++i) Click("Button11");
    EXPECT_EQ(TextOf("Edit4"), QStringLiteral("256"));
    Click("Button11");
    EXPECT_EQ(TextOf("Edit4"), QStringLiteral("256"));
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
}

TEST_F(StateTrack, ClosingDeletesOnlyTheLastWorkingCopy) {
    // Without a picture nothing is deleted, not even a file that looks like a working copy.
    const auto lookalike = WriteFile("x.bmp_\xD1\x81opy", Bytes{1});
    form->close();
    EXPECT_TRUE(std::filesystem::exists(lookalike));

    MakeForm();
    const auto first = WriteBitmap("first.bmp", Plain({0, 0, 255}));
    const auto second = WriteBitmap("second.bmp", Plain({0, 255, 0}));
    OpenBitmap(first);
    const auto firstCopy = WorkingCopyPath(first);
    ASSERT_TRUE(std::filesystem::exists(firstCopy));
    OpenBitmap(second);  // opening another picture deletes the first one's copy
    EXPECT_FALSE(std::filesystem::exists(firstCopy));
    const auto secondCopy = WorkingCopyPath(second);
    ASSERT_TRUE(std::filesystem::exists(secondCopy));
    form->close();
    EXPECT_FALSE(std::filesystem::exists(secondCopy));
    form->close();  // already gone: still silent
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
}

}  // namespace
}  // namespace kestrane::test
