// Pictures already drawn for the console, taken as drawn: true colour split into lines,
// indexed ones in their index order, and the tiles that do not fit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "ops/IntroPicture.h"
#include "picture/PictureReasons.h"
#include "rom/intro/LineExtension.h"
#include "picture/BmpFile.h"
#include "picture/ExactPicture.h"
#include "picture/PixelMap.h"
#include "util/ErrorText.h"

namespace kestrane {
namespace {

// The console colour of three steps (0..7 each).
Rgb Level(int r, int g, int b) {
    return {ConsoleLevels[r], ConsoleLevels[g], ConsoleLevels[b]};
}

// The n-th of the 511 console colours past black, red fastest.
Rgb NthColor(int n) {
    ++n;
    return Level(n % 8, n / 8 % 8, n / 64 % 8);
}

// A 24-bit 320x224 picture; each tile's pixels cycle through its colours in an order that
// the step turns (a step prime to 64 visits them all).
Bitmap TiledPicture(const std::function<std::vector<Rgb>(int column, int row)>& colors, int step = 1) {
    Bitmap picture(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const std::vector<Rgb> tile = colors(x / 8, y / 8);
            const int p = (y % 8 * 8 + x % 8) * step % 64;
            picture.SetPixel(x, y, tile[p % tile.size()]);
        }
    }
    return picture;
}

std::vector<Rgb> Colors(int first, int count, bool withBlack = true) {
    std::vector<Rgb> colors;
    if (withBlack) colors.push_back({0, 0, 0});
    for (int i = 0; i < count; ++i) colors.push_back(NthColor(first + i));
    return colors;
}

// Left half 15 colours and black, top right 15 others and black, bottom right some of the left's.
Bitmap TwoLinePicture(int step = 1) {
    return TiledPicture(
        [](int column, int row) {
            if (column < 20) return Colors(0, 15);
            return row < 14 ? Colors(100, 15) : Colors(3, 4);
        },
        step);
}

TEST(FitAsDrawn, ATrueColourPictureIsSplitIntoLinesThatShowItExactly) {
    const ExactFit fit = FitAsDrawn(TwoLinePicture());
    ASSERT_TRUE(fit.picture);
    const AutoPalettePicture& p = *fit.picture;
    ASSERT_EQ(p.extraLines.size(), 1u);
    // Line 0 holds the most tiles: the left half and the bottom right, whose colours it has.
    for (int tile = 0; tile < PictureTileCount; ++tile) {
        const int column = tile % 40, row = tile / 40;
        EXPECT_EQ(p.tileLine[tile], column >= 20 && row < 14 ? 1 : 0) << "tile " << tile;
    }
    // Black, in most tiles, is the backdrop; the other entries run from dark to light.
    for (const PaletteLine& line : {p.words, p.extraLines[0]}) {
        EXPECT_EQ(line[0], 0x000);
        for (size_t i = 2; i < 16; ++i) {
            const Rgb a = ConsoleColorOfWord(line[i - 1]), b = ConsoleColorOfWord(line[i]);
            EXPECT_LE(299 * a.r + 587 * a.g + 114 * a.b, 299 * b.r + 587 * b.g + 114 * b.b) << "entry " << i;
        }
    }
    EXPECT_EQ(RenderAsConsoleShows(p), TwoLinePicture());
}

TEST(FitAsDrawn, TheSplitDependsOnTheColoursOfTilesNotOnWhereTheirPixelsLie) {
    const ExactFit first = FitAsDrawn(TwoLinePicture(1));
    const ExactFit again = FitAsDrawn(TwoLinePicture(1));
    const ExactFit shuffled = FitAsDrawn(TwoLinePicture(37));
    ASSERT_TRUE(first.picture && again.picture && shuffled.picture);
    EXPECT_EQ(first.picture->bitmap, again.picture->bitmap);
    EXPECT_EQ(first.picture->words, shuffled.picture->words);
    EXPECT_EQ(first.picture->extraLines, shuffled.picture->extraLines);
    EXPECT_EQ(first.picture->tileLine, shuffled.picture->tileLine);
    EXPECT_EQ(RenderAsConsoleShows(*shuffled.picture), TwoLinePicture(37));
}

TEST(FitAsDrawn, APictureOfOneLineHasNoOtherLines) {
    const Bitmap picture = TiledPicture([](int column, int) { return Colors(column % 2 == 0 ? 0 : 8, 7); });
    const IntroPicture prepared = PrepareIntroPicture(picture, {.autoPalette = true, .lines = 4});
    EXPECT_TRUE(prepared.asDrawn);
    EXPECT_TRUE(prepared.usedLines.empty());
    EXPECT_EQ(prepared.pixelMap.size(), static_cast<size_t>(PixelMapSize));
    EXPECT_EQ(prepared.shown, picture);
    // Unused entries are black and marked unused beside the palette.
    EXPECT_EQ(prepared.palette->back(), 0x000);
    EXPECT_TRUE(prepared.unusedEntries.back());
}

// Tiles of disjoint colours beside a black backdrop, 8, 8, 7, 7, 6, 6, 5, 5, 4 and 4 of them
// in row 3: four lines as {8, 7} {8, 7} {6, 5, 4} {6, 5, 4}, which placing the largest first,
// each in the line it adds the fewest colours to, misses.
Bitmap TightPicture() {
    const std::vector<int> sizes = {8, 8, 7, 7, 6, 6, 5, 5, 4, 4};
    return TiledPicture([&](int column, int row) {
        if (row != 3 || column >= static_cast<int>(sizes.size())) return Colors(0, 0);
        int first = 0;
        for (int c = 0; c < column; ++c) first += sizes[c];
        return Colors(first, sizes[column]);
    });
}

// Four tiles of 15 colours that share one, X, and a tile of one colour more; black fills
// the rest. With black (in the most tiles) for the backdrop each of the four fills a line;
// with X, each line has room.
Rgb SharedColour() {
    return NthColor(300);
}
Bitmap SharedColourPicture() {
    return TiledPicture([](int column, int row) {
        if (row == 5 && column < 4) {
            std::vector<Rgb> colors = Colors(column * 14, 14, false);
            colors.push_back(SharedColour());
            return colors;
        }
        if (row == 6 && column == 0) return std::vector<Rgb>{NthColor(200)};
        return Colors(0, 0);
    });
}

TEST(FitAsDrawn, APictureTheGreedyPackingMissesIsSearchedIntoFourLines) {
    for (const auto& [name, picture, backdrop] :
         {std::tuple{"tiles of 8 to 4 colours", TightPicture(), Rgb{0, 0, 0}},
          std::tuple{"another backdrop", SharedColourPicture(), SharedColour()}}) {
        SCOPED_TRACE(name);
        const ExactFit fit = FitAsDrawn(picture);
        ASSERT_TRUE(fit.picture) << fit.misfit->why.Name();
        const AutoPalettePicture& p = *fit.picture;
        EXPECT_EQ(p.extraLines.size(), 3u);
        EXPECT_EQ(ConsoleColorOfWord(p.words[0]), backdrop);
        for (const PaletteLine& line : p.extraLines) EXPECT_EQ(line[0], p.words[0]);
        EXPECT_EQ(RenderAsConsoleShows(p), picture);
        // The same pixels as an indexed picture come back with the same lines.
        const ExactFit back = FitAsDrawn(LinesPicture(p));
        ASSERT_TRUE(back.picture);
        EXPECT_EQ(back.picture->bitmap, p.bitmap);
        EXPECT_EQ(back.picture->words, p.words);
        EXPECT_EQ(back.picture->extraLines, p.extraLines);
        EXPECT_EQ(back.picture->tileLine, p.tileLine);
        for (const bool exact : {true, false}) {
            const IntroPicture prepared = PrepareIntroPicture(picture, {.autoPalette = true, .exact = exact});
            EXPECT_TRUE(prepared.asDrawn);
            EXPECT_EQ(prepared.shown, picture);
        }
    }
}

// 300 tiles of black and 7 of 20 other colours each, drawn at random: too many ways of
// placing them for the search to tell whether four lines hold them.
Bitmap KnottedPicture() {
    uint32_t seed = 12345;
    std::vector<std::vector<Rgb>> tiles(PictureTileCount, Colors(0, 0));
    for (int tile = 0; tile < 300; ++tile) {
        std::vector<int> pool(20);
        for (int i = 0; i < 20; ++i) pool[i] = i;
        for (int i = 0; i < 7; ++i) {
            seed = seed * 1103515245u + 12345u;
            std::swap(pool[i], pool[i + (seed >> 16) % (20 - i)]);
            tiles[tile].push_back(NthColor(pool[i]));
        }
    }
    return TiledPicture([&](int column, int row) { return tiles[row * 40 + column]; });
}

TEST(FitAsDrawn, TheSearchForFourLinesStopsAtItsLimitAndSaysSo) {
    const Bitmap picture = KnottedPicture();
    const ExactFit fit = FitAsDrawn(picture);
    ASSERT_FALSE(fit.picture);
    EXPECT_EQ(fit.misfit->why, PictureReason::TileLineSearchLimit);
    const std::string text = MisfitError(*fit.misfit).what();
    EXPECT_NE(text.find("would need a fifth palette line as far as the search went: it stopped at its limit of " +
                        std::to_string(ExactPackingSteps) + " steps"),
              std::string::npos)
        << text;
    // The same on every run.
    const ExactFit again = FitAsDrawn(picture);
    ASSERT_TRUE(again.misfit);
    EXPECT_EQ(again.misfit->column, fit.misfit->column);
    EXPECT_EQ(again.misfit->row, fit.misfit->row);
    EXPECT_FALSE(PrepareIntroPicture(picture, {.autoPalette = true}).asDrawn);
}

// An 8-bit picture of four lines whose lines repeat each other's colours in another order:
// only the indices tell which line a tile has.
Bitmap IndexedFourLines() {
    std::vector<Rgb> table;
    for (int line = 0; line < 4; ++line) {
        table.push_back(NthColor(200));  // the shared backdrop
        for (int n = 1; n < 16; ++n) table.push_back(NthColor((n * (line + 2)) % 15));
    }
    Bitmap picture(PictureWidth, PictureHeight, PixelFormat::Bpp8, table);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const int line = (x / 8 + y / 8 * 3) % 4;
            picture.SetRawPixel(x, y, static_cast<uint32_t>(line * 16 + (x + 2 * y) % 16));
        }
    }
    return picture;
}

