// Several palette lines: the choice of the lines and each tile's line, and the mapping of
// every tile within its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TestErrors.h"
#include "TestPictures.h"
#include "picture/AutoPalette.h"
#include "picture/ColorSpace.h"
#include "picture/Picture.h"
#include "util/Error.h"

namespace kestrane {
namespace {

Rgb ConsoleRgb(int r, int g, int b) {
    return {ConsoleLevels[r], ConsoleLevels[g], ConsoleLevels[b]};
}

// Four families of 15 console colours (reds, greens, blues, yellows) and black: 61 colours.
// Every tile holds black and all 15 colours of one family, the family changing in blocks,
// so the picture needs four lines and is shown exactly by them.
std::vector<std::vector<Rgb>> Families() {
    std::vector<std::vector<Rgb>> families(4);
    for (int u = 0; u < 5; ++u) {
        for (int v = 0; v < 3; ++v) {
            families[0].push_back(ConsoleRgb(7, u, v));
            families[1].push_back(ConsoleRgb(u, 7, v));
            families[2].push_back(ConsoleRgb(u, v, 7));
            families[3].push_back(ConsoleRgb(u + 2, u + 2, v));
        }
    }
    return families;
}

Bitmap FamilyTiles() {
    const auto families = Families();
    Bitmap bitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const int family = (x / 48 + y / 40 * 3) % 4;
            const int k = (x % 8) + 8 * (y % 8);  // 0..63 within the tile
            bitmap.SetPixel(x, y, k % 4 == 0 ? Rgb{0, 0, 0} : families[family][(k * 5) % 15]);
        }
    }
    return bitmap;
}

using fixtures::KindOf;
using test_pictures::GreyRamp;
using test_pictures::MeanDifference;

// Many hues, as a plasma or a colourful logo has, none of them darker than a fifth.
Bitmap Rainbow() {
    return test_pictures::Rainbow(PictureWidth, PictureHeight, 0.8);
}

TEST(PaletteLines, OneLineIsTheOnePaletteWithEveryTileOnIt) {
    const Bitmap source = Rainbow();
    const PaletteLineChoice choice = ChooseConsolePaletteLines(source, 1);
    ASSERT_EQ(choice.lines.size(), 1u);
    EXPECT_EQ(choice.lines[0], ChooseConsolePalette(source));
    EXPECT_EQ(choice.tileLine, std::vector<uint8_t>(1120, 0));
    const AutoPalettePicture prepared = PrepareAutoPalette(source, {DitherMode::FloydSteinberg, 60}, 1);
    EXPECT_TRUE(prepared.extraLines.empty());
    EXPECT_TRUE(prepared.tileLine.empty());
}

TEST(PaletteLines, FourLinesShowSixtyOneColoursInFourFamiliesExactly) {
    const Bitmap source = FamilyTiles();
    const AutoPalettePicture prepared = PrepareAutoPalette(source, {}, 4);
    ASSERT_EQ(prepared.extraLines.size(), 3u);
    EXPECT_EQ(prepared.words[0], 0x0000) << "black, in every tile, is the shared entry 0";
    for (const PaletteLine& line : prepared.extraLines) EXPECT_EQ(line[0], 0x0000);
    EXPECT_TRUE(RenderAsConsoleShows(prepared) == source);
    EXPECT_EQ(MeanDifference(source, RenderAsConsoleShows(prepared)), 0.0);
}

