#include "picture/Dither.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "picture/ColorSpace.h"
#include "util/Error.h"

namespace kestrane {

namespace {

// The picture's distinct colours, in the perceptual space, and for each pixel (rows top
// to bottom) the number of its colour: every colour is converted and matched only once.
struct DistinctColors {
    std::vector<Lab> colors;
    std::vector<uint32_t> ofPixel;
};

DistinctColors CollectColors(const Bitmap& source) {
    const size_t count = static_cast<size_t>(source.Width()) * source.Height();
    // Colour in the high bits, pixel number in the low ones: sorting groups equal colours.
    std::vector<uint64_t> keys(count);
    size_t i = 0;
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x, ++i) {
            const Rgb c = source.GetPixel(x, y);
            const uint64_t packed = static_cast<uint64_t>(c.r) << 16 | static_cast<uint64_t>(c.g) << 8 | c.b;
            keys[i] = packed << 32 | i;
        }
    }
    std::sort(keys.begin(), keys.end());
    DistinctColors result;
    result.ofPixel.resize(count);
    uint64_t previous = ~uint64_t{0};
    for (uint64_t key : keys) {
        const uint64_t packed = key >> 32;
        if (packed != previous) {
            result.colors.push_back(
                PerceptualOf({static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8),
                              static_cast<uint8_t>(packed)}));
            previous = packed;
        }
        result.ofPixel[key & 0xFFFFFFFF] = static_cast<uint32_t>(result.colors.size() - 1);
    }
    return result;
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

void MapNearest(const Bitmap& source, const std::vector<Lab>& palette, Bitmap& out) {
    const DistinctColors distinct = CollectColors(source);
    std::vector<uint8_t> entry(distinct.colors.size());
    for (size_t i = 0; i < entry.size(); ++i)
        entry[i] = static_cast<uint8_t>(Nearest(palette, distinct.colors[i]));
    size_t i = 0;
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) out.SetRawPixel(x, y, entry[distinct.ofPixel[i++]]);
}

void MapFloydSteinberg(const Bitmap& source, const std::vector<Lab>& palette, float strength, Bitmap& out) {
    const int width = source.Width(), height = source.Height();
    const DistinctColors distinct = CollectColors(source);
    // Carried error is only allowed to push a colour a little past the palette's range;
    // beyond it the error could never be paid back and would smear across the picture.
    Lab low = palette[0], high = palette[0];
    for (const Lab& p : palette) {
        low = {std::min(low.L, p.L), std::min(low.a, p.a), std::min(low.b, p.b)};
        high = {std::max(high.L, p.L), std::max(high.a, p.a), std::max(high.b, p.b)};
    }
    constexpr float margin = 0.05f * PerceptualLightnessRange;
    // Two rows of carried error, with one spare cell on each side.
    std::vector<Lab> current(width + 2), next(width + 2);
    for (int y = 0; y < height; ++y) {
        std::fill(next.begin(), next.end(), Lab{});
        const bool leftToRight = y % 2 == 0;
        const int step = leftToRight ? 1 : -1;
        for (int n = 0; n < width; ++n) {
            const int x = leftToRight ? n : width - 1 - n;
            const Lab& p = distinct.colors[distinct.ofPixel[static_cast<size_t>(y) * width + x]];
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
    const DistinctColors distinct = CollectColors(source);
    std::vector<Mix> mixes(distinct.colors.size());
    for (size_t i = 0; i < mixes.size(); ++i) mixes[i] = BestMix(palette, distinct.colors[i], noiseWeight);
    size_t i = 0;
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const Mix& mix = mixes[distinct.ofPixel[i++]];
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
    for (const Rgb& c : palette) labs.push_back(PerceptualOf(c));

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
