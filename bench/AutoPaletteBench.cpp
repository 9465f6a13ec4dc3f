// How close the console's picture comes to the source: the mean CIEDE2000 difference per
// pixel for the auto palette, for the fixed 16-colour table and for ImageMagick's own
// 16 colours snapped to the console's levels, and the auto palette's time per picture.
//
// kestrane_autopalette_bench NAME SOURCE.bmp IMAGEMAGICK16.bmp [NAME SOURCE IM16]...
// prints a Markdown table. Every picture must be 24 or 32 bits, 320x224 is not required.
//
// kestrane_autopalette_bench --lines NAME SOURCE.bmp IMAGEMAGICK61.bmp [...] prints the table
// of palette lines instead: one line against four, and ImageMagick's 61 colours snapped to
// the console's levels (no tile limit: a reference), with the time of four lines.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "picture/AutoPalette.h"
#include "picture/BmpFile.h"
#include "picture/ColorSpace.h"
#include "picture/Picture.h"
#include "util/FileIo.h"

namespace {

using namespace kestrane;

uint8_t NearestLevel(uint8_t component) {
    int best = 0;
    for (int i = 1; i < 8; ++i) {
        if (std::abs(ConsoleLevels[i] - component) < std::abs(ConsoleLevels[best] - component)) best = i;
    }
    return ConsoleLevels[best];
}

// A colour as the console shows it when a user picks the nearest console colour for it.
Rgb Snapped(Rgb c) {
    return {NearestLevel(c.r), NearestLevel(c.g), NearestLevel(c.b)};
}

double MeanDifference(const Bitmap& source, const Bitmap& shown) {
    double sum = 0;
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            sum += Ciede2000(CieLabOf(source.GetPixel(x, y)), CieLabOf(shown.GetPixel(x, y)));
        }
    }
    return sum / (static_cast<double>(source.Width()) * source.Height());
}

Bitmap SnappedCopy(const Bitmap& picture) {
    Bitmap shown(picture.Width(), picture.Height(), PixelFormat::Bpp24);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) shown.SetPixel(x, y, Snapped(picture.GetPixel(x, y)));
    return shown;
}

double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Median of several runs, in milliseconds of processor time: on a shared machine the
// wall clock also counts the time other programs had the processor.
double MillisecondsPerPicture(const Bitmap& source, const DitherOptions& dither, int lines = 1) {
    std::vector<double> runs;
    for (int i = 0; i < 7; ++i) {
        const double start = ThreadMilliseconds();
        const AutoPalettePicture result = PrepareAutoPalette(source, dither, lines);
        runs.push_back(ThreadMilliseconds() - start);
        if (result.bitmap.Width() != source.Width()) std::abort();
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// The table of palette lines; fails when four lines show any picture worse than one.
int RunLines(int argc, char** argv) {
    std::printf(
        "| Picture | One line | Four lines | Four / one | ImageMagick 61, snapped | Four lines time (CPU) "
        "|\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    double sums[3] = {0, 0, 0};
    double slowest = 0;
    int worse = 0;
    const int pictures = (argc - 2) / 3;
    for (int i = 2; i < argc; i += 3) {
        const Bitmap source = ReadBmp(ReadWholeFile(argv[i + 1]));
        const Bitmap imageMagick = ReadBmp(ReadWholeFile(argv[i + 2]));
        const double one = MeanDifference(source, RenderAsConsoleShows(PrepareAutoPalette(source, {}, 1)));
        const double four = MeanDifference(source, RenderAsConsoleShows(PrepareAutoPalette(source, {}, 4)));
        const double reference = MeanDifference(source, SnappedCopy(imageMagick));
        const double ms = MillisecondsPerPicture(source, {}, 4);
        std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.1f ms |\n", argv[i], one, four,
                    one > 0 ? four / one : 1.0, reference, ms);
        sums[0] += one;
        sums[1] += four;
        sums[2] += reference;
        slowest = std::max(slowest, ms);
        if (four > one) ++worse;
    }
    std::printf("| **mean** | **%.2f** | **%.2f** | **%.2f** | **%.2f** | slowest %.1f ms |\n",
                sums[0] / pictures, sums[1] / pictures, sums[0] > 0 ? sums[1] / sums[0] : 1.0,
                sums[2] / pictures, slowest);
    return worse == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--lines") {
        if (argc < 5 || (argc - 2) % 3 != 0) {
            std::cerr << "usage: kestrane_autopalette_bench --lines NAME SOURCE.bmp IMAGEMAGICK61.bmp ...\n";
            return 2;
        }
        try {
            return RunLines(argc, argv);
        } catch (const std::exception& e) {
            std::cerr << "kestrane_autopalette_bench: " << e.what() << "\n";
            return 1;
        }
    }
    if (argc < 4 || (argc - 1) % 3 != 0) {
        std::cerr << "usage: kestrane_autopalette_bench NAME SOURCE.bmp IMAGEMAGICK16.bmp ...\n";
        return 2;
    }
    try {
        std::printf(
            "| Picture | Auto palette | Auto + Floyd-Steinberg | Fixed table | ImageMagick 16, snapped | "
            "Auto palette time (CPU) |\n");
        std::printf("|---|---:|---:|---:|---:|---:|\n");
        double sums[4] = {0, 0, 0, 0};
        double slowest = 0;
        int worseThanImageMagick = 0;
        const int pictures = (argc - 1) / 3;
        for (int i = 1; i < argc; i += 3) {
            const Bitmap source = ReadBmp(ReadWholeFile(argv[i + 1]));
            const Bitmap imageMagick = ReadBmp(ReadWholeFile(argv[i + 2]));

            const AutoPalettePicture automatic = PrepareAutoPalette(source);
            const double autoError =
                MeanDifference(source, RenderAsConsoleShows(automatic.bitmap, automatic.words));
            const AutoPalettePicture dithered = PrepareAutoPalette(source, {DitherMode::FloydSteinberg, 100});
            const double ditherError =
                MeanDifference(source, RenderAsConsoleShows(dithered.bitmap, dithered.words));
            const double fixedError = MeanDifference(source, SnappedCopy(PreparePicture(source, {}).bitmap));
            const double imageMagickError = MeanDifference(source, SnappedCopy(imageMagick));
            const double ms = MillisecondsPerPicture(source, {});

            std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.1f ms |\n", argv[i], autoError, ditherError,
                        fixedError, imageMagickError, ms);
            sums[0] += autoError;
            sums[1] += ditherError;
            sums[2] += fixedError;
            sums[3] += imageMagickError;
            slowest = std::max(slowest, ms);
            if (autoError >= imageMagickError) ++worseThanImageMagick;
        }
        std::printf("| **mean** | **%.2f** | **%.2f** | **%.2f** | **%.2f** | slowest %.1f ms |\n",
                    sums[0] / pictures, sums[1] / pictures, sums[2] / pictures, sums[3] / pictures, slowest);
        return worseThanImageMagick == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "kestrane_autopalette_bench: " << e.what() << "\n";
        return 1;
    }
}
