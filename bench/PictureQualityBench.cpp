// How close the intro's screen comes to the picture it was made from: each picture given its
// own palette (one line, four lines; each dither mode), put into an intro and shown as the
// console shows it, then measured against the original with four figures:
//   a   mean per-pixel RGB error (Euclidean, 0..255 a channel);
//   b   the same after a Gaussian blur of sigma 1.5 of both (what a viewer sees of dithering);
//   c   the seam ratio: the mean change of the blurred error between neighbouring pixels across
//       8x8 tile borders over the same inside tiles (1.0: no seam shows);
//   de  the mean CIEDE2000 difference.
// With a figures file (JSON: mode -> picture -> {a, b, c, de}) the four-line rows are set
// beside those figures. bench/pictures/run.sh makes the pictures and runs it.
//
// With --save FOLDER each screen is also written there as a BMP (picture-lines-dither.bmp),
// to look at beside the picture. --rgb-weight sets the weight of the "-rgb" rows (default:
// the weight the front ends name rgb).
//
//   kestrane_picture_quality_bench PAYLOAD PICTURE... [--figures FILE] [--save FOLDER] [--rgb-weight W]
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "imageio/ImageDecoders.h"
#include "ops/IntroOperations.h"
#include "ops/IntroPicture.h"
#include "picture/BmpFile.h"
#include "util/FileIo.h"

namespace {

using namespace kestrane;
namespace fs = std::filesystem;

constexpr int Width = 320;
constexpr int Height = 224;

// An RGB picture as doubles, row by row.
struct Plane {
    std::vector<std::array<double, 3>> pixels = std::vector<std::array<double, 3>>(Width * Height);
    std::array<double, 3>& at(int x, int y) { return pixels[static_cast<size_t>(y) * Width + x]; }
    const std::array<double, 3>& at(int x, int y) const { return pixels[static_cast<size_t>(y) * Width + x]; }
};

Plane PlaneOf(const Bitmap& bitmap) {
    Plane plane;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const Rgb c = bitmap.GetPixel(x, y);
            plane.at(x, y) = {static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b)};
        }
    }
    return plane;
}

// Mirrors an index into [0, n) without repeating the edge (numpy's "reflect").
int Reflect(int i, int n) {
    while (i < 0 || i >= n) i = i < 0 ? -i : 2 * (n - 1) - i;
    return i;
}

Plane GaussBlur(const Plane& source, double sigma = 1.5) {
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel;
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel.push_back(std::exp(-0.5 * (i / sigma) * (i / sigma)));
        sum += kernel.back();
    }
    for (double& k : kernel) k /= sum;
    Plane rows;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            std::array<double, 3> v{};
            for (int i = -radius; i <= radius; ++i) {
                const auto& p = source.at(x, Reflect(y + i, Height));
                for (int c = 0; c < 3; ++c) v[c] += kernel[i + radius] * p[c];
            }
            rows.at(x, y) = v;
        }
    }
    Plane blurred;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            std::array<double, 3> v{};
            for (int i = -radius; i <= radius; ++i) {
                const auto& p = rows.at(Reflect(x + i, Width), y);
                for (int c = 0; c < 3; ++c) v[c] += kernel[i + radius] * p[c];
            }
            blurred.at(x, y) = v;
        }
    }
    return blurred;
}

std::array<double, 3> Lab(const std::array<double, 3>& rgb) {
    std::array<double, 3> linear{};
    for (int c = 0; c < 3; ++c) {
        const double v = rgb[c] / 255.0;
        linear[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    const double xyz[3] = {
        (0.4124 * linear[0] + 0.3576 * linear[1] + 0.1805 * linear[2]) / 0.95047,
        (0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]) / 1.0,
        (0.0193 * linear[0] + 0.1192 * linear[1] + 0.9505 * linear[2]) / 1.08883,
    };
    double f[3];
    for (int c = 0; c < 3; ++c) {
        f[c] = xyz[c] > 216.0 / 24389 ? std::cbrt(xyz[c]) : (24389.0 / 27 * xyz[c] + 16) / 116;
    }
    return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

double Radians(double degrees) {
    return degrees * M_PI / 180;
}

double Degrees(double radians) {
    return radians * 180 / M_PI;
}

double FloorMod(double a, double m) {
    return a - m * std::floor(a / m);
}

double Ciede2000(const std::array<double, 3>& p, const std::array<double, 3>& q) {
    const auto [L1, a1, b1] = Lab(p);
    const auto [L2, a2, b2] = Lab(q);
    const double cb = (std::hypot(a1, b1) + std::hypot(a2, b2)) / 2;
    const double g = 0.5 * (1 - std::sqrt(std::pow(cb, 7) / (std::pow(cb, 7) + std::pow(25.0, 7))));
    const double a1p = (1 + g) * a1, a2p = (1 + g) * a2;
    const double c1 = std::hypot(a1p, b1), c2 = std::hypot(a2p, b2);
    const double h1 = FloorMod(Degrees(std::atan2(b1, a1p)), 360),
                 h2 = FloorMod(Degrees(std::atan2(b2, a2p)), 360);
    const double dL = L2 - L1, dC = c2 - c1;
    double dh = h2 - h1;
    dh = dh > 180 ? dh - 360 : dh < -180 ? dh + 360 : dh;
    if (c1 * c2 == 0) dh = 0;
    const double dH = 2 * std::sqrt(c1 * c2) * std::sin(Radians(dh) / 2);
    const double lm = (L1 + L2) / 2, cm = (c1 + c2) / 2;
    const double hs = h1 + h2;
    double hm = std::abs(h1 - h2) <= 180 ? hs / 2 : hs < 360 ? (hs + 360) / 2 : (hs - 360) / 2;
    if (c1 * c2 == 0) hm = hs;
    const double t = 1 - 0.17 * std::cos(Radians(hm - 30)) + 0.24 * std::cos(Radians(2 * hm)) +
                     0.32 * std::cos(Radians(3 * hm + 6)) - 0.20 * std::cos(Radians(4 * hm - 63));
    const double dt = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * (lm - 50) * (lm - 50) / std::sqrt(20 + (lm - 50) * (lm - 50));
    const double sc = 1 + 0.045 * cm, sh = 1 + 0.015 * cm * t;
    const double rt = -std::sin(Radians(2 * dt)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dC / sc) * (dH / sh));
}

double Distance(const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]));
}

