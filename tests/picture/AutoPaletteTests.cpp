// The auto palette core: the console's colours, the choice of 16 of them, the mapping
// with and without dithering, and the colour difference the benchmark measures with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "picture/AutoPalette.h"
#include "picture/ColorSpace.h"
#include "picture/Picture.h"
#include "util/Error.h"

namespace kestrane {
namespace {

using test_pictures::GreyRamp;
using test_pictures::MeanDifference;
using test_pictures::Rainbow;

// ---- Pictures the tests work on.

Bitmap Filled(int width, int height, Rgb color) {
    Bitmap bitmap(width, height, PixelFormat::Bpp24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, color);
    return bitmap;
}

Bitmap Noise(uint32_t seed, int width = PictureWidth, int height = PictureHeight) {
    Bitmap bitmap(width, height, PixelFormat::Bpp24);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.SetRawPixel(x, y, random() & 0xFFFFFF);
    return bitmap;
}

// Stripes of a few console colours: a picture the console can show exactly.
Bitmap ConsoleStripes(const std::vector<uint16_t>& words) {
    Bitmap bitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x)
            bitmap.SetPixel(x, y, ConsoleColorOfWord(words[(x / 7 + y / 5) % words.size()]));
    return bitmap;
}

std::vector<Rgb> ShownColors(const PaletteLine& words) {
    std::vector<Rgb> shown;
    for (uint16_t word : words) shown.push_back(ConsoleColorOfWord(word));
    return shown;
}

std::set<uint32_t> IndicesUsed(const Bitmap& picture) {
    std::set<uint32_t> used;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) used.insert(picture.RawPixel(x, y));
    return used;
}

// ---- The console's colours.

TEST(ConsoleColor, WordsShowTheMeasuredLevels) {
    struct Case {
        uint16_t word;
        Rgb shown;
    };
    const Case cases[] = {
        {0x0000, {0, 0, 0}},       {0x0EEE, {255, 255, 255}}, {0x000E, {255, 0, 0}},
        {0x00E0, {0, 255, 0}},     {0x0E00, {0, 0, 255}},     {0x0246, {116, 87, 52}},
        {0x08AC, {206, 172, 144}}, {0x0135, {87, 52, 0}},  // odd nibbles: the low bit is ignored
        {0x0FFF, {255, 255, 255}}, {0xF000, {0, 0, 0}},    // the top nibble is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("word " + std::to_string(c.word));
        EXPECT_EQ(ConsoleColorOfWord(c.word), c.shown);
    }
}

TEST(ConsoleColor, PaletteFileHoldsTheWordsHighByteFirstThenZeros) {
    PaletteLine words{};
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(0x0E02 + 0x22 * i);
    const std::array<uint8_t, 64> file = PaletteFileOf(words);
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(file[2 * i], words[i] >> 8);
        EXPECT_EQ(file[2 * i + 1], words[i] & 0xFF);
    }
    EXPECT_TRUE(std::all_of(file.begin() + 32, file.end(), [](uint8_t b) { return b == 0; }));
}

TEST(ConsoleColor, RenderShowsEachPixelThroughItsEntry) {
    Bitmap picture(3, 2, PixelFormat::Bpp4, Standard16Colors());
    PaletteLine words{};
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(i * 0x0111 & 0x0EEE);
    const uint32_t values[6] = {0, 15, 7, 1, 14, 8};
    for (int i = 0; i < 6; ++i) picture.SetRawPixel(i % 3, i / 3, values[i]);
    const Bitmap shown = RenderAsConsoleShows(picture, words);
    ASSERT_EQ(shown.Format(), PixelFormat::Bpp24);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(shown.GetPixel(i % 3, i / 3), ConsoleColorOfWord(words[values[i]]));
}

TEST(ConsoleColor, RenderRefusesWhatIsNoPaletteIndex) {
    const PaletteLine words{};
    try {
        RenderAsConsoleShows(Filled(2, 2, {1, 2, 3}), words);
        FAIL() << "a 24-bit picture was rendered";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::WrongInput);
    }
    Bitmap eightBit(2, 2, PixelFormat::Bpp8, HalftonePalette());
    eightBit.SetRawPixel(1, 1, 16);
    EXPECT_THROW(RenderAsConsoleShows(eightBit, words), Error);
}

// ---- Choosing the palette.

struct NamedPicture {
    std::string name;
    Bitmap (*make)();
};

class EveryPicture : public ::testing::TestWithParam<NamedPicture> {};

