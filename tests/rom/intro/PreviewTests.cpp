// The true preview: the intro's tiles and palette through the console's colour levels.

#include <gtest/gtest.h>

#include "RomFixtures.h"
#include "TilePattern.h"
#include "rom/intro/LineExtension.h"
#include "picture/BmpFile.h"
#include "rom/intro/IntroLayout.h"
#include "rom/intro/Preview.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
#include "util/ByteAccess.h"
#include "util/Error.h"

namespace kestrane {
namespace {

using fixtures::TilePatternIndex;
using fixtures::TilePatternPixelMap;

PaletteLine DistinctPalette() {
    return {0x0000, 0x000E, 0x00E0, 0x0E00, 0x00EE, 0x0E0E, 0x0EE0, 0x0246,
            0x0642, 0x0888, 0x0ACE, 0x0ECA, 0x0F53, 0x0404, 0x0A0A, 0x0EEE};
}

TEST(ConsoleColorOfWord, ConsoleLevelsAndOddNibblesAsTheConsoleShowsThem) {
    struct Case {
        uint16_t word;
        Rgb expected;
    };
    const Case cases[] = {
        {0x0000, {0, 0, 0}},       {0x000E, {255, 0, 0}},     {0x00E0, {0, 255, 0}},
        {0x0E00, {0, 0, 255}},     {0x0EEE, {255, 255, 255}}, {0x0246, {116, 87, 52}},
        {0x08AC, {206, 172, 144}}, {0x0F53, {52, 87, 255}},   {0x0111, {0, 0, 0}},
        {0x0FFF, {255, 255, 255}}, {0xF000, {0, 0, 0}},  // the unused top nibble shows nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(ConsoleColorOfWord(c.word), c.expected);
    }
    constexpr ColorSteps Nibble17 = {0, 34, 68, 102, 136, 170, 204, 238};
    EXPECT_EQ(ConsoleColorOfWord(0x0F53, Nibble17), (Rgb{34, 68, 238}));
}

TEST(RenderIntroScreen, PlacesTileNAtColumnNMod40RowNDiv40) {
    const PaletteLine palette = DistinctPalette();
    const Bitmap screen = RenderIntroScreen(TilePatternPixelMap(), palette);
    ASSERT_EQ(screen.Width(), 320);
    ASSERT_EQ(screen.Height(), 224);
    EXPECT_EQ(screen.Format(), PixelFormat::Bpp24);
    int wrong = 0;
    for (int y = 0; y < 224; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (screen.GetPixel(x, y) != ConsoleColorOfWord(palette[TilePatternIndex(x, y)])) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(RenderIntroScreen, WhereAShortPixelMapEndsEntryZeroShows) {
    PaletteLine palette = DistinctPalette();
    palette[0] = 0x0E00;
    Bytes map(40 * 32, 0x11);  // the first row of tiles only, all entry 1
    const Bitmap screen = RenderIntroScreen(map, palette);
    EXPECT_EQ(screen.GetPixel(319, 7), ConsoleColorOfWord(palette[1]));
    EXPECT_EQ(screen.GetPixel(0, 8), ConsoleColorOfWord(palette[0]));
    EXPECT_EQ(screen.GetPixel(319, 223), ConsoleColorOfWord(palette[0]));
}

TEST(RenderIntroScreen, FourLinesShowEachTileThroughItsLineAndEntryZeroAsTheBackdrop) {
    const PaletteLine palette = DistinctPalette();
    PaletteLines lines;
    for (size_t line = 0; line < lines.extra.size(); ++line) {
        for (size_t i = 0; i < 16; ++i)
            lines.extra[line][i] = static_cast<uint16_t>(palette[(i + 5 * line + 3) % 16] ^ 0x0222);
    }
    for (int tile = 0; tile < PictureTileCount; ++tile)
        lines.tileLine[tile] = static_cast<uint8_t>((tile + tile / 40) % 4);
    const Bytes map = PixelMapWithLines(TilePatternPixelMap(), lines);
    const Bitmap screen = RenderIntroScreen(map, palette);
    for (int y = 0; y < 224; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int line = lines.tileLine[(y / 8) * 40 + x / 8];
            const int index = TilePatternIndex(x, y);
            const uint16_t word = index == 0  ? palette[0]
                                  : line == 0 ? palette[index]
                                              : lines.extra[line - 1][index];
            ASSERT_EQ(screen.GetPixel(x, y), ConsoleColorOfWord(word)) << x << "," << y;
        }
    }
    // Without the mark the same bytes show through line 0 alone.
    Bytes unmarked = map;
    unmarked[35840] = 0;
    EXPECT_EQ(RenderIntroScreen(unmarked, palette), RenderIntroScreen(TilePatternPixelMap(), palette));
}

TEST(RenderInstalledIntro, ShowsTheLinesOfAnInstalledFourLinePicture) {
    Bytes image(0x1000 + 37344, 0);
    const int64_t at = 0x1000;
    const PaletteLine palette = DistinctPalette();
    for (size_t i = 0; i < 16; ++i)
        WriteBE16(image, at + PaletteOffset + 2 * static_cast<int64_t>(i), palette[i]);
    PaletteLines lines;
    lines.extra[2].fill(0x0E0E);
    lines.tileLine.fill(3);
    const Bytes map = PixelMapWithLines(TilePatternPixelMap(), lines);
    std::copy(map.begin(), map.end(), image.begin() + at + PictureOffset);
    EXPECT_EQ(RenderInstalledIntro(image, at), RenderIntroScreen(map, palette));
    EXPECT_NE(RenderInstalledIntro(image, at), RenderIntroScreen(TilePatternPixelMap(), palette));
}

TEST(RenderInstalledIntro, ReadsThePaletteAndTilesOfTheBlockAtItsPosition) {
    Bytes image = fixtures::MakeTestRom(0x8001);
    const int64_t at = 0x8002;
    InsertIntroBlock(image, at, fixtures::MakeTestPayload());
    ApplyPicture(image, at, TilePatternPixelMap());
    const PaletteLine palette = DistinctPalette();
    ApplyPaletteWords(image, at, palette);
    EXPECT_EQ(RenderInstalledIntro(image, at), RenderIntroScreen(TilePatternPixelMap(), palette));
}

TEST(RenderInstalledIntro, AnImageEndingBeforeThePaletteIsWrongInput) {
    const Bytes image = fixtures::MakeTestRom(0x1000);
    try {
        RenderInstalledIntro(image, 0x1000 - PaletteOffset - 31);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), ErrorKind::WrongInput);
    }
    EXPECT_NO_THROW(RenderInstalledIntro(image, 0x1000 - PaletteOffset - 32));
}

TEST(ScaleBitmap, RepeatsEveryPixelAndRefusesSillyFactors) {
    Bitmap small(2, 1, PixelFormat::Bpp24);
    small.SetPixel(1, 0, Rgb{1, 2, 3});
    const Bitmap big = ScaleBitmap(small, 3);
    ASSERT_EQ(big.Width(), 6);
    ASSERT_EQ(big.Height(), 3);
    EXPECT_EQ(big.GetPixel(2, 2), (Rgb{0, 0, 0}));
    EXPECT_EQ(big.GetPixel(3, 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(big.GetPixel(5, 2), (Rgb{1, 2, 3}));
    EXPECT_THROW(ScaleBitmap(small, 0), Error);
    EXPECT_THROW(ScaleBitmap(small, 9), Error);
}

}  // namespace
}  // namespace kestrane