TEST(PaletteLines, ManyHuesNeedFarLessErrorAndNoPictureGetsWorse) {
    struct Case {
        const char* name;
        Bitmap source;
        double atMost;  // of the one-line error
    };
    const Case cases[] = {
        {"rainbow", Rainbow(), 0.6},
        {"family tiles", FamilyTiles(), 0.6},
        {"grey ramp", GreyRamp(), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double one =
            MeanDifference(c.source, RenderAsConsoleShows(PrepareAutoPalette(c.source, {}, 1)));
        for (int lines = 2; lines <= 4; ++lines) {
            const double several =
                MeanDifference(c.source, RenderAsConsoleShows(PrepareAutoPalette(c.source, {}, lines)));
            EXPECT_LE(several, one * 1.0001) << lines << " lines";
            if (lines == 4) {
                EXPECT_LE(several, one * c.atMost) << one << " with one line";
            }
        }
    }
}

TEST(PaletteLines, SharedEntryZeroLineZeroMostUsedAndTheSameEveryTime) {
    const Bitmap source = Rainbow();
    const PaletteLineChoice first = ChooseConsolePaletteLines(source, 4);
    const PaletteLineChoice second = ChooseConsolePaletteLines(source, 4);
    EXPECT_EQ(first.lines, second.lines);
    EXPECT_EQ(first.tileLine, second.tileLine);
    ASSERT_EQ(first.lines.size(), 4u);
    ASSERT_EQ(first.tileLine.size(), 1120u);
    std::vector<int> count(4, 0);
    for (uint8_t line : first.tileLine) ++count[line];
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(count[k], 0);
        if (k > 0) {
            EXPECT_LE(count[k], count[0]);
        }
        EXPECT_EQ(first.lines[k][0], first.lines[0][0]);
        for (int i = 2; i < 16; ++i) {
            EXPECT_LE(CieLabOf(ConsoleColorOfWord(first.lines[k][i - 1])).L,
                      CieLabOf(ConsoleColorOfWord(first.lines[k][i])).L + 1e-3);
        }
    }
}

TEST(PaletteLines, APictureOneLineShowsExactlyKeepsOneLine) {
    // Six console colours: one line shows it exactly, more cannot do better.
    Bitmap source(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    const Rgb colors[] = {ConsoleRgb(7, 0, 0), ConsoleRgb(0, 7, 0), ConsoleRgb(0, 0, 7),
                          ConsoleRgb(3, 3, 3), ConsoleRgb(7, 7, 7), ConsoleRgb(1, 2, 3)};
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) source.SetPixel(x, y, colors[(x / 7 + y / 5) % 6]);
    const AutoPalettePicture prepared = PrepareAutoPalette(source, {}, 4);
    EXPECT_EQ(prepared.words, ChooseConsolePalette(source));
    EXPECT_EQ(prepared.tileLine, std::vector<uint8_t>(1120, 0));
    for (const PaletteLine& line : prepared.extraLines) EXPECT_EQ(line, PaletteLine{});
    EXPECT_TRUE(RenderAsConsoleShows(prepared) == source);
}

TEST(PaletteLines, LineCountsOutsideOneToFourAreRefused) {
    const Bitmap source = GreyRamp();
    for (int lines : {0, 5, -1}) {
        SCOPED_TRACE(lines);
        EXPECT_EQ(KindOf([&] { ChooseConsolePaletteLines(source, lines); }), ErrorKind::Assertion);
        EXPECT_EQ(KindOf([&] { PrepareAutoPalette(source, {}, lines); }), ErrorKind::Assertion);
    }
    EXPECT_EQ(KindOf([&] { ChooseConsolePaletteLines(Bitmap(0, 0, PixelFormat::Bpp24), 4); }),
              ErrorKind::WrongInput);
}

TEST(PaletteLines, LinesChosenForDitheringKeepAnExactFitAndTheSameResult) {
    // Counting mixes must not cost a picture its exact lines, nor the choice its determinism.
    const Bitmap source = FamilyTiles();
    for (DitherMode mode : {DitherMode::FloydSteinberg, DitherMode::Bayer, DitherMode::Pattern}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const DitherOptions dither{mode, 100};
        const AutoPalettePicture prepared = PrepareAutoPalette(source, dither, 4);
        EXPECT_TRUE(RenderAsConsoleShows(prepared) == source);
        const PaletteLineChoice first = ChooseConsolePaletteLines(Rainbow(), 4, dither);
        const PaletteLineChoice second = ChooseConsolePaletteLines(Rainbow(), 4, dither);
        EXPECT_EQ(first.lines, second.lines);
        EXPECT_EQ(first.tileLine, second.tileLine);
    }
}

// ---- Mapping within the lines.