TEST_P(EveryPicture, ChoosesOnlyConsoleColoursFromDarkToLight) {
    const PaletteLine words = ChooseConsolePalette(GetParam().make());
    float previous = -1;
    for (uint16_t word : words) {
        SCOPED_TRACE("word " + std::to_string(word));
        EXPECT_EQ(word & 0xF111, 0) << "a colour the console cannot show exactly";
        const float lightness = PerceptualOf(ConsoleColorOfWord(word)).L;
        EXPECT_GE(lightness, previous);
        previous = lightness;
    }
}

TEST_P(EveryPicture, GivesTheSameResultEveryTime) {
    const Bitmap source = GetParam().make();
    const DitherOptions modes[] = {
        {DitherMode::None, 100}, {DitherMode::FloydSteinberg, 100}, {DitherMode::Bayer, 60}};
    for (const DitherOptions& dither : modes) {
        const AutoPalettePicture first = PrepareAutoPalette(source, dither);
        const AutoPalettePicture second = PrepareAutoPalette(source, dither);
        EXPECT_EQ(first.words, second.words);
        EXPECT_TRUE(first.bitmap == second.bitmap);
    }
}

TEST_P(EveryPicture, MapsToA4BitPictureIndexingThePalette) {
    const Bitmap source = GetParam().make();
    const AutoPalettePicture result = PrepareAutoPalette(source);
    ASSERT_EQ(result.bitmap.Format(), PixelFormat::Bpp4);
    EXPECT_EQ(result.bitmap.Width(), source.Width());
    EXPECT_EQ(result.bitmap.Height(), source.Height());
    EXPECT_EQ(result.bitmap.ColorTable(), ShownColors(result.words));
    // What the bitmap shows through its table is what the console shows through the words.
    EXPECT_TRUE(RenderAsConsoleShows(result.bitmap, result.words) ==
                ConvertFormat(result.bitmap, PixelFormat::Bpp24));
}

TEST_P(EveryPicture, ShowsThePictureBetterThanTheFixedTable) {
    const Bitmap source = GetParam().make();
    const AutoPalettePicture result = PrepareAutoPalette(source);
    const double automatic = MeanDifference(source, RenderAsConsoleShows(result.bitmap, result.words));
    // The fixed table at its best: each of its colours shown as the nearest console colour.
    const Bitmap fixed = PreparePicture(source, {}).bitmap;
    std::vector<Rgb> snapped = fixed.ColorTable();
    for (Rgb& c : snapped) {
        auto level = [](uint8_t v) {
            return *std::min_element(ConsoleLevels.begin(), ConsoleLevels.end(),
                                     [v](int a, int b) { return std::abs(a - v) < std::abs(b - v); });
        };
        c = {level(c.r), level(c.g), level(c.b)};
    }
    Bitmap fixedShown(source.Width(), source.Height(), PixelFormat::Bpp24);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) fixedShown.SetPixel(x, y, snapped[fixed.RawPixel(x, y)]);
    EXPECT_LT(automatic, MeanDifference(source, fixedShown));
}

INSTANTIATE_TEST_SUITE_P(Pictures, EveryPicture,
                         ::testing::Values(NamedPicture{"rainbow", [] { return Rainbow(); }},
                                           NamedPicture{"grey", [] { return GreyRamp(); }},
                                           NamedPicture{"noise", [] { return Noise(7); }},
                                           NamedPicture{"small", [] { return Rainbow(13, 5); }}),
                         [](const auto& info) { return info.param.name; });

TEST(ChoosePalette, ShowsAPictureOfConsoleColoursExactly) {
    const std::vector<std::vector<uint16_t>> sets = {
        {0x0000, 0x0EEE},
        {0x000E, 0x00E0, 0x0E00, 0x0246, 0x0864, 0x0ACE, 0x0222},
        {0x0000, 0x0002, 0x0004, 0x0006, 0x0008, 0x000A, 0x000C, 0x000E, 0x0200, 0x0400, 0x0600, 0x0800,
         0x0A00, 0x0C00, 0x0E00, 0x0EEE},
    };
    for (const auto& set : sets) {
        SCOPED_TRACE(std::to_string(set.size()) + " colours");
        const Bitmap source = ConsoleStripes(set);
        const AutoPalettePicture result = PrepareAutoPalette(source);
        EXPECT_TRUE(RenderAsConsoleShows(result.bitmap, result.words) == source);
        EXPECT_EQ(std::set<uint16_t>(result.words.begin(), result.words.end()),
                  std::set<uint16_t>(set.begin(), set.end()));
    }
}

