// Pictures of more colours (shadowed tiles, row palettes, both) against the four-line picture:
// for each picture and dither mode (none, Floyd-Steinberg), the mean CIE76 error per pixel of
// the screen the console shows against the source, each technique's error over the four
// lines', the colours on screen, the seam ratio (the mean change of the error between
// neighbouring pixels across 8x8 tile borders over the same inside tiles; 1.0 shows no
// seam) and the CPU time of the whole preparation (the four-line picture included), the
// median of --runs runs in the thread's processor time. bench/morecolours/run.sh makes the
// pictures and runs it.
//
// With --save FOLDER every screen is written there as a PNG (picture-mode-dither.png);
// --undithered leaves out Floyd-Steinberg, --dithered the undithered pictures, --both-only measures four lines and both
// techniques alone (for a quick look while the planner changes).
//
//   kestrane_more_colours_bench PICTURE... [--save FOLDER] [--runs N] [--undithered | --dithered] [--both-only]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "imageio/ImageDecoders.h"
#include "imageio/PngEncoder.h"
#include "picture/ColorSpace.h"
#include "picture/MoreColours.h"
#include "util/FileIo.h"

namespace {

using namespace kestrane;
namespace fs = std::filesystem;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double SeamRatio(const Bitmap& screen, const Bitmap& source) {
    const int w = source.Width(), h = source.Height();
    std::vector<Lab> error(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Lab s = CieLabOf(screen.GetPixel(x, y)), p = CieLabOf(source.GetPixel(x, y));
            error[static_cast<size_t>(y) * w + x] = {s.L - p.L, s.a - p.a, s.b - p.b};
        }
    }
    double across = 0, inside = 0;
    long acrossCount = 0, insideCount = 0;
    auto add = [&](size_t i, size_t j, bool border) {
        const double d = std::sqrt(SquaredDistance(error[i], error[j]));
        (border ? across : inside) += d;
        ++(border ? acrossCount : insideCount);
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (x + 1 < w) add(i, i + 1, (x + 1) % 8 == 0);
            if (y + 1 < h) add(i, i + w, (y + 1) % 8 == 0);
        }
    }
    const double inMean = inside / std::max(1L, insideCount);
    return inMean > 0 ? across / std::max(1L, acrossCount) / inMean : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> pictures;
    fs::path save;
    int runs = 1;
    bool undithered = false, dithered = false, bothOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--save" && i + 1 < argc) {
            save = argv[++i];
        } else if (arg == "--undithered") {
            undithered = true;
        } else if (arg == "--dithered") {
            dithered = true;
        } else if (arg == "--both-only") {
            bothOnly = true;
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            pictures.emplace_back(arg);
        }
    }
    if (pictures.empty()) {
        std::cerr << "usage: kestrane_more_colours_bench PICTURE... [--save FOLDER] [--runs N] [--undithered | --dithered] "
                     "[--both-only]\n";
        return 2;
    }
    struct Mode {
        const char* name;
        bool shadow, rows;
    };
    const Mode modes[] = {{"four", false, false}, {"shadow", true, false}, {"rows", false, true}, {"both", true, true}};
    const std::pair<const char*, DitherMode> dithers[] = {{"none", DitherMode::None},
                                                          {"floyd-steinberg", DitherMode::FloydSteinberg}};
    const PictureLoader loader = FilePictureLoader();
    for (const auto& [ditherName, ditherMode] : dithers) {
        if (undithered && ditherMode != DitherMode::None) continue;
        if (dithered && ditherMode == DitherMode::None) continue;
        std::printf("\n### Dither: %s\n\n", ditherName);
        std::printf("| Picture | Four lines | Shadow | Rows | Both | Colours: four / shadow / rows / both "
                    "| Seams: four / both | CPU: shadow / rows / both |\n");
        std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
        std::vector<double> ratios[4];
        double slowest = 0;
        for (const fs::path& path : pictures) {
            const Bitmap source = loader.Load(path);
            double error[4]{}, seconds[4]{}, seams[4]{};
            int colours[4]{};
            for (int m = 0; m < 4; ++m) {
                if (bothOnly && (m == 1 || m == 2)) {
                    error[m] = error[0];
                    continue;
                }
                MoreColoursOptions options;
                options.shadow = modes[m].shadow;
                options.rowPalettes = modes[m].rows;
                options.dither.mode = ditherMode;
                std::vector<double> times;
                MoreColoursPicture picture;
                for (int r = 0; r < runs; ++r) {
                    const double start = ThreadSeconds();
                    picture = PrepareMoreColours(source, options);
                    times.push_back(ThreadSeconds() - start);
                }
                std::sort(times.begin(), times.end());
                seconds[m] = times[times.size() / 2];
                slowest = std::max(slowest, seconds[m]);
                const Bitmap screen = DrawMoreColoursScreen(picture);
                error[m] = ShownErrorCie76(screen, source);
                colours[m] = ColoursOnScreen(screen);
                seams[m] = SeamRatio(screen, source);
                if (!save.empty()) {
                    fs::create_directories(save);
                    WriteFileAtomically(save / (path.stem().string() + "-" + modes[m].name + "-" + ditherName + ".png"),
                                        EncodePng(screen));
                }
            }
            for (int m = 0; m < 4; ++m) ratios[m].push_back(error[0] > 0 ? error[m] / error[0] : 1);
            std::printf("| %s | %.2f | %.3f | %.3f | %.3f | %d / %d / %d / %d | %.3f / %.3f | %.0f / %.0f / %.0f ms |\n",
                        path.stem().string().c_str(), error[0], error[1] / error[0], error[2] / error[0],
                        error[3] / error[0], colours[0], colours[1], colours[2], colours[3], seams[0], seams[3],
                        seconds[1] * 1000, seconds[2] * 1000, seconds[3] * 1000);
            std::fflush(stdout);
        }
        auto mean = [](const std::vector<double>& v) {
            double s = 0;
            for (double x : v) s += x;
            return v.empty() ? 0 : s / v.size();
        };
        std::printf("| **mean of ratios** | | **%.3f** | **%.3f** | **%.3f** | | | slowest %.0f ms |\n",
                    mean(ratios[1]), mean(ratios[2]), mean(ratios[3]), slowest * 1000);
    }
    return 0;
}
