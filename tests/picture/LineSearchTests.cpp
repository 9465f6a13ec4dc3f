// The local search over whole palette lines that follows the alternation between tiles
// and lines: never worse than where it starts, the same every time, entry 0 shared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "palette/PaletteLine.h"
#include "picture/Dither.h"
#include "picture/LineSearch.h"
#include "picture/PaletteSearch.h"

namespace kestrane {
namespace {

using namespace palette_search;

// Four bands of hue across, each with its own shades down, and a little grain.
Bitmap HueBands(int width, int height) {
    Bitmap bitmap(width, height, PixelFormat::Bpp24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int band = x * 4 / width;
            const double shade = 0.25 + 0.75 * y / height + ((x * 7 + y * 13) % 5) * 0.02;
            const double hue[4][3] = {{1, 0.2, 0.1}, {0.2, 0.9, 0.3}, {0.2, 0.3, 1}, {0.9, 0.8, 0.2}};
            auto level = [&](int c) {
                return static_cast<uint8_t>(std::lround(std::min(1.0, hue[band][c] * shade) * 255));
            };
            bitmap.SetPixel(x, y, {level(0), level(1), level(2)});
        }
    }
    return bitmap;
}

// A deliberately plain start: each line chosen from one quarter of the picture across,
// black shared.
std::vector<std::vector<int>> QuarterLines(const Bitmap& picture) {
    std::vector<std::vector<int>> lines;
    for (int q = 0; q < 4; ++q) {
        HistogramBuilder histogram(HistogramBits);
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = q * picture.Width() / 4; x < (q + 1) * picture.Width() / 4; ++x)
                histogram.Add(picture.GetPixel(x, y));
        }
        std::vector<Sample> samples = histogram.Samples();
        lines.push_back(samples.empty() ? std::vector<int>{} : InitialPalette(samples, {0}));
    }
    return lines;
}

// Entry 0 is the same colour in every line that has colours; no line repeats a colour or
// holds more than 16.
void ExpectWellFormed(const std::vector<std::vector<int>>& lines) {
    int shared = -1;
    for (const auto& line : lines) {
        if (line.empty()) continue;
        if (shared < 0) shared = line[0];
        EXPECT_EQ(line[0], shared);
        EXPECT_LE(line.size(), size_t{16});
        std::vector<int> sorted = line;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    }
}

struct SearchCase {
    std::string name;
    Bitmap picture;
};

TEST(LineSearch, NeverWorseThanItsStartAndTheSameEveryTime) {
    const std::vector<SearchCase> cases = {
        {"rainbow", test_pictures::Rainbow(96, 64)},
        {"hue bands", HueBands(128, 64)},
        {"one tile", test_pictures::Rainbow(8, 8)},
        {"partial tiles", HueBands(37, 19)},
    };
    for (const SearchCase& c : cases) {
        for (bool mixes : {false, true}) {
            SCOPED_TRACE(c.name + (mixes ? ", with mixes" : ", nearest colours"));
            const TiledPixels tiled = TilesOf(c.picture);
            const TileScore score{mixes, 0.3f};
            const std::vector<std::vector<int>> start = QuarterLines(c.picture);
            const std::vector<std::vector<int>> found = ImproveLines(tiled, start, score);
            EXPECT_LE(LinesError(tiled, found, score), LinesError(tiled, start, score));
            EXPECT_EQ(ImproveLines(tiled, start, score), found);
            ExpectWellFormed(found);
        }
    }
}

// Four copies of one line serve the tiles no better than one: the search re-seeds the
// idle copies where the picture is shown worst and the error falls clearly.
TEST(LineSearch, IdleCopiesOfALineArePutToWork) {
    const Bitmap picture = HueBands(128, 64);
    const TiledPixels tiled = TilesOf(picture);
    std::vector<Sample> samples = Histogram(picture, HistogramBits);
    const std::vector<int> one = RefinePalette(samples, InitialPalette(samples, {0}), 1);
    const std::vector<std::vector<int>> copies(4, one);
    for (bool mixes : {false, true}) {
        SCOPED_TRACE(mixes ? "with mixes" : "nearest colours");
        const TileScore score{mixes, 0.3f};
        const std::vector<std::vector<int>> found = ImproveLines(tiled, copies, score);
        EXPECT_LT(LinesError(tiled, found, score), 0.8 * LinesError(tiled, copies, score));
        ExpectWellFormed(found);
        const std::vector<uint8_t> lines = BestLinesOfTiles(tiled, found, score);
        EXPECT_GT(std::count(lines.begin(), lines.end(), uint8_t{0}), 0);
        EXPECT_LT(std::count(lines.begin(), lines.end(), uint8_t{0}), static_cast<long>(lines.size()));
    }
}

// Console colour numbers of greys: red + 8 green + 64 blue, all at one level.
int ConsoleGrey(int level) {
    return level * (1 + 8 + 64);
}

// What the check of dithered lines sees: nothing for a picture shown exactly, the tone of a
// dithered ramp through its blur, and the dithering's noise pixel by pixel.
TEST(ShownError, CountsToneAndNoise) {
    const Bitmap ramp = test_pictures::GreyRamp(64, 32);
    const TiledPixels tiled = TilesOf(ramp);
    const ShownError shown(ramp, tiled);
    const std::vector<uint8_t> allOnZero(tiled.tileCount, 0);
    const DitherOptions diffused{DitherMode::FloydSteinberg, 100};
    const DitherOptions plain{DitherMode::None, 100};
    const std::vector<std::vector<int>> blackWhite = {{ConsoleGrey(0), ConsoleGrey(7)}};
    std::vector<int> greys;
    for (int level = 0; level < 8; ++level) greys.push_back(ConsoleGrey(level));
    const double twoUndithered = shown.Of(blackWhite, allOnZero, plain);
    const double twoDithered = shown.Of(blackWhite, allOnZero, diffused);
    const double eightDithered = shown.Of({greys}, allOnZero, diffused);
    EXPECT_LT(twoDithered, twoUndithered);  // the blur sees the tone come right
    EXPECT_LT(eightDithered, twoDithered);  // finer steps make less noise
    EXPECT_GT(eightDithered, 0.0);

    Bitmap flat(16, 16, PixelFormat::Bpp24);
    const Rgb grey = ConsoleColorOfWord(WordOfConsoleIndex(ConsoleGrey(3)));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) flat.SetPixel(x, y, grey);
    const TiledPixels flatTiles = TilesOf(flat);
    EXPECT_NEAR(
        ShownError(flat, flatTiles).Of({greys, {ConsoleGrey(0), ConsoleGrey(3)}}, {0, 1, 0, 1}, diffused),
        0.0, 1e-3);

    // A grey a little off the console's: black and white dithered come nearer once blurred,
    // but their noise is far worse than the nearest grey shown flat.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) flat.SetPixel(x, y, {Rgb{128, 128, 128}});
    const ShownError offGrey(flat, flatTiles);
    EXPECT_LT(offGrey.Of({{ConsoleGrey(0), ConsoleGrey(3)}}, {0, 0, 0, 0}, plain),
              offGrey.Of(blackWhite, {0, 0, 0, 0}, diffused));
}

}  // namespace
}  // namespace kestrane