TEST(ChoosePalette, AFlatPictureFillsEveryEntryWithItsColour) {
    const Bitmap source = Filled(40, 30, {90, 140, 30});
    const AutoPalettePicture result = PrepareAutoPalette(source);
    const Rgb nearest = ConsoleColorOfWord(result.words[0]);
    for (uint16_t word : result.words) EXPECT_EQ(word, result.words[0]);
    EXPECT_EQ(IndicesUsed(result.bitmap), std::set<uint32_t>{0});
    // One of the console colours around it.
    EXPECT_EQ(nearest.r, 87);
    EXPECT_EQ(nearest.g, 144);
    EXPECT_TRUE(nearest.b == 0 || nearest.b == 52) << int{nearest.b};
}

TEST(ChoosePalette, DoesNotDependOnThePixelFormat) {
    const Bitmap source = Rainbow();
    EXPECT_EQ(ChooseConsolePalette(source), ChooseConsolePalette(ConvertFormat(source, PixelFormat::Bpp32)));
    const Bitmap indexed = ConvertFormat(source, PixelFormat::Bpp8);
    EXPECT_EQ(ChooseConsolePalette(indexed),
              ChooseConsolePalette(ConvertFormat(indexed, PixelFormat::Bpp24)));
}

TEST(ChoosePalette, RefusesBadInput) {
    try {
        ChooseConsolePalette(Bitmap(0, 0, PixelFormat::Bpp24));
        FAIL() << "an empty picture was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::WrongInput);
    }
    for (int strength : {-1, 101}) {
        SCOPED_TRACE(strength);
        try {
            PrepareAutoPalette(GreyRamp(16, 4), {DitherMode::FloydSteinberg, strength});
            FAIL() << "strength accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Assertion);
        }
    }
    EXPECT_THROW(MapToPalette(GreyRamp(16, 4), {}, {}), Error);
    EXPECT_THROW(MapToPalette(GreyRamp(16, 4), std::vector<Rgb>(17), {}), Error);
}

// ---- Dithering.

const std::vector<Rgb> BlackAndWhite = {{0, 0, 0}, {255, 255, 255}};

// The mean CIELAB lightness of each 8x8 block, the way the eye averages fine patterns.
std::vector<double> BlockLightness(const Bitmap& picture) {
    std::vector<double> blocks;
    for (int by = 0; by + 8 <= picture.Height(); by += 8) {
        for (int bx = 0; bx + 8 <= picture.Width(); bx += 8) {
            double linear = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) linear += SrgbToLinear(picture.GetPixel(x, y).g);
            const double Y = linear / 64;
            blocks.push_back(Y > 0.008856 ? 116 * std::cbrt(Y) - 16 : 903.3 * Y);
        }
    }
    return blocks;
}

double BlockError(const Bitmap& source, const Bitmap& mapped) {
    const std::vector<double> a = BlockLightness(source), b = BlockLightness(mapped);
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
    return sum / a.size();
}

class DitherModes : public ::testing::TestWithParam<DitherMode> {};

TEST_P(DitherModes, StrengthZeroIsNoDithering) {
    const Bitmap source = Rainbow();
    const PaletteLine words = ChooseConsolePalette(source);
    EXPECT_TRUE(MapToPalette(source, ShownColors(words), {GetParam(), 0}) ==
                MapToPalette(source, ShownColors(words), {DitherMode::None, 100}));
}

TEST_P(DitherModes, AFlatPaletteColourStaysFlat) {
    const std::vector<Rgb> palette = {{0, 0, 0}, {52, 87, 255}, {255, 255, 255}, {144, 144, 144}};
    for (size_t entry = 0; entry < palette.size(); ++entry) {
        const Bitmap mapped = MapToPalette(Filled(48, 24, palette[entry]), palette, {GetParam(), 100});
        EXPECT_EQ(IndicesUsed(mapped), std::set<uint32_t>{static_cast<uint32_t>(entry)});
    }
}

TEST_P(DitherModes, AFlatColourOfAnAutoPaletteStaysFlat) {
    const AutoPalettePicture result = PrepareAutoPalette(Filled(48, 24, {100, 30, 200}), {GetParam(), 100});
    EXPECT_EQ(IndicesUsed(result.bitmap).size(), 1u);
}

TEST_P(DitherModes, KeepsTheAverageToneOfAGreyRamp) {
    const Bitmap source = GreyRamp(256, 32);
    const Bitmap plain = MapToPalette(source, BlackAndWhite, {DitherMode::None, 100});
    const Bitmap half = MapToPalette(source, BlackAndWhite, {GetParam(), 50});
    const Bitmap full = MapToPalette(source, BlackAndWhite, {GetParam(), 100});
    const double plainError = BlockError(source, plain), halfError = BlockError(source, half),
                 fullError = BlockError(source, full);
    EXPECT_LT(fullError, plainError / 4);
    EXPECT_LT(halfError, plainError);
    EXPECT_LT(fullError, halfError);
}