struct Figures {
    double a = 0, b = 0, c = 0, de = 0;
};

Figures Measure(const Plane& shown, const Plane& original) {
    Figures f;
    for (size_t i = 0; i < shown.pixels.size(); ++i) {
        f.a += Distance(shown.pixels[i], original.pixels[i]);
        f.de += Ciede2000(shown.pixels[i], original.pixels[i]);
    }
    f.a /= static_cast<double>(shown.pixels.size());
    f.de /= static_cast<double>(shown.pixels.size());
    const Plane blurredShown = GaussBlur(shown), blurredOriginal = GaussBlur(original);
    Plane error;
    for (size_t i = 0; i < error.pixels.size(); ++i) {
        for (int c = 0; c < 3; ++c)
            error.pixels[i][c] = blurredShown.pixels[i][c] - blurredOriginal.pixels[i][c];
        f.b += Distance(error.pixels[i], {0, 0, 0});
    }
    f.b /= static_cast<double>(error.pixels.size());
    double border = 0, inside = 0;
    long borders = 0, insides = 0;
    const auto step = [&](const std::array<double, 3>& p, const std::array<double, 3>& q, bool across) {
        (across ? border : inside) += Distance(p, q);
        ++(across ? borders : insides);
    };
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x + 1 < Width; ++x) step(error.at(x + 1, y), error.at(x, y), x % 8 == 7);
    }
    for (int y = 0; y + 1 < Height; ++y) {
        for (int x = 0; x < Width; ++x) step(error.at(x, y + 1), error.at(x, y), y % 8 == 7);
    }
    f.c = (border / static_cast<double>(borders)) / (inside / static_cast<double>(insides));
    return f;
}

// The figures file: {"mode": {"picture": {"a": 1.0, ...}, ...}, ...}, read loosely.
using FigureTable = std::map<std::string, std::map<std::string, Figures>>;

FigureTable ReadFigures(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    FigureTable table;
    std::vector<std::string> keys;  // the open objects' names, outermost first
    std::string pendingKey;
    for (size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch == '"') {
            const size_t end = s.find('"', i + 1);
            pendingKey = s.substr(i + 1, end - i - 1);
            i = end;
        } else if (ch == '{') {
            keys.push_back(pendingKey);
        } else if (ch == '}') {
            if (!keys.empty()) keys.pop_back();
        } else if ((ch == '-' || std::isdigit(static_cast<unsigned char>(ch))) && keys.size() == 3) {
            size_t used = 0;
            const double value = std::stod(s.substr(i), &used);
            Figures& f = table[keys[1]][keys[2]];
            if (pendingKey == "a") f.a = value;
            if (pendingKey == "b") f.b = value;
            if (pendingKey == "c") f.c = value;
            if (pendingKey == "de") f.de = value;
            i += used - 1;
        }
    }
    return table;
}

