// Pictures made ready for the intro: the fixed table and the auto palette, on bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestErrors.h"
#include "TestPictures.h"
#include "ops/IntroPicture.h"
#include "picture/PictureReasons.h"
#include "rom/intro/LineExtension.h"
#include "rom/intro/MoreColoursPart.h"
#include "picture/PixelMap.h"
#include "util/Error.h"

namespace kestrane {
namespace {

using test_pictures::Rainbow;

TEST(PrepareIntroPicture, RefusesAnyOtherSizeThan320x224) {
    for (const auto& [width, height] : {std::pair{319, 224}, std::pair{320, 225}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        for (const bool autoPalette : {false, true}) {
            try {
                PrepareIntroPicture(Rainbow(width, height), {.autoPalette = autoPalette});
                ADD_FAILURE() << "no error";
            } catch (const Error& error) {
                EXPECT_EQ(error.kind(), ErrorKind::WrongInput);
                EXPECT_EQ(error.reason(), PictureReason::PictureSizeWrong);
                EXPECT_EQ(error.facts().number1, width);
                EXPECT_EQ(error.facts().number2, height);
                EXPECT_TRUE(error.facts().file.empty());
            }
        }
    }
}

TEST(PrepareIntroPicture, TheFixedTableGivesTilesAloneAndNoPalette) {
    const Bitmap picture = Rainbow();
    const IntroPicture plain = PrepareIntroPicture(picture, {});
    EXPECT_EQ(plain.pixelMap.size(), static_cast<size_t>(PixelMapSize));
    EXPECT_FALSE(plain.palette);
    EXPECT_TRUE(plain.usedLines.empty());
    EXPECT_EQ(plain.pixelMap, PictureToPixelMap(plain.bitmap, false));
    // Inverted keeps the colour numbers as they are: another map of the same picture.
    const IntroPicture inverted = PrepareIntroPicture(picture, {.invert = true});
    EXPECT_EQ(inverted.pixelMap, PictureToPixelMap(plain.bitmap, true));
    EXPECT_NE(inverted.pixelMap, plain.pixelMap);
}

TEST(PrepareIntroPicture, TheAutoPaletteGivesItsLinesAndTheLinesItsTilesUse) {
    for (int lines = 1; lines <= PaletteLineCount; ++lines) {
        SCOPED_TRACE(std::to_string(lines) + " lines");
        const IntroPicture prepared = PrepareIntroPicture(Rainbow(), {.autoPalette = true, .lines = lines});
        ASSERT_TRUE(prepared.palette);
        if (lines == 1) {
            EXPECT_EQ(prepared.pixelMap.size(), static_cast<size_t>(PixelMapSize));
            EXPECT_TRUE(prepared.usedLines.empty());
            continue;
        }
        ASSERT_EQ(prepared.pixelMap.size(), static_cast<size_t>(LinePixelMapSize));
        const std::optional<PaletteLines> carried = LinesOfPixelMap(prepared.pixelMap);
        ASSERT_TRUE(carried);
        // Every line a tile uses, and only those, comes back, as the map carries it.
        ASSERT_EQ(prepared.usedLines.size(), static_cast<size_t>(LinesInUse(*carried) - 1));
        EXPECT_GE(prepared.usedLines.size(), 1u);
        for (size_t line = 0; line < prepared.usedLines.size(); ++line)
            EXPECT_EQ(prepared.usedLines[line], carried->extra[line]) << "line " << line + 1;
    }
}

TEST(PrepareIntroPicture, LinesNoTileUsesAreNotThePictures) {
    // Two colours: line 0 shows them all, and the lines asked for beyond it stay unused.
    Bitmap twoColours(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) twoColours.SetPixel(x, y, x < 160 ? Rgb{} : Rgb{255, 0, 0});
    const IntroPicture prepared = PrepareIntroPicture(twoColours, {.autoPalette = true, .lines = 4});
    EXPECT_TRUE(prepared.usedLines.empty());
    const std::optional<PaletteLines> carried = LinesOfPixelMap(prepared.pixelMap);
    if (carried) {
        EXPECT_EQ(LinesInUse(*carried), 1);
    }
}

TEST(PrepareIntroPicture, GreyscaleTurnsTheAutoPaletteGrey) {
    const IntroPicture prepared =
        PrepareIntroPicture(Rainbow(), {.options = {.greyscale = true}, .autoPalette = true});
    ASSERT_TRUE(prepared.palette);
    for (const uint16_t word : *prepared.palette) {
        const int red = word & 0x0E, green = (word >> 4) & 0x0E, blue = (word >> 8) & 0x0E;
        EXPECT_TRUE(red == green && green == blue) << std::hex << word;
    }
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {


TEST(PrepareIntroPicture, MoreColoursGiveTheMapWithThePartAndTheScreenAsShown) {
    const Bitmap source = test_pictures::HueBands();
    const IntroPicture picture =
        PrepareIntroPicture(source, {.autoPalette = true, .lines = 4, .shadow = true, .rowPalettes = true});
    ASSERT_TRUE(picture.moreColours.has_value());
    EXPECT_EQ(picture.pixelMap, MoreColoursPixelMap(*picture.moreColours));
    EXPECT_EQ(picture.pixelMap.size(), 36992u);
    EXPECT_EQ(picture.shown, DrawMoreColoursScreen(*picture.moreColours));
    EXPECT_EQ(picture.palette, picture.moreColours->line0);
    EXPECT_EQ(picture.lines.Width(), 0);  // no indexed form
    EXPECT_GT(ColoursOnScreen(picture.shown), 61);
}

TEST(PrepareIntroPicture, MoreColoursThatFallBackAreTheFourLinePicture) {
    // The four fixed lines the planner falls back to make the map that four lines make
    // today, byte for byte.
    const Bitmap source = test_pictures::HueBands();
    PictureChoices choices{.autoPalette = true, .lines = 4, .shadow = true};
    const IntroPicture four = PrepareIntroPicture(source, {.autoPalette = true, .lines = 4});
    MoreColoursPicture fallback = PrepareMoreColours(source, {});
    EXPECT_EQ(MoreColoursPixelMap(fallback), four.pixelMap);
    // A picture that fits the console as drawn is taken as drawn.
    const IntroPicture drawn = PrepareIntroPicture(four.shown, choices);
    EXPECT_TRUE(drawn.asDrawn);
    EXPECT_FALSE(drawn.moreColours.has_value());
    EXPECT_EQ(drawn.pixelMap, PrepareIntroPicture(four.shown, {.autoPalette = true, .lines = 4}).pixelMap);
}

TEST(PrepareIntroPicture, MoreColoursNeedTheAutoPaletteAndNotExact) {
    using fixtures::KindOf;
    const Bitmap source = test_pictures::HueBands();
    EXPECT_EQ(KindOf([&] { PrepareIntroPicture(source, {.shadow = true}); }), ErrorKind::Assertion);
    EXPECT_EQ(KindOf([&] { PrepareIntroPicture(source, {.autoPalette = true, .exact = true, .rowPalettes = true}); }),
              ErrorKind::Assertion);
}

}  // namespace
}  // namespace kestrane
