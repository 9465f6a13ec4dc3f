// The picture pipeline: BMP bytes of a 320x224 picture to the Genesis pixel map, and the
// 16-colour preparation with each of its options.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "picture/AutoPalette.h"
#include "picture/BmpFile.h"
#include "picture/ExactPicture.h"
#include "picture/Picture.h"
#include "picture/PictureReasons.h"
#include "picture/PixelMap.h"

namespace {

using namespace kestrane;

// kind 0: smooth gradients, as a drawn title screen has; kind 1: noise, every pixel its own
// colour (the worst case for the nearest-colour searches).
Bitmap Source(int kind) {
    Bitmap bitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    std::mt19937 random(11);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const uint32_t v = kind == 0 ? static_cast<uint32_t>((x * 255 / 319) << 16 |
                                                                 (y * 255 / 223) << 8 | ((x + y) * 255 / 542))
                                         : random() & 0xFFFFFF;
            bitmap.SetRawPixel(x, y, v);
        }
    }
    return bitmap;
}

void BM_BmpBytesToPixelMap(benchmark::State& state) {
    const std::vector<uint8_t> file = WriteBmp(Source(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        const Bitmap bitmap = ReadBmp(file);
        const PreparedPicture prepared = PreparePicture(bitmap, {});
        benchmark::DoNotOptimize(PictureToPixelMap(prepared.bitmap, false));
    }
    state.SetLabel(state.range(0) == 0 ? "gradient" : "noise");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_BmpBytesToPixelMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadBmp(benchmark::State& state) {
    const std::vector<uint8_t> file = WriteBmp(Source(1));
    for (auto _ : state) benchmark::DoNotOptimize(ReadBmp(file));
}
BENCHMARK(BM_ReadBmp)->Unit(benchmark::kMicrosecond);

enum Option { None, Depth32, Depth24, Depth16, Depth15, Depth8, Greyscale, AllOptions, Transparent16 };

void BM_PreparePicture(benchmark::State& state) {
    const auto option = static_cast<Option>(state.range(0));
    const Bitmap source = Source(static_cast<int>(state.range(1)));
    PictureOptions options;
    const char* names[] = {"none",    "depth 32",  "depth 24",    "depth 16",      "depth 15",
                           "depth 8", "greyscale", "all options", "transparent 16"};
    switch (option) {
        case None:
            break;
        case Depth32:
            options.depth32 = true;
            break;
        case Depth24:
            options.depth24 = true;
            break;
        case Depth16:
            options.depth16 = true;
            break;
        case Depth15:
            options.depth15 = true;
            break;
        case Depth8:
            options.depth8 = true;
            break;
        case Greyscale:
            options.greyscale = true;
            break;
        case AllOptions:
            options.depth32 = options.depth24 = options.depth16 = options.depth15 = options.depth8 = true;
            options.greyscale = true;
            break;
        case Transparent16:
            options.transparentNumber = 16;
            break;
    }
    for (auto _ : state) benchmark::DoNotOptimize(PreparePicture(source, options));
    state.SetLabel(std::string(names[option]) + (state.range(1) == 0 ? ", gradient" : ", noise"));
}
BENCHMARK(BM_PreparePicture)
    ->ArgsProduct({{None, Depth32, Depth24, Depth16, Depth15, Depth8, Greyscale, AllOptions, Transparent16},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_PictureToPixelMap(benchmark::State& state) {
    const Bitmap picture = PreparePicture(Source(1), {}).bitmap;
    for (auto _ : state) benchmark::DoNotOptimize(PictureToPixelMap(picture, false));
}
BENCHMARK(BM_PictureToPixelMap)->Unit(benchmark::kMicrosecond);

// A plasma of many hues: sums of waves drive hue and lightness, as in a colourful title.
Bitmap Plasma() {
    Bitmap bitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const double v = std::sin(x / 23.0) + std::sin(y / 17.0) + std::sin((x + y) / 31.0) +
                             std::sin(std::hypot(x - 160.0, y - 112.0) / 13.0);
            auto channel = [&](double phase) {
                return static_cast<uint8_t>(std::lround(127.5 + 127.5 * std::sin(v * 1.3 + phase)));
            };
            bitmap.SetPixel(x, y, {channel(0), channel(2.1), channel(4.2)});
        }
    }
    return bitmap;
}

// Choosing the palette lines and every tile's line (the mapping not included), in CPU time.
void BM_ChoosePaletteLines(benchmark::State& state) {
    const Bitmap source = Plasma();
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ChooseConsolePaletteLines(source, lines));
    state.SetLabel("plasma, " + std::to_string(lines) + (lines == 1 ? " line" : " lines"));
}
BENCHMARK(BM_ChoosePaletteLines)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// A picture already drawn for the console, each tile's colours from colorsOf(tile): black
// and some of the console's colours past it.
Bitmap Drawn(const std::function<std::vector<int>(int tile)>& colorsOf) {
    Bitmap bitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const std::vector<int> colors = colorsOf(y / 8 * 40 + x / 8);
            const int n = colors[(y % 8 * 8 + x % 8) % colors.size()] + 1;
            const Rgb color = {ConsoleLevels[n % 8], ConsoleLevels[n / 8 % 8], ConsoleLevels[n / 64 % 8]};
            bitmap.SetPixel(x, y, n == 0 ? Rgb{} : color);
        }
    }
    return bitmap;
}

