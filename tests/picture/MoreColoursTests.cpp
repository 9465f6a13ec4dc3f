// Pictures of shadowed tiles and row palettes: the screen the console shows for them, the
// rules every such picture keeps, and the planner (its fallback to four lines, its gain on
// a colourful picture, its determinism).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "picture/AutoPalette.h"
#include "picture/Dither.h"
#include "picture/MoreColours.h"
#include "picture/PixelMap.h"
#include "rom/intro/PictureArea.h"
#include "util/Error.h"

namespace kestrane {
namespace {


// The same few colours scattered alike all over the picture: no row differs from another,
// so rows only cost a line.
Bitmap SameColoursEverywhere() {
    const Rgb colors[] = {{200, 40, 40}, {40, 160, 60}, {30, 60, 200}, {230, 210, 60}, {120, 120, 120},
                          {250, 250, 250}, {10, 10, 10}, {180, 90, 200}, {90, 200, 210}, {140, 70, 20}};
    Bitmap bitmap(ScreenWidth, ScreenHeight, PixelFormat::Bpp24);
    std::mt19937 random(11);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) bitmap.SetPixel(x, y, colors[random() % std::size(colors)]);
    return bitmap;
}

MoreColoursOptions Options(bool shadow, bool rows, DitherMode mode = DitherMode::None) {
    MoreColoursOptions options;
    options.shadow = shadow;
    options.rowPalettes = rows;
    options.dither.mode = mode;
    return options;
}

double FourLineError(const Bitmap& source, const DitherOptions& dither) {
    return ShownErrorCie76(RenderAsConsoleShows(PrepareAutoPalette(source, dither, 4)), source);
}

// ---- The screen.

TEST(MoreColoursScreen, ShadowedLevelsAreTheMeasuredOnes) {
    for (int step = 0; step < 8; ++step) {
        const uint16_t word = static_cast<uint16_t>(2 * step | (2 * step) << 4 | (2 * step) << 8);
        const Rgb shown = ShadowedColorOfWord(word);
        EXPECT_EQ(shown.r, ShadowLevels[step]) << step;
        EXPECT_EQ(shown.g, ShadowLevels[step]) << step;
        EXPECT_EQ(shown.b, ShadowLevels[step]) << step;
    }
    EXPECT_EQ((Rgb{130, 29, 0}), ShadowedColorOfWord(0x002E));
}

// A hand-made picture: tile 0 shadowed, a write below row 0 into line 2 that rows 1 and on see.
MoreColoursPicture HandMade() {
    MoreColoursPicture picture;
    picture.pixels = Bitmap(ScreenWidth, ScreenHeight, PixelFormat::Bpp4);
    picture.line0[0] = 0x0200;  // backdrop: blue step 1
    picture.line0[1] = 0x0EEE;
    picture.topLines[1][3] = 0x000E;  // line 2, entry 3: red
    picture.tileLine.assign(ScreenTileCount, 0);
    picture.tileShadow.assign(ScreenTileCount, 0);
    picture.tileShadow[0] = 1;
    for (int x = 0; x < ScreenTilesAcross; ++x) {
        picture.tileLine[ScreenTilesAcross + x] = 2;      // row 1
        picture.tileLine[5 * ScreenTilesAcross + x] = 2;  // row 5
    }
    picture.tileLine[1] = 2;  // one tile of row 0 on line 2
    // Below row 2 (whose tiles are all on line 0), line 2 entry 3 becomes green.
    picture.rowChanges[2] = {2, {{3, 0x00E0}}};
    picture.pixels.SetRawPixel(0, 0, 1);   // shadowed white
    picture.pixels.SetRawPixel(1, 0, 0);   // shadowed backdrop
    picture.pixels.SetRawPixel(8, 0, 1);   // tile 1 on line 2: entry 1 of line 2 is 0
    picture.pixels.SetRawPixel(16, 0, 1);  // normal white
    picture.pixels.SetRawPixel(17, 0, 0);  // normal backdrop
    for (int y : {8, 16, 40, 223}) picture.pixels.SetRawPixel(0, y, 3);
    return picture;
}

TEST(MoreColoursScreen, DrawsShadowAndRowChangesFromTheNextRowOn) {
    const MoreColoursPicture picture = HandMade();
    std::string broken;
    ASSERT_TRUE(KeepsScreenRules(picture, &broken)) << broken;
    const Bitmap screen = DrawMoreColoursScreen(picture);
    struct Case {
        int x, y;
        Rgb shown;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, {130, 130, 130}, "shadowed white"},
        {1, 0, {0, 0, 29}, "shadowed backdrop"},
        {8, 0, {0, 0, 0}, "line 2's entry 1"},
        {16, 0, {255, 255, 255}, "normal white"},
        {17, 0, {0, 0, 52}, "normal backdrop"},
        {0, 8, {255, 0, 0}, "row 1 on line 2, before the write"},
        {0, 16, {0, 0, 0}, "row 2 on line 0, whose entry 3 is black"},
        {0, 40, {0, 255, 0}, "row 5 on line 2, after the write below row 2"},
        {0, 223, {0, 0, 0}, "row 27 on line 0"},
    };
    for (const Case& c : cases) {
        const Rgb got = screen.GetPixel(c.x, c.y);
        EXPECT_EQ(c.shown, got) << c.what << ": " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
    // A shadowed tile of line 2 below the write shows the new word shadowed.
    MoreColoursPicture shadowed = picture;
    shadowed.tileShadow[5 * ScreenTilesAcross] = 1;
    EXPECT_EQ((Rgb{0, 130, 0}), DrawMoreColoursScreen(shadowed).GetPixel(0, 40));
    EXPECT_EQ(picture.topLines[1][3], LinesAtRow(picture, 2)[1][3]);
    EXPECT_EQ(0x00E0, LinesAtRow(picture, 3)[1][3]);
    EXPECT_EQ(0x00E0, LinesAtRow(picture, 27)[1][3]);
}

TEST(MoreColoursScreen, RulesRefuseWhatTheConsoleCannotShow) {
    struct Case {
        const char* what;
        void (*breakIt)(MoreColoursPicture&);
    };
    const Case cases[] = {
        {"a write into a line the row above uses", [](MoreColoursPicture& p) { p.rowChanges[0] = {2, {{3, 0x00E0}}}; }},
        {"a write into line 0", [](MoreColoursPicture& p) { p.rowChanges[3] = {0, {{3, 0x00E0}}}; }},
        {"a write into a line past 3", [](MoreColoursPicture& p) { p.rowChanges[3] = {4, {{3, 0x00E0}}}; }},
        {"a write into entry 0", [](MoreColoursPicture& p) { p.rowChanges[3] = {1, {{0, 0x00E0}}}; }},
        {"a write past entry 15", [](MoreColoursPicture& p) { p.rowChanges[3] = {1, {{16, 0x00E0}}}; }},
        {"an entry written twice", [](MoreColoursPicture& p) { p.rowChanges[3] = {1, {{3, 0x00E0}, {3, 0x0E00}}}; }},
        {"nine writes",
         [](MoreColoursPicture& p) {
             p.rowChanges[3].line = 1;
             for (uint8_t e = 1; e <= 9; ++e) p.rowChanges[3].writes.push_back({e, 0x0222});
         }},
        {"a line without writes", [](MoreColoursPicture& p) { p.rowChanges[3] = {1, {}}; }},
        {"an odd word", [](MoreColoursPicture& p) { p.rowChanges[3] = {1, {{3, 0x00E1}}}; }},
        {"a tile line past 3", [](MoreColoursPicture& p) { p.tileLine[100] = 4; }},
        {"too few tiles", [](MoreColoursPicture& p) { p.tileShadow.pop_back(); }},
        {"pixels of another size", [](MoreColoursPicture& p) { p.pixels = Bitmap(320, 216, PixelFormat::Bpp4); }},
    };
    for (const Case& c : cases) {
        MoreColoursPicture picture = HandMade();
        c.breakIt(picture);
        EXPECT_FALSE(KeepsScreenRules(picture)) << c.what;
        EXPECT_THROW(DrawMoreColoursScreen(picture), Error) << c.what;
    }
}

// ---- The planner.

TEST(MoreColoursPlanner, NeitherTechniqueGivesTheFourLinePictureExactly) {
    const Bitmap source = test_pictures::HueBands();
    for (DitherMode mode : {DitherMode::None, DitherMode::FloydSteinberg, DitherMode::Pattern}) {
        const MoreColoursOptions options = Options(false, false, mode);
        const AutoPalettePicture four = PrepareAutoPalette(source, options.dither, 4);
        const MoreColoursPicture picture = PrepareMoreColours(source, options);
        EXPECT_EQ(PictureToPixelMap(four.bitmap, true), PictureToPixelMap(picture.pixels, true));
        EXPECT_EQ(four.words, picture.line0);
        ASSERT_EQ(3u, four.extraLines.size());
        for (int k = 0; k < 3; ++k) EXPECT_EQ(four.extraLines[k], picture.topLines[k]);
        EXPECT_EQ(four.tileLine, picture.tileLine);
        EXPECT_FALSE(picture.UsesShadow());
        EXPECT_FALSE(picture.UsesRows());
        EXPECT_EQ(AutoPalettePixelMap(four), AutoPalettePixelMap({picture.pixels, picture.line0,
                                                                  {picture.topLines.begin(), picture.topLines.end()},
                                                                  picture.tileLine}));
    }
}

// Every technique, undithered and dithered: the result keeps the console's rules, its
// screen is never worse than four lines', and the same picture gives the same result.
TEST(MoreColoursPlanner, KeepsTheRulesIsNeverWorseAndRepeatsItself) {
    struct Case {
        const char* name;
        Bitmap (*picture)();
        bool shadow, rows;
        DitherMode mode;
    };
    const Case cases[] = {
        {"hues, shadow", test_pictures::HueBands, true, false, DitherMode::None},
        {"hues, rows", test_pictures::HueBands, false, true, DitherMode::None},
        {"hues, both", test_pictures::HueBands, true, true, DitherMode::None},
        {"hues, both, Floyd-Steinberg", test_pictures::HueBands, true, true, DitherMode::FloydSteinberg},
        {"same colours, rows", SameColoursEverywhere, false, true, DitherMode::None},
        {"same colours, both", SameColoursEverywhere, true, true, DitherMode::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap source = c.picture();
        const MoreColoursOptions options = Options(c.shadow, c.rows, c.mode);
        const MoreColoursPicture picture = PrepareMoreColours(source, options);
        std::string broken;
        ASSERT_TRUE(KeepsScreenRules(picture, &broken)) << broken;
        // The rules again, from the picture's fields themselves.
        for (int r = 0; r < RowBoundaryCount; ++r) {
            const RowChange& change = picture.rowChanges[r];
            if (change.writes.empty()) continue;
            EXPECT_GE(change.line, 1);
            EXPECT_LE(change.line, 3);
            EXPECT_LE(change.writes.size(), static_cast<size_t>(MaxRowWrites));
            for (int x = 0; x < ScreenTilesAcross; ++x) EXPECT_NE(change.line, picture.tileLine[r * ScreenTilesAcross + x]);
            for (const PaletteWrite& w : change.writes) {
                EXPECT_GE(w.entry, 1);
                EXPECT_LE(w.entry, 15);
            }
        }
        if (!c.shadow) EXPECT_FALSE(picture.UsesShadow());
        if (!c.rows) EXPECT_FALSE(picture.UsesRows());
        EXPECT_LE(ShownErrorCie76(DrawMoreColoursScreen(picture), source), FourLineError(source, options.dither));
        EXPECT_EQ(picture, PrepareMoreColours(source, options));
    }
}

TEST(MoreColoursPlanner, ShowsAColourfulPictureBetterWithMoreColours) {
    const Bitmap source = test_pictures::HueBands();
    const double four = FourLineError(source, {});
    struct Case {
        const char* name;
        bool shadow, rows;
        double atMost;
    };
    const Case cases[] = {
        {"shadow", true, false, 0.95},
        {"rows", false, true, 0.95},
        {"both", true, true, 0.9},
    };
    for (const Case& c : cases) {
        const MoreColoursPicture picture = PrepareMoreColours(source, Options(c.shadow, c.rows));
        const Bitmap screen = DrawMoreColoursScreen(picture);
        EXPECT_LT(ShownErrorCie76(screen, source), c.atMost * four) << c.name;
        EXPECT_GT(ColoursOnScreen(screen), 61) << c.name;
        if (c.shadow) EXPECT_TRUE(picture.UsesShadow()) << c.name;
        if (c.rows) EXPECT_TRUE(picture.UsesRows()) << c.name;
    }
}

// The row plan's colours are chosen again from the pixels that show them, every entry from
// one write to the next, and the tiles' palettes after them: on the hue bands both
// techniques come within 0.69 of four lines' error (0.70 without that refinement), rows
// alone within 0.875 (0.88).
TEST(MoreColoursPlanner, RefinedRowColoursShowHueBandsBetter) {
    const Bitmap source = test_pictures::HueBands();
    const double four = FourLineError(source, {});
    EXPECT_LT(ShownErrorCie76(DrawMoreColoursScreen(PrepareMoreColours(source, Options(true, true))), source),
              0.69 * four);
    EXPECT_LT(ShownErrorCie76(DrawMoreColoursScreen(PrepareMoreColours(source, Options(false, true))), source),
              0.875 * four);
}

// With Floyd-Steinberg, row plans made, refined and their seams weighed with the undithered
// tile error go beside the one made with mixes, each picture dithered and measured: on the
// hue bands rows alone come within 0.91 of four lines' error (0.935 with the plan of mixes
// alone).
TEST(MoreColoursPlanner, DitheredRowPlansShowHueBandsBetter) {
    const Bitmap source = test_pictures::HueBands();
    DitherOptions dither;
    dither.mode = DitherMode::FloydSteinberg;
    const MoreColoursPicture picture = PrepareMoreColours(source, Options(false, true, DitherMode::FloydSteinberg));
    EXPECT_TRUE(KeepsScreenRules(picture));
    EXPECT_LT(ShownErrorCie76(DrawMoreColoursScreen(picture), source), 0.91 * FourLineError(source, dither));
}

// The mean plain RGB distance (components 0..255) between a screen and its source.
double RgbError(const Bitmap& screen, const Bitmap& source) {
    double sum = 0;
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const Rgb p = screen.GetPixel(x, y), q = source.GetPixel(x, y);
            sum += std::sqrt(double(p.r - q.r) * (p.r - q.r) + double(p.g - q.g) * (p.g - q.g) +
                             double(p.b - q.b) * (p.b - q.b));
        }
    }
    return sum / (double(source.Width()) * source.Height());
}