TEST(FitAsDrawn, AnIndexedBmpKeepsItsIndices) {
    const Bitmap drawn = IndexedFourLines();
    const Bitmap read = ReadBmp(WriteBmp(drawn));
    const IntroPicture prepared = PrepareIntroPicture(read, {.autoPalette = true, .exact = true});
    ASSERT_TRUE(prepared.asDrawn);
    ASSERT_EQ(prepared.usedLines.size(), 3u);
    // Line L entry N is the table's entry 16 L + N; each tile's line its indices' line.
    for (int line = 0; line < 4; ++line) {
        const PaletteLine& words = line == 0 ? *prepared.palette : prepared.usedLines[line - 1];
        for (int n = 0; n < 16; ++n)
            EXPECT_EQ(ConsoleColorOfWord(words[n]), drawn.ColorTable()[line * 16 + n]) << line << "/" << n;
    }
    EXPECT_EQ(prepared.lines, drawn);
    const std::optional<PaletteLines> carried = LinesOfPixelMap(prepared.pixelMap);
    ASSERT_TRUE(carried);
    for (int tile = 0; tile < PictureTileCount; ++tile)
        ASSERT_EQ(carried->tileLine[tile], (tile % 40 + tile / 40 * 3) % 4) << "tile " << tile;
}

TEST(FitAsDrawn, APaletteUnusedEntriesMayHoldAnyColour) {
    Bitmap drawn = IndexedFourLines();
    std::vector<Rgb> table = drawn.ColorTable();
    table.resize(80, Rgb{1, 2, 3});  // never used, and not the console's
    Bitmap wider(PictureWidth, PictureHeight, PixelFormat::Bpp8, table);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) wider.SetRawPixel(x, y, drawn.RawPixel(x, y));
    const ExactFit fit = FitAsDrawn(wider);
    ASSERT_TRUE(fit.picture);
    EXPECT_EQ(LinesPicture(*fit.picture), drawn);
}

