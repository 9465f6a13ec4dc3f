// A picture already drawn for the console in the window: Auto palette takes it as drawn
// and says so, Preview shows it before it is put in, and Save bmp writes it as an indexed PNG.
#include <QComboBox>

#include "GuiFixture.h"
#include "app/PathText.h"
#include "imageio/ImageDecoders.h"
#include "rom/intro/LineExtension.h"
#include "picture/ExactPicture.h"
#include "picture/Picture.h"

namespace kestrane::test {
namespace {

// Two lines: the left tiles black and 15 colours, the right ones black and 15 others.
Bitmap DrawnPicture() {
    Bitmap picture(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const int n = (y % 8 * 8 + x % 8) % 16;
            const int k = (x < 160 ? 1 : 40) + n;
            picture.SetPixel(x, y, n == 0 ? Rgb{} : Rgb{ConsoleLevels[k % 8], ConsoleLevels[k / 8 % 8], ConsoleLevels[k / 64]});
        }
    }
    return picture;
}

// Four lines, one in each quarter of the screen: black and 15 colours of its own.
Bitmap FourLinePicture() {
    Bitmap picture(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const int n = (y % 8 * 8 + x % 8) % 16;
            const int k = x / 80 * 40 + 1 + n;
            picture.SetPixel(
                x, y,
                n == 0 ? Rgb{} : Rgb{ConsoleLevels[k % 8], ConsoleLevels[k / 8 % 8], ConsoleLevels[k / 64]});
        }
    }
    return picture;
}

// Four quarters of gradients in their own hues, between the console's levels.
Bitmap FourHues() {
    Bitmap picture(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const auto v = static_cast<uint8_t>(30 + (x % 80) * 2 + y / 4);
            const Rgb colors[4] = {{v, 10, 20}, {15, v, 25}, {20, 30, v}, {v, v, 5}};
            picture.SetPixel(x, y, colors[x / 80]);
        }
    }
    return picture;
}

class ExactPicture : public GuiFixture {
  protected:
    void OpenRomWithIntro() {
        OpenRom(WriteFile("game.bin", MakeRom(0x80000)));
        InsertIntro();
        InsertPointer();
        dialogs.TakeLog();
    }
};

TEST_F(ExactPicture, AutoPaletteTakesAPictureThatFitsAsDrawnAndSaysSoInBothLanguages) {
    const struct {
        bool russian;
        const char* message;
    } cases[] = {
        {false,
         "message: This picture already fits the console, so it is taken exactly as drawn: its colours, its "
         "tiles' palette lines (2 in all) and its pixels, with no reduction."},
        {true,
         "message: Эта картинка уже подходит приставке, поэтому она взята точно как нарисована: её цвета, "
         "строки палитры её плиток (всего 2) и пиксели, без сокращения цветов."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.russian ? "Russian" : "English");
        MakeForm();
        if (c.russian) Click("BitBtn5");
        OpenBitmap(WriteBitmap("drawn.bmp", DrawnPicture()));
        Find<QComboBox>("AutoPaletteLines")->setCurrentIndex(0);  // the picture's own lines count
        Click("AutoPaletteButton");
        EXPECT_EQ(dialogs.TakeLog(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(form->Image1Picture(), DrawnPicture());
        const ExactFit fit = FitAsDrawn(DrawnPicture());
        ASSERT_TRUE(fit.picture);
        for (int i = 1; i <= 16; ++i)
            EXPECT_EQ(Cell(i)->text().toStdString(), ColorWordToText(fit.picture->words[i - 1])) << i;
    }
}

// A picture taken as drawn keeps its lines whatever the choice, and the choice then shows
// them: the next Auto palette takes that many, unless the user picks another number.
TEST_F(ExactPicture, TheLinesChoiceShowsTheLinesOfAPictureTakenAsDrawn) {
    auto* choice = Find<QComboBox>("AutoPaletteLines");
    auto reduced = [](int lines) {
        PictureChoices choices;
        choices.autoPalette = true;
        choices.lines = lines;
        return PrepareIntroPicture(FourHues(), choices).shown;
    };
    ASSERT_NE(reduced(4), reduced(1));
    OpenBitmap(WriteBitmap("drawn.bmp", FourLinePicture()));
    choice->setCurrentIndex(0);
    Click("AutoPaletteButton");
    const QStringList log = dialogs.TakeLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("(4 in all)"))) << log[0].toStdString();
    EXPECT_EQ(form->Image1Picture(), FourLinePicture());
    EXPECT_EQ(choice->currentText(), QStringLiteral("4"));

    OpenBitmap(WriteBitmap("hues.bmp", FourHues()));
    Click("AutoPaletteButton");
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
    EXPECT_EQ(form->Image1Picture(), reduced(4));
    choice->setCurrentIndex(0);
    Click("AutoPaletteButton");
    EXPECT_EQ(form->Image1Picture(), reduced(1));
    EXPECT_EQ(choice->currentText(), QStringLiteral("1"));
}

TEST_F(ExactPicture, APictureThatDoesNotFitIsReducedWithoutAWord) {
    OpenBitmap(WriteBitmap("plain.bmp", Plain({100, 100, 100})));
    Click("AutoPaletteButton");
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
}

TEST_F(ExactPicture, PreviewShowsThePreparedPictureBeforeItIsPutIn) {
    OpenRomWithIntro();
    Click("PreviewButton");
    const Bitmap installed = form->PreviewPicture();
    OpenBitmap(WriteBitmap("drawn.bmp", DrawnPicture()));
    Click("AutoPaletteButton");
    dialogs.TakeLog();
    ASSERT_NE(installed, DrawnPicture());
    EXPECT_EQ(form->PreviewPicture(), DrawnPicture());
    // Converted and put in, the intro shows the same.
    dialogs.ExpectSave(QStringLiteral("SaveDialog2"), QPathOf("drawn.bin"));
    Click("Button4");
    dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("drawn.bin"));
    Click("BitBtn7");
    Click("Button2");
    dialogs.TakeLog();
    EXPECT_EQ(form->PreviewPicture(), DrawnPicture());
}

TEST_F(ExactPicture, SaveBmpWritesTheLinesAsAnIndexedPngForAPngName) {
    OpenBitmap(WriteBitmap("drawn.bmp", DrawnPicture()));
    Click("AutoPaletteButton");
    dialogs.ExpectSave(QStringLiteral("SaveDialog3"), QPathOf("drawn.PNG"));
    Click("BitBtn9");
    EXPECT_EQ(dialogs.filters["SaveDialog3"], QStringLiteral("Bmp file|*.bmp|All files|*.*"));
    const Bitmap png = FilePictureLoader().Load(PathOf("drawn.PNG"));
    const ExactFit fit = FitAsDrawn(DrawnPicture());
    ASSERT_TRUE(fit.picture);
    EXPECT_EQ(png.FilePalette(), LinesPicture(*fit.picture).ColorTable());
    EXPECT_EQ(png.FilePalette().size(), 32u);
    EXPECT_EQ(png, DrawnPicture());
    // Any other name keeps the bitmap file.
    dialogs.ExpectSave(QStringLiteral("SaveDialog3"), QPathOf("drawn-saved.bmp"));
    Click("BitBtn9");
    EXPECT_EQ(ReadFile(PathOf("drawn-saved.bmp")), EncodeSavedPicture(DrawnPicture()));
    dialogs.TakeLog();
}

}  // namespace
}  // namespace kestrane::test