// With the RGB closeness, tiles take the palettes that keep their RGB error low as well, as
// the four-line tiles do: the screen's RGB error falls clearly below the perceptual
// choice's (the pixels' mapping alone, with the tiles' palettes chosen perceptually, takes
// it to 0.92-0.94 of it).
TEST(MoreColoursPlanner, RgbClosenessLowersTheRgbError) {
    const Bitmap source = test_pictures::HueBands();
    struct Case {
        const char* name;
        bool shadow, rows;
        double atMost;
    };
    const Case cases[] = {{"shadow", true, false, 0.93}, {"rows", false, true, 0.925}, {"both", true, true, 0.9}};
    for (const Case& c : cases) {
        MoreColoursOptions perceptual = Options(c.shadow, c.rows);
        MoreColoursOptions rgb = perceptual;
        rgb.dither.rgbWeight = RgbClosenessWeight;
        const double without = RgbError(DrawMoreColoursScreen(PrepareMoreColours(source, perceptual)), source);
        const double with = RgbError(DrawMoreColoursScreen(PrepareMoreColours(source, rgb)), source);
        EXPECT_LT(with, c.atMost * without) << c.name;
    }
}

TEST(MoreColoursPlanner, RefusesAPictureOfAnotherSize) {
    const Bitmap small(160, 112, PixelFormat::Bpp24);
    EXPECT_THROW(PrepareMoreColours(small, Options(true, true)), Error);
}