// A picture that does not fit: the first tile by reading order that cannot be placed.
struct MisfitCase {
    const char* name;
    Bitmap picture;
    ErrorReason why;
    int column, row;
    std::string colors;  // what the message names
};

std::vector<MisfitCase> MisfitCases() {
    std::vector<MisfitCase> cases;
    const std::vector<Rgb> plain = {{0, 0, 0}, {255, 255, 255}};
    cases.push_back({"a 17th colour in a tile",
                     TiledPicture([&](int column, int row) { return column == 5 && row == 3 ? Colors(0, 16) : plain; }),
                     PictureReason::TileTooManyColours, 5, 3, ""});
    cases.push_back({"an off-level colour",
                     TiledPicture([&](int column, int row) {
                         if (column == 2 && row == 1) return std::vector<Rgb>{{0, 0, 0}, {100, 0, 0}};
                         // A later tile off level too: the first one is named.
                         if (column == 9 && row == 20) return std::vector<Rgb>{{1, 1, 1}};
                         return plain;
                     }),
                     PictureReason::TileColourOffLevel, 2, 1, "#640000 #000000"});
    cases.push_back({"a fifth line",
                     TiledPicture([&](int column, int row) { return row == 0 && column < 5 ? Colors(column * 15, 15) : plain; }),
                     PictureReason::TileFifthLine, 4, 0, ""});
    cases.push_back({"tiles of 16 colours without a common backdrop",
                     TiledPicture([&](int column, int row) {
                         if (row == 6 && column == 0) return Colors(0, 16, false);
                         if (row == 6 && column == 1) return Colors(20, 16, false);
                         return plain;
                     }),
                     PictureReason::TileBackdropNotShared, 1, 6, ""});

    Bitmap fifth = IndexedFourLines();
    std::vector<Rgb> table = fifth.ColorTable();
    table.resize(80, NthColor(5));
    Bitmap wide(PictureWidth, PictureHeight, PixelFormat::Bpp8, table);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) wide.SetRawPixel(x, y, x / 8 == 7 && y / 8 == 9 ? 70 : fifth.RawPixel(x, y));
    cases.push_back({"an index of a fifth line", wide, PictureReason::TileFifthLine, 7, 9, ColorsText({NthColor(5)})});

    // An indexed picture is held to the console's levels as a true-colour one is.
    const Bitmap fourLines = IndexedFourLines();
    std::vector<Rgb> offTable = fourLines.ColorTable();
    offTable[16 + 3] = {100, 0, 0};  // line 1's entry 3, shown first by the tile in column 1, row 0
    Bitmap offLevel(PictureWidth, PictureHeight, PixelFormat::Bpp8, offTable);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) offLevel.SetRawPixel(x, y, fourLines.RawPixel(x, y));
    cases.push_back({"an indexed off-level colour", offLevel, PictureReason::TileColourOffLevel, 1, 0, ""});

    Bitmap mixed = fourLines;
    mixed.SetRawPixel(3 * 8 + 1, 3 * 8, 17 + 16 * ((3 + 3 * 3 + 1) % 4));
    cases.push_back({"an indexed tile of two lines", mixed, PictureReason::TileLinesMixed, 3, 3, ""});

    std::vector<Rgb> backdropTable = fourLines.ColorTable();
    backdropTable[32] = NthColor(40);  // line 2's entry 0, shown by the tile in column 2, row 0
    Bitmap backdrop(PictureWidth, PictureHeight, PixelFormat::Bpp8, backdropTable);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) backdrop.SetRawPixel(x, y, fourLines.RawPixel(x, y));
    cases.push_back({"entry 0 of a line not shared", backdrop, PictureReason::TileBackdropNotShared, 2, 0, ""});
    return cases;
}