// Taking a picture as drawn: kind 0, two lines the greedy packing finds; 1, tiles of 8, 8, 7,
// 7, 6, 6, 5, 5, 4 and 4 colours that only the search fits into four lines; 2, 300 tiles of
// 7 of 20 colours, where the search stops at its limit; 3, five tiles of 12 colours of their
// own among tiles of one, which the search refuses with each of the 61 colours for the
// backdrop; 4, the noise, refused at its first tile.
void BM_FitAsDrawn(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    Bitmap source;
    if (kind == 0) {
        source = Drawn([](int tile) {
            std::vector<int> colors = {-1};
            const int first = tile % 40 < 20 ? 0 : tile / 40 < 14 ? 100 : 3;
            for (int i = 0; i < (first == 3 ? 4 : 15); ++i) colors.push_back(first + i);
            return colors;
        });
    } else if (kind == 1) {
        source = Drawn([](int tile) {
            const int sizes[] = {8, 8, 7, 7, 6, 6, 5, 5, 4, 4};
            std::vector<int> colors = {-1};
            if (tile < 10) {
                int first = 0;
                for (int t = 0; t < tile; ++t) first += sizes[t];
                for (int i = 0; i < sizes[tile]; ++i) colors.push_back(first + i);
            }
            return colors;
        });
    } else if (kind == 2) {
        std::mt19937 random(5);
        std::vector<std::vector<int>> tiles(1120, std::vector<int>{-1});
        for (int tile = 0; tile < 300; ++tile) {
            std::vector<int> pool(20);
            for (int i = 0; i < 20; ++i) pool[i] = i;
            std::shuffle(pool.begin(), pool.end(), random);
            tiles[tile].insert(tiles[tile].end(), pool.begin(), pool.begin() + 7);
        }
        source = Drawn([&](int tile) { return tiles[tile]; });
    } else if (kind == 3) {
        source = Drawn([](int tile) {
            std::vector<int> colors = {-1};
            if (tile < 5)
                for (int i = 0; i < 12; ++i) colors.push_back(tile * 12 + i);
            else
                colors.push_back(tile % 60);
            return colors;
        });
    } else {
        source = Source(1);
    }
    const ExactFit fit = FitAsDrawn(source);
    const char* names[] = {"greedy", "searched", "search limit", "every backdrop", "noise"};
    const bool limit = !fit.picture && fit.misfit->why == PictureReason::TileLineSearchLimit;
    const char* outcome = fit.picture ? "fits" : limit ? "limit" : "refused";
    for (auto _ : state) benchmark::DoNotOptimize(FitAsDrawn(source));
    state.SetLabel(std::string(names[kind]) + ", " + outcome);
}
BENCHMARK(BM_FitAsDrawn)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