// Many palettes map as the same few do: a tile's pixels depend on its palette alone.
TEST(MoreColoursPlanner, ManyTilePalettesMapAsFourLines) {
    const Bitmap source = test_pictures::HueBands();
    const AutoPalettePicture four = PrepareAutoPalette(source, {}, 4);
    std::vector<std::vector<Rgb>> lines;
    for (const PaletteLine& line : std::vector<PaletteLine>{four.words, four.extraLines[0], four.extraLines[1],
                                                             four.extraLines[2]}) {
        lines.emplace_back();
        for (uint16_t word : line) lines.back().push_back(ConsoleColorOfWord(word));
    }
    // Each line repeated for every tile row: 4 x 28 palettes.
    std::vector<std::vector<Rgb>> many;
    for (int row = 0; row < ScreenTileRows; ++row)
        for (const auto& line : lines) many.push_back(line);
    std::vector<uint8_t> tilePalette(ScreenTileCount);
    for (int t = 0; t < ScreenTileCount; ++t)
        tilePalette[t] = static_cast<uint8_t>((t / ScreenTilesAcross) * 4 + four.tileLine[t]);
    const Bitmap expected = MapToPaletteLines(source, lines, four.tileLine, {});
    const Bitmap got = MapToTilePalettes(source, many, tilePalette, {});
    EXPECT_EQ(PictureToPixelMap(expected, true), PictureToPixelMap(got, true));
    DitherOptions pattern;
    pattern.mode = DitherMode::Pattern;
    EXPECT_EQ(PictureToPixelMap(MapToPaletteLines(source, lines, four.tileLine, pattern), true),
              PictureToPixelMap(MapToTilePalettes(source, many, tilePalette, pattern), true));
}

}  // namespace
}  // namespace kestrane