double CpuMilliseconds() {
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct Mode {
    const char* name;
    DitherOptions dither;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> pictures;
    fs::path figuresFile;
    fs::path saveFolder;
    float rgbWeight = RgbClosenessWeight;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--figures" && i + 1 < argc) {
            figuresFile = argv[++i];
        } else if (arg == "--rgb-weight" && i + 1 < argc) {
            rgbWeight = std::stof(argv[++i]);
        } else if (arg == "--save" && i + 1 < argc) {
            saveFolder = argv[++i];
        } else {
            pictures.emplace_back(arg);
        }
    }
    if (argc < 3 || pictures.empty()) {
        std::cerr
            << "usage: kestrane_picture_quality_bench PAYLOAD PICTURE... [--figures FILE] [--save FOLDER] "
               "[--rgb-weight W]\n";
        return 2;
    }
    const Bytes payload = ReadWholeFile(argv[1]);
    const FigureTable peer = figuresFile.empty() ? FigureTable{} : ReadFigures(figuresFile);
    // A ROM image of nothing but its header's "SEGA": the intro is all that is shown.
    Bytes rom(0x200, 0x00);
    std::copy_n("SEGA", 4, rom.begin() + 0x100);

    const std::vector<Mode> modes = {
        {"none", {DitherMode::None, 100}},
        {"floyd-steinberg", {DitherMode::FloydSteinberg, 100}},
        {"bayer", {DitherMode::Bayer, 100}},
        {"pattern", {DitherMode::Pattern, 100}},
        // The same with the RGB closeness (the front ends' "rgb").
        {"none-rgb", {DitherMode::None, 100, rgbWeight}},
        {"floyd-steinberg-rgb", {DitherMode::FloydSteinberg, 100, rgbWeight}},
        {"bayer-rgb", {DitherMode::Bayer, 100, rgbWeight}},
        {"pattern-rgb", {DitherMode::Pattern, 100, rgbWeight}},
    };
    const PictureLoader loader = FilePictureLoader();
    std::map<std::string, std::array<double, 5>> sums;  // per lines and mode: a, b, worst c, de, ms
    // Per lines and mode, over the pictures the figures file has: a, b, de here, then there.
    std::map<std::string, std::array<double, 6>> beside;
    std::printf("%-12s %-5s %-20s %8s %8s %6s %7s %8s   %s\n", "picture", "lines", "dither", "a", "b", "c",
                "de", "cpu ms", "four lines against the figures: a, b, c, de");
    for (const fs::path& path : pictures) {
        const std::string name = path.stem().string();
        const Bitmap picture = loader.Load(path);
        const Plane original = PlaneOf(picture);
        for (int lines : {1, 4}) {
            for (const Mode& mode : modes) {
                PictureChoices choices;
                choices.autoPalette = true;
                choices.lines = lines;
                choices.dither = mode.dither;
                const double started = CpuMilliseconds();
                const IntroPicture prepared = PrepareIntroPicture(picture, choices);
                const double ms = CpuMilliseconds() - started;
                const InstallResult installed = InstallIntro(
                    rom, payload, {.changes = {.picture = {.pixelMap = prepared.pixelMap}, .palette = {.line0 = prepared.palette}}});
                const Bitmap screen = PreviewIntro(installed.image, {}).screen;
                const Figures f = Measure(PlaneOf(screen), original);
                if (!saveFolder.empty()) {
                    const std::vector<uint8_t> bmp = WriteBmp(screen);
                    WriteFileAtomically(
                        saveFolder / (name + "-" + std::to_string(lines) + "-" + mode.name + ".bmp"), bmp);
                }
                std::printf("%-12s %-5d %-20s %8.3f %8.3f %6.3f %7.3f %8.1f", name.c_str(), lines, mode.name,
                            f.a, f.b, f.c, f.de, ms);
                const std::string key = std::to_string(lines) + " " + mode.name;
                auto& sum = sums[key];
                sum[0] += f.a, sum[1] += f.b, sum[2] = std::max(sum[2], f.c), sum[3] += f.de, sum[4] += ms;
                if (lines == 4 && !peer.empty()) {
                    const bool dithered = mode.dither.mode != DitherMode::None;
                    const auto table = peer.find(dithered ? "its best dither (Slow)" : "no dither");
                    if (table != peer.end() && table->second.count(name)) {
                        const Figures& p = table->second.at(name);
                        std::printf("   %.3f %.3f %.3f %.3f", f.a / p.a, f.b / p.b, f.c / p.c, f.de / p.de);
                        auto& both = beside[key];
                        both[0] += f.a, both[1] += f.b, both[2] += f.de;
                        both[3] += p.a, both[4] += p.b, both[5] += p.de;
                    }
                }
                std::printf("\n");
            }
        }
    }
    const double n = static_cast<double>(pictures.size());
    std::printf("\nMeans over %zu pictures (c: the worst)\n", pictures.size());
    for (const auto& [key, sum] : sums) {
        std::printf("%-22s a %7.3f  b %7.3f  worst c %5.3f  de %6.3f  cpu %6.1f ms", key.c_str(), sum[0] / n,
                    sum[1] / n, sum[2], sum[3] / n, sum[4] / n);
        const auto both = beside.find(key);
        if (both != beside.end()) {
            const auto& v = both->second;
            std::printf("  against the figures: a %.3f  b %.3f  de %.3f", v[0] / v[3], v[1] / v[4],
                        v[2] / v[5]);
        }
        std::printf("\n");
    }
    return 0;
}