TEST(FitAsDrawn, ExactRefusesAPictureThatDoesNotFitNamingTheFirstTileThatDoesNot) {
    for (const MisfitCase& c : MisfitCases()) {
        SCOPED_TRACE(c.name);
        const ExactFit fit = FitAsDrawn(c.picture);
        ASSERT_FALSE(fit.picture);
        ASSERT_TRUE(fit.misfit);
        EXPECT_EQ(fit.misfit->why, c.why);
        EXPECT_EQ(fit.misfit->column, c.column);
        EXPECT_EQ(fit.misfit->row, c.row);
        try {
            PrepareIntroPicture(c.picture, {.autoPalette = true, .exact = true});
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), ErrorKind::WrongInput);
            EXPECT_EQ(error.reason(), PictureReason::PictureNotAsDrawn);
            EXPECT_EQ(error.facts().cause, c.why);
            const std::string text = error.what();
            EXPECT_NE(text.find("column " + std::to_string(c.column) + ", row " + std::to_string(c.row)),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find(ColorsText(fit.misfit->colors)), std::string::npos) << text;
            if (!c.colors.empty()) {
                EXPECT_EQ(ColorsText(fit.misfit->colors), c.colors);
            }
        }
        // Without exact the picture is reduced as any other.
        const IntroPicture reduced = PrepareIntroPicture(c.picture, {.autoPalette = true});
        EXPECT_FALSE(reduced.asDrawn);
    }
}