TEST(MapToPaletteLines, EveryTileTakesItsColoursFromItsOwnLine) {
    // Two lines holding the same colours in other places: a tile's indices say which it used.
    const Rgb a = ConsoleRgb(6, 2, 1), b = ConsoleRgb(1, 5, 6);
    std::vector<Rgb> line0(16, Rgb{0, 0, 0}), line1(16, Rgb{0, 0, 0});
    line0[3] = a;
    line0[9] = b;
    line1[12] = a;
    line1[5] = b;
    Bitmap source(20, 12, PixelFormat::Bpp24);  // 3x2 tiles, partial at the right and bottom
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) source.SetPixel(x, y, (x + y) % 3 == 0 ? a : b);
    const std::vector<uint8_t> tileLine = {0, 1, 1, 1, 0, 1};
    for (const DitherOptions dither : {DitherOptions{}, DitherOptions{DitherMode::FloydSteinberg, 100},
                                       DitherOptions{DitherMode::Bayer, 100}, DitherOptions{DitherMode::Pattern, 100}}) {
        SCOPED_TRACE(static_cast<int>(dither.mode));
        const Bitmap mapped = MapToPaletteLines(source, {line0, line1}, tileLine, dither);
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 20; ++x) {
                const bool onLine1 = tileLine[(y / 8) * 3 + x / 8] == 1;
                const bool isA = (x + y) % 3 == 0;
                const uint32_t expected = onLine1 ? (isA ? 12 : 5) : (isA ? 3 : 9);
                ASSERT_EQ(mapped.RawPixel(x, y), expected) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(MapToPaletteLines(source, {line0}, {}, {}), MapToPalette(source, line0, {}));
    EXPECT_EQ(KindOf([&] {
                  MapToPaletteLines(source, {line0, line1}, {0, 1, 2, 0, 0, 0}, {});
              }),
              ErrorKind::Assertion);
    EXPECT_EQ(KindOf([&] { MapToPaletteLines(source, {line0}, {0, 0, 0}, {}); }), ErrorKind::Assertion);
    EXPECT_EQ(KindOf([&] { MapToPaletteLines(source, {}, {}, {}); }), ErrorKind::Assertion);
}

// The 8x8 tile at (tx, ty) of a mapped picture.
std::vector<uint32_t> TilePixels(const Bitmap& mapped, int tx, int ty) {
    std::vector<uint32_t> pixels;
    for (int y = ty * 8; y < ty * 8 + 8; ++y)
        for (int x = tx * 8; x < tx * 8 + 8; ++x) pixels.push_back(mapped.RawPixel(x, y));
    return pixels;
}

TEST(MapToPaletteLines, NoErrorCrossesIntoATileOfAnotherLine) {
    // 3x3 tiles of one grey, the middle tile on line 1: what the tiles around it are made
    // of (two pictures differing only there) must not change it. On one line it does,
    // which shows the fixture would catch carried error.
    const std::vector<Rgb> greys = {{0, 0, 0}, {87, 87, 87}, {172, 172, 172}, {255, 255, 255}};
    auto picture = [](Rgb around) {
        Bitmap source(24, 24, PixelFormat::Bpp24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) source.SetPixel(x, y, x / 8 == 1 && y / 8 == 1 ? Rgb{128, 128, 128} : around);
        return source;
    };
    const Bitmap first = picture({40, 40, 40}), second = picture({220, 220, 220});
    const std::vector<uint8_t> middleOnLine1 = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    for (DitherMode mode : {DitherMode::FloydSteinberg, DitherMode::Pattern}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const DitherOptions dither{mode, 100};
        EXPECT_EQ(TilePixels(MapToPaletteLines(first, {greys, greys}, middleOnLine1, dither), 1, 1),
                  TilePixels(MapToPaletteLines(second, {greys, greys}, middleOnLine1, dither), 1, 1));
    }
    const DitherOptions diffusion{DitherMode::FloydSteinberg, 100};
    EXPECT_NE(TilePixels(MapToPaletteLines(first, {greys}, {}, diffusion), 1, 1),
              TilePixels(MapToPaletteLines(second, {greys}, {}, diffusion), 1, 1));
}

}  // namespace
}  // namespace kestrane