TEST_P(DitherModes, MixesOnlyTheTwoNearestColoursForAMidTone) {
    const std::vector<Rgb> palette = {{0, 0, 0}, {255, 0, 0}, {87, 87, 87}, {172, 172, 172}, {255, 255, 255}};
    const Bitmap mapped = MapToPalette(Filled(64, 64, {128, 128, 128}), palette, {GetParam(), 100});
    EXPECT_EQ(IndicesUsed(mapped), (std::set<uint32_t>{2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Modes, DitherModes,
                         ::testing::Values(DitherMode::FloydSteinberg, DitherMode::Bayer,
                                           DitherMode::Pattern),
                         [](const auto& info) {
                             return info.param == DitherMode::FloydSteinberg ? std::string("FloydSteinberg")
                                    : info.param == DitherMode::Bayer        ? std::string("Bayer")
                                                                             : std::string("Pattern");
                         });

// ---- The RGB closeness.

double MeanRgbError(const Bitmap& source, const Bitmap& shown) {
    double sum = 0;
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const Rgb p = source.GetPixel(x, y), q = shown.GetPixel(x, y);
            sum += std::hypot(p.r - q.r, p.g - q.g, p.b - q.b);
        }
    }
    return sum / (static_cast<double>(source.Width()) * source.Height());
}

TEST(RgbCloseness, IsOffByDefault) {
    EXPECT_EQ(DitherOptions{}.rgbWeight, 0);
    const Bitmap source = Noise(11, 64, 48);
    for (int lines : {1, 4}) {
        SCOPED_TRACE(lines);
        const AutoPalettePicture plain = PrepareAutoPalette(source, {}, lines);
        const AutoPalettePicture zero = PrepareAutoPalette(source, {DitherMode::None, 100, 0}, lines);
        EXPECT_TRUE(plain.bitmap == zero.bitmap);
        EXPECT_EQ(plain.tileLine, zero.tileLine);
    }
}

// A red lies perceptually nearer an orange, in RGB nearer a lighter red.
TEST(RgbCloseness, APixelTakesTheColourNearerInRgb) {
    const std::vector<Rgb> palette = {{196, 60, 4}, {235, 47, 41}};
    const Bitmap source = Filled(8, 8, {200, 40, 40});
    EXPECT_EQ(IndicesUsed(MapToPalette(source, palette, {})), std::set<uint32_t>{0});
    EXPECT_EQ(IndicesUsed(MapToPalette(source, palette, {DitherMode::None, 100, RgbClosenessWeight})),
              std::set<uint32_t>{1});
}

TEST(RgbCloseness, LowersThePicturesRgbError) {
    for (const Bitmap& source : {Rainbow(), Noise(5, 96, 64)}) {
        for (int lines : {1, 4}) {
            for (DitherMode mode :
                 {DitherMode::None, DitherMode::FloydSteinberg, DitherMode::Bayer, DitherMode::Pattern}) {
                SCOPED_TRACE(std::to_string(lines) + " lines, mode " +
                             std::to_string(static_cast<int>(mode)));
                // Against the perceptual measure alone: error diffusion's own RGB weight off.
                const double plain = MeanRgbError(
                    source, RenderAsConsoleShows(PrepareAutoPalette(source, {mode, 100, 0, 0}, lines)));
                const double rgb = MeanRgbError(source, RenderAsConsoleShows(PrepareAutoPalette(
                                                            source, {mode, 100, RgbClosenessWeight}, lines)));
                EXPECT_LT(rgb, plain);
            }
        }
    }
}

// Error diffusion weighs the RGB error even with the perceptual closeness: its choice
// then keeps the mean of neighbouring pixels nearer the picture, blurred or not.
TEST(RgbCloseness, ErrorDiffusionWeighsItByDefaultWithSeveralLines) {
    EXPECT_GT(DitherOptions{}.diffusionRgbWeight, 0);
    for (const Bitmap& source : {Rainbow(), Noise(5, 96, 64)}) {
        for (int lines : {1, 4}) {
            SCOPED_TRACE(lines);
            const double perceptual =
                MeanRgbError(source, RenderAsConsoleShows(PrepareAutoPalette(
                                         source, {DitherMode::FloydSteinberg, 100, 0, 0}, lines)));
            const double weighed = MeanRgbError(
                source,
                RenderAsConsoleShows(PrepareAutoPalette(source, {DitherMode::FloydSteinberg, 100}, lines)));
            // One line keeps the perceptual choice, so that one-line pictures stay as they were.
            if (lines == 1) {
                EXPECT_EQ(weighed, perceptual);
            } else {
                EXPECT_LT(weighed, perceptual);
            }
        }
    }
}

TEST(RgbCloseness, RefusesANegativeWeight) {
    for (const DitherOptions dither :
         {DitherOptions{DitherMode::None, 100, -1}, DitherOptions{DitherMode::FloydSteinberg, 100, 0, -1}}) {
        try {
            MapToPalette(GreyRamp(16, 4), BlackAndWhite, dither);
            FAIL() << "a negative weight was taken";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Assertion);
        }
    }
}