TEST(FitAsDrawn, AMessageNamesSeventeenColoursAtMost) {
    EXPECT_EQ(ColorsText({{0, 0, 0}, {255, 16, 1}}), "#000000 #FF1001");
    std::vector<Rgb> many;
    for (int n = 0; n < 64; ++n) many.push_back(NthColor(n));
    const std::string text = ColorsText(many);
    EXPECT_EQ(text, ColorsText(std::vector<Rgb>(many.begin(), many.begin() + 17)) + " ...");
}

TEST(FitAsDrawn, TheFixedTableReducesAPictureThatFits) {
    const Bitmap picture = TwoLinePicture();
    const IntroPicture fixed = PrepareIntroPicture(picture, {});
    EXPECT_FALSE(fixed.asDrawn);
    EXPECT_EQ(fixed.bitmap, PreparePicture(picture, {}).bitmap);
}

TEST(FitAsDrawn, ThePictureAsLinesIsIndexedLineByLine) {
    const ExactFit fit = FitAsDrawn(TwoLinePicture());
    ASSERT_TRUE(fit.picture);
    const Bitmap lines = LinesPicture(*fit.picture);
    ASSERT_EQ(lines.Format(), PixelFormat::Bpp8);
    ASSERT_EQ(lines.ColorTable().size(), 32u);
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(lines.ColorTable()[n], ConsoleColorOfWord(fit.picture->words[n]));
        EXPECT_EQ(lines.ColorTable()[16 + n], ConsoleColorOfWord(fit.picture->extraLines[0][n]));
    }
    // The same colours, and taken back the same lines.
    EXPECT_EQ(ConvertFormat(lines, PixelFormat::Bpp24), TwoLinePicture());
    const ExactFit back = FitAsDrawn(lines);
    ASSERT_TRUE(back.picture);
    EXPECT_EQ(back.picture->bitmap, fit.picture->bitmap);
    EXPECT_EQ(back.picture->words, fit.picture->words);
    EXPECT_EQ(back.picture->extraLines, fit.picture->extraLines);
    EXPECT_EQ(back.picture->tileLine, fit.picture->tileLine);
}

}  // namespace
}  // namespace kestrane
