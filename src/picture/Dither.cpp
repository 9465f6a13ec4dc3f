#include "picture/Dither.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>

#include "picture/ColorSpace.h"
#include "util/Error.h"

namespace kestrane {

namespace {

uint32_t Packed(Rgb c) {
    return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

int Nearest(const std::vector<Lab>& palette, const Lab& color) {
    int best = 0;
    float bestDistance = SquaredDistance(palette[0], color);
    for (int i = 1; i < static_cast<int>(palette.size()); ++i) {
        const float d = SquaredDistance(palette[i], color);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// The OKLab of each pixel, converted once per distinct colour.
std::vector<Lab> PixelsInOkLab(const Bitmap& source) {
    std::vector<Lab> pixels(static_cast<size_t>(source.Width()) * source.Height());
    std::unordered_map<uint32_t, Lab> known;
    known.reserve(4096);
    size_t i = 0;
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const Rgb c = source.GetPixel(x, y);
            auto [it, added] = known.try_emplace(Packed(c));
            if (added) it->second = OkLabOf(c);
            pixels[i++] = it->second;
        }
    }
    return pixels;
}

void MapNearest(const Bitmap& source, const std::vector<Lab>& palette, Bitmap& out) {
    std::unordered_map<uint32_t, int> known;
    known.reserve(4096);
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const Rgb c = source.GetPixel(x, y);
            auto [it, added] = known.try_emplace(Packed(c));
            if (added) it->second = Nearest(palette, OkLabOf(c));
            out.SetRawPixel(x, y, static_cast<uint32_t>(it->second));
        }
    }
}

void MapFloydSteinberg(const Bitmap& source, const std::vector<Lab>& palette, float strength, Bitmap& out) {
    const int width = source.Width(), height = source.Height();
    const std::vector<Lab> pixels = PixelsInOkLab(source);
    // Carried error is only allowed to push a colour a little past the palette's range;
    // beyond it the error could never be paid back and would smear across the picture.
    Lab low = palette[0], high = palette[0];
    for (const Lab& p : palette) {
        low = {std::min(low.L, p.L), std::min(low.a, p.a), std::min(low.b, p.b)};
        high = {std::max(high.L, p.L), std::max(high.a, p.a), std::max(high.b, p.b)};
    }
    constexpr float margin = 0.05f;
    // Two rows of carried error, with one spare cell on each side.
    std::vector<Lab> current(width + 2), next(width + 2);
    for (int y = 0; y < height; ++y) {
        std::fill(next.begin(), next.end(), Lab{});
        const bool leftToRight = y % 2 == 0;
        const int step = leftToRight ? 1 : -1;
        for (int n = 0; n < width; ++n) {
            const int x = leftToRight ? n : width - 1 - n;
            const Lab& p = pixels[static_cast<size_t>(y) * width + x];
            const Lab& e = current[x + 1];
            const Lab want{std::clamp(p.L + e.L, low.L - margin, high.L + margin),
                           std::clamp(p.a + e.a, low.a - margin, high.a + margin),
                           std::clamp(p.b + e.b, low.b - margin, high.b + margin)};
            const int index = Nearest(palette, want);
            out.SetRawPixel(x, y, static_cast<uint32_t>(index));
            const Lab& got = palette[index];
            const Lab error{(want.L - got.L) * strength, (want.a - got.a) * strength,
                            (want.b - got.b) * strength};
            auto spread = [](Lab& cell, const Lab& err, float weight) {
                cell.L += err.L * weight;
                cell.a += err.a * weight;
                cell.b += err.b * weight;
            };
            spread(current[x + 1 + step], error, 7.0f / 16);
            spread(next[x + 1 - step], error, 3.0f / 16);
            spread(next[x + 1], error, 5.0f / 16);
            spread(next[x + 1 + step], error, 1.0f / 16);
        }
        std::swap(current, next);
    }
}

// For each colour the pair of palette entries and the share of the second that mix to
// it best, weighing the pattern's visible noise by (1 - 0.9 strength): at strength 0 a
// mix never beats the nearest single colour.
struct Mix {
    int first = 0, second = 0;
    int share = 0;  // of 16
};

Mix BestMix(const std::vector<Lab>& palette, const Lab& color, float noiseWeight) {
    Mix best;
    best.first = best.second = Nearest(palette, color);
    float bestCost = SquaredDistance(palette[best.first], color);
    const int count = static_cast<int>(palette.size());
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            const Lab& a = palette[i];
            const Lab d{palette[j].L - a.L, palette[j].a - a.a, palette[j].b - a.b};
            const float length2 = d.L * d.L + d.a * d.a + d.b * d.b;
            if (length2 <= 0) continue;
            const float along =
                ((color.L - a.L) * d.L + (color.a - a.a) * d.a + (color.b - a.b) * d.b) / length2;
            const int share = static_cast<int>(std::lround(std::clamp(along, 0.0f, 1.0f) * 16));
            if (share == 0 || share == 16) continue;  // a single colour, already weighed
            const float r = share / 16.0f;
            const Lab mix{a.L + r * d.L, a.a + r * d.a, a.b + r * d.b};
            const float cost = SquaredDistance(mix, color) + noiseWeight * r * (1 - r) * length2;
            if (cost < bestCost) {
                bestCost = cost;
                best = {i, j, share};
            }
        }
    }
    return best;
}

void MapBayer(const Bitmap& source, const std::vector<Lab>& palette, float strength, Bitmap& out) {
    static constexpr std::array<std::array<int, 4>, 4> matrix = {
        {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};
    const float noiseWeight = 1.0f - 0.9f * strength;
    std::unordered_map<uint32_t, Mix> known;
    known.reserve(4096);
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const Rgb c = source.GetPixel(x, y);
            auto [it, added] = known.try_emplace(Packed(c));
            if (added) it->second = BestMix(palette, OkLabOf(c), noiseWeight);
            const Mix& mix = it->second;
            const int index = matrix[y & 3][x & 3] < mix.share ? mix.second : mix.first;
            out.SetRawPixel(x, y, static_cast<uint32_t>(index));
        }
    }
}

}  // namespace

Bitmap MapToPalette(const Bitmap& source, const std::vector<Rgb>& palette, const DitherOptions& dither) {
    if (palette.empty() || palette.size() > 16) {
        throw Error(ErrorKind::Assertion, "A palette of " + std::to_string(palette.size()) +
                                              " colours cannot index a 4-bit picture.");
    }
    if (dither.strength < 0 || dither.strength > 100) {
        throw Error(ErrorKind::Assertion, "The dithering strength " + std::to_string(dither.strength) +
                                              " is not between 0 and 100.");
    }
    if (source.Width() <= 0 || source.Height() <= 0) {
        throw Error(ErrorKind::WrongInput, "The picture has no pixels to convert.");
    }
    std::vector<Lab> labs;
    labs.reserve(palette.size());
    for (const Rgb& c : palette) labs.push_back(OkLabOf(c));

    Bitmap out(source.Width(), source.Height(), PixelFormat::Bpp4, palette);
    const float strength = dither.strength / 100.0f;
    if (dither.mode == DitherMode::None || dither.strength == 0) {
        MapNearest(source, labs, out);
    } else if (dither.mode == DitherMode::FloydSteinberg) {
        MapFloydSteinberg(source, labs, strength, out);
    } else {
        MapBayer(source, labs, strength, out);
    }
    return out;
}

}  // namespace kestrane