TEST(Dither, OrderedModesRepeatEveryFourPixelsAndKeepTheTone) {
    for (const DitherMode mode : {DitherMode::Bayer, DitherMode::Pattern}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const Bitmap mapped = MapToPalette(Filled(16, 16, {128, 128, 128}), BlackAndWhite, {mode, 100});
        int white = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                EXPECT_EQ(mapped.RawPixel(x, y), mapped.RawPixel(x % 4, y % 4));
                white += mapped.RawPixel(x, y) == 1;
            }
        }
        // The eye adds light: the share of white pixels is grey 128's linear light, about 22%.
        EXPECT_NEAR(white / 256.0, SrgbToLinear(128), 1.0 / 16);
    }
}

TEST(Dither, PatternOfAPixelDependsOnItsColourAndPlaceAlone) {
    // A photograph-like picture and the same with every other row replaced: the rows kept
    // map exactly as before, and mapping twice gives the same pixels.
    const Bitmap source = Noise(3, 64, 32);
    Bitmap changed = source;
    for (int y = 1; y < 32; y += 2)
        for (int x = 0; x < 64; ++x) changed.SetPixel(x, y, {static_cast<uint8_t>(4 * x), 0, 200});
    const std::vector<Rgb> palette = ShownColors(ChooseConsolePalette(source));
    const DitherOptions dither{DitherMode::Pattern, 100};
    const Bitmap mapped = MapToPalette(source, palette, dither),
                 mappedChanged = MapToPalette(changed, palette, dither);
    EXPECT_EQ(mapped, MapToPalette(source, palette, dither));
    for (int y = 0; y < 32; y += 2)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(mapped.RawPixel(x, y), mappedChanged.RawPixel(x, y)) << x << "," << y;
}

TEST(Dither, FloydSteinbergErrorDoesNotRunAway) {
    // Colours far outside the palette: carried error must not flip pixels to the far end.
    const std::vector<Rgb> palette = {{52, 52, 52}, {87, 87, 87}};
    const Bitmap mapped = MapToPalette(Filled(64, 8, {0, 0, 0}), palette, {DitherMode::FloydSteinberg, 100});
    EXPECT_EQ(IndicesUsed(mapped), std::set<uint32_t>{0});
}

// ---- The colour difference the benchmark reports.

TEST(ColorDifference, Ciede2000MatchesPublishedPairs) {
    // From Sharma, Wu and Dalal's test data for CIEDE2000.
    struct Pair {
        Lab first, second;
        double difference;
    };
    const Pair pairs[] = {
        {{50, 2.6772f, -79.7751f}, {50, 0, -82.7485f}, 2.0425},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.5f, 0}, {73, 25, -18}, 27.1492},
        {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644},
        {{2.0776f, 0.0795f, -1.1350f}, {0.9033f, -0.0636f, -0.5514f}, 0.9082},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.difference);
        EXPECT_NEAR(Ciede2000(p.first, p.second), p.difference, 1e-3);
        EXPECT_NEAR(Ciede2000(p.second, p.first), p.difference, 1e-3);
    }
}

TEST(ColorDifference, CieLabOfTheEnds) {
    const Lab white = CieLabOf({255, 255, 255}), black = CieLabOf({0, 0, 0});
    EXPECT_NEAR(white.L, 100, 0.01);
    EXPECT_NEAR(white.a, 0, 0.01);
    EXPECT_NEAR(white.b, 0, 0.01);
    EXPECT_NEAR(black.L, 0, 0.01);
    const Lab red = CieLabOf({255, 0, 0});
    EXPECT_NEAR(red.L, 53.24, 0.05);
    EXPECT_NEAR(red.a, 80.09, 0.05);
    EXPECT_NEAR(red.b, 67.20, 0.05);
}

}  // namespace
}  // namespace kestrane
