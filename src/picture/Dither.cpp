#include "picture/Dither.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "picture/ColorSpace.h"
#include "picture/PictureReasons.h"
#include "util/Error.h"

namespace kestrane {

namespace {

float LinearToPlain(float v) {
    const float c = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
    return std::clamp(c, 0.0f, 1.0f) * 100;
}

Plain PlainOfLinear(const Linear& c) {
    return {LinearToPlain(c.r), LinearToPlain(c.g), LinearToPlain(c.b)};
}

// The palette in all its forms, and how much the plain RGB error counts.
struct Palette {
    std::vector<Lab> lab;
    std::vector<Linear> linear;
    std::vector<Plain> plain;
    float rgbWeight = 0;
};

// The picture's distinct colours and for each pixel (rows top to bottom) the number of
// its colour: every colour is converted and matched only once.
struct DistinctColors {
    // Ascending by packed red, green, blue, a result of the sort in CollectColors.
    std::vector<Rgb> colors;
    std::vector<uint32_t> ofPixel;
};

// Sorts one key per pixel and then walks the sorted keys, opening a new colour wherever the upper
// half changes. Pixel 5 with colour (1, 2, 3) gets the key 0x0001020300000005.
DistinctColors CollectColors(const Bitmap& source) {
    const size_t count = static_cast<size_t>(source.Width()) * source.Height();
    // Colour in the high bits, pixel number in the low ones: sorting groups equal colours.
    std::vector<uint64_t> keys(count);
    size_t i = 0;
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x, ++i) {
            const Rgb c = source.GetPixel(x, y);
            const uint64_t packed = static_cast<uint64_t>(c.r) << 16 | static_cast<uint64_t>(c.g) << 8 | c.b;
            // The pixel number has to fit in the low 32 bits, or it would run into the colour.
            keys[i] = packed << 32 | i;
        }
    }
    std::sort(keys.begin(), keys.end());
    DistinctColors result;
    result.ofPixel.resize(count);
    // A packed colour has 24 bits and cannot equal this start value, so the first key opens a
    // colour even when it is black.
    uint64_t previous = ~uint64_t{0};
    for (uint64_t key : keys) {
        const uint64_t packed = key >> 32;
        if (packed != previous) {
            result.colors.push_back({static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8),
                                     static_cast<uint8_t>(packed)});
            previous = packed;
        }
        // The low half of the key restores the pixel's place, which the sort had scattered.
        result.ofPixel[key & 0xFFFFFFFF] = static_cast<uint32_t>(result.colors.size() - 1);
    }
    return result;
}

// Needs at least one entry. The strict comparison keeps the lowest index on ties, as MapToPalette
// promises, and squared distances suffice because they order colours as plain ones do.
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

// The entry nearest to a colour given in both spaces, by the perceptual distance plus the
// weighted RGB one; without a weight, the perceptual distance alone.
int Nearest(const Palette& palette, const Lab& color, const Plain& plain) {
    if (palette.rgbWeight <= 0) return Nearest(palette.lab, color);
    int best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < static_cast<int>(palette.lab.size()); ++i) {
        const float d = SquaredDistance(palette.lab[i], color) +
                        palette.rgbWeight * SquaredDistance(palette.plain[i], plain);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Which palette line each pixel takes: its 8x8 tile's.
class LineOfPixel {
  public:
    // Keeps a reference to tileLine, which must outlive this object. The width is rounded up to
    // whole tiles: 20 pixels make 3 tiles across.
    LineOfPixel(const std::vector<uint8_t>& tileLine, int width)
        : tileLine_(tileLine), tilesAcross_((width + 7) / 8) {}
    // With 3 tiles across, pixel (17, 9) reads entry 1 * 3 + 2 = 5.
    int operator()(int x, int y) const {
        return tileLine_.empty() ? 0 : tileLine_[static_cast<size_t>(y / 8) * tilesAcross_ + x / 8];
    }

  private:
    const std::vector<uint8_t>& tileLine_;
    int tilesAcross_;
};

// For each pixel the place of its colour and line among the pairs of colour and line that
// occur, so that what is worked out for a pair is worked out once: a table of every
// colour for every line grows too large with many lines.
struct PairsOfPixels {
    std::vector<uint32_t> ofPixel;
    size_t count = 0;
};

PairsOfPixels PairsOf(const Bitmap& source, const DistinctColors& distinct, const LineOfPixel& lineOf,
                      size_t lineCount) {
    PairsOfPixels result;
    const size_t pixels = distinct.ofPixel.size();
    result.ofPixel.resize(pixels);
    if (lineCount <= 4) {
        // Few lines: the full table is small.
        size_t i = 0;
        for (int y = 0; y < source.Height(); ++y) {
            for (int x = 0; x < source.Width(); ++x, ++i)
                result.ofPixel[i] = static_cast<uint32_t>(distinct.ofPixel[i] * lineCount + lineOf(x, y));
        }
        result.count = distinct.colors.size() * lineCount;
        return result;
    }
    std::vector<uint64_t> keys(pixels);
    size_t i = 0;
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x, ++i)
            keys[i] = static_cast<uint64_t>(distinct.ofPixel[i]) << 8 | static_cast<uint64_t>(lineOf(x, y));
    }
    std::vector<uint64_t> unique = keys;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    for (i = 0; i < pixels; ++i) {
        result.ofPixel[i] =
            static_cast<uint32_t>(std::lower_bound(unique.begin(), unique.end(), keys[i]) - unique.begin());
    }
    result.count = unique.size();
    return result;
}

void MapNearest(const Bitmap& source, const std::vector<Palette>& lines, const LineOfPixel& lineOf,
                Bitmap& out) {
    const DistinctColors distinct = CollectColors(source);
    // Each colour is matched once for each line that shows it.
    const PairsOfPixels pairs = PairsOf(source, distinct, lineOf, lines.size());
    constexpr uint8_t Unknown = 0xFF;
    std::vector<uint8_t> entry(pairs.count, Unknown);
    size_t i = 0;
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const size_t color = distinct.ofPixel[i];
            const int line = lineOf(x, y);
            uint8_t& e = entry[pairs.ofPixel[i++]];
            if (e == Unknown) {
                const Rgb c = distinct.colors[color];
                e = static_cast<uint8_t>(Nearest(lines[line], PerceptualOf(c), PlainOf(c)));
            }
            out.SetRawPixel(x, y, e);
        }
    }
}

// Error diffusion in linear light, each pixel taking the palette colour perceptually
// nearest to it plus the error carried to it.
void MapFloydSteinberg(const Bitmap& source, const std::vector<Palette>& lines, const LineOfPixel& lineOf,
                       float strength, Bitmap& out) {
    const int width = source.Width(), height = source.Height();
    // Carried error may push a colour no further than its line's range: beyond it the
    // error could never be paid back and would smear across the picture.
    std::vector<Linear> lows, highs;
    for (const Palette& palette : lines) {
        Linear low = palette.linear[0], high = palette.linear[0];
        for (const Linear& p : palette.linear) {
            low = {std::min(low.r, p.r), std::min(low.g, p.g), std::min(low.b, p.b)};
            high = {std::max(high.r, p.r), std::max(high.g, p.g), std::max(high.b, p.b)};
        }
        lows.push_back(low);
        highs.push_back(high);
    }
    // A tile on another line cannot pay the error back with this line's colours: carried
    // there it only marks the tile border.
    constexpr float OtherLineCarry = 0;
    // Two rows of carried error, with one spare cell on each side.
    std::vector<Linear> current(width + 2), next(width + 2);
    for (int y = 0; y < height; ++y) {
        std::fill(next.begin(), next.end(), Linear{});
        const bool leftToRight = y % 2 == 0;
        const int step = leftToRight ? 1 : -1;
        for (int n = 0; n < width; ++n) {
            const int x = leftToRight ? n : width - 1 - n;
            const int line = lineOf(x, y);
            const Palette& palette = lines[line];
            const Linear& low = lows[line];
            const Linear& high = highs[line];
            const Linear p = LinearOf(source.GetPixel(x, y));
            const Linear& e = current[x + 1];
            const Linear want{std::clamp(p.r + e.r, low.r, high.r), std::clamp(p.g + e.g, low.g, high.g),
                              std::clamp(p.b + e.b, low.b, high.b)};
            const Linear shown{std::max(want.r, 0.0f), std::max(want.g, 0.0f), std::max(want.b, 0.0f)};
            const int index = Nearest(palette, PerceptualOfLinear(shown.r, shown.g, shown.b),
                                      palette.rgbWeight > 0 ? PlainOfLinear(shown) : Plain{});
            out.SetRawPixel(x, y, static_cast<uint32_t>(index));
            const Linear& got = palette.linear[index];
            const Linear error{(want.r - got.r) * strength, (want.g - got.g) * strength,
                               (want.b - got.b) * strength};
            auto spread = [&](Linear& cell, int toX, int toY, float weight) {
                if (toX < 0 || toX >= width || toY >= height) return;
                if (lineOf(toX, toY) != line) weight *= OtherLineCarry;
                cell.r += error.r * weight;
                cell.g += error.g * weight;
                cell.b += error.b * weight;
            };
            spread(current[x + 1 + step], x + step, y, 7.0f / 16);
            spread(next[x + 1 - step], x - step, y + 1, 3.0f / 16);
            spread(next[x + 1], x, y + 1, 5.0f / 16);
            spread(next[x + 1 + step], x + step, y + 1, 1.0f / 16);
        }
        std::swap(current, next);
    }
}

// Two palette entries and how many of 16 pixels take the second.
struct Mix {
    // For a real mix first is the lower index. With share 0 both name the same entry and the
    // pattern shows a single colour.
    int first = 0, second = 0;
    int share = 0;
};

// The pair of entries, among the few nearest, whose mix in linear light looks closest to
// the colour, with the pattern's visible noise weighed by noiseWeight (MixNoiseWeight).
// With an RGB weight, the choice also counts the plain RGB error in the same way: a mix's
// error that of its pixels' mean RGB values, its noise that of their RGB difference (by
// the RGB error alone the noise would count for less and the mixes spread).
Mix BestMix(const Palette& palette, Rgb color, float noiseWeight) {
    const Lab target = PerceptualOf(color);
    const Linear x = LinearOf(color);
    const Plain plain = PlainOf(color);
    const float rgbWeight = palette.rgbWeight;
    constexpr int Candidates = 4;
    std::array<int, Candidates> nearest{};
    std::array<float, Candidates> distance{};
    int found = 0;
    for (int i = 0; i < static_cast<int>(palette.lab.size()); ++i) {
        float d = SquaredDistance(palette.lab[i], target);
        if (rgbWeight > 0) d += rgbWeight * SquaredDistance(palette.plain[i], plain);
        int at = found < Candidates ? found++ : Candidates;
        while (at > 0 && distance[at - 1] > d) {
            if (at < Candidates) {
                nearest[at] = nearest[at - 1];
                distance[at] = distance[at - 1];
            }
            --at;
        }
        if (at < Candidates) {
            nearest[at] = i;
            distance[at] = d;
        }
    }
    Mix best{nearest[0], nearest[0], 0};
    float bestCost = distance[0];
    for (int u = 0; u < found; ++u) {
        for (int v = 0; v < found; ++v) {
            const int i = nearest[u], j = nearest[v];
            const Linear& a = palette.linear[i];
            const Linear& b = palette.linear[j];
            const Linear d{b.r - a.r, b.g - a.g, b.b - a.b};
            const float length2 = d.r * d.r + d.g * d.g + d.b * d.b;
            if (i >= j || length2 <= 0) continue;
            const float along = ((x.r - a.r) * d.r + (x.g - a.g) * d.g + (x.b - a.b) * d.b) / length2;
            const int share = static_cast<int>(std::lround(std::clamp(along, 0.0f, 1.0f) * 16));
            if (share == 0 || share == 16) continue;  // a single colour, already weighed
            const float t = share / 16.0f;
            const Lab mix = PerceptualOfLinear(a.r + t * d.r, a.g + t * d.g, a.b + t * d.b);
            const float noise = t * (1 - t) * SquaredDistance(palette.lab[i], palette.lab[j]);
            float cost = SquaredDistance(mix, target) + noiseWeight * noise;
            if (rgbWeight > 0) {
                const Plain& p = palette.plain[i];
                const Plain& q = palette.plain[j];
                const Plain mean{p.r + t * (q.r - p.r), p.g + t * (q.g - p.g), p.b + t * (q.b - p.b)};
                cost += rgbWeight * (SquaredDistance(mean, plain) + noiseWeight * t * (1 - t) * SquaredDistance(p, q));
            }
            if (cost < bestCost) {
                bestCost = cost;
                best = {i, j, share};
            }
        }
    }
    return best;
}

// The 4x4 order in which the ordered modes step through a pixel's colours.
constexpr std::array<std::array<int, 4>, 4> OrderMatrix = {
    {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

// Maps each pixel by what make gives for its colour on its line (a mix, a pattern), found
// once for each colour and line that shows it, and pick's choice from it at the pixel's
// place in the order.
template <typename Made, typename Make, typename Pick>
void MapOrdered(const Bitmap& source, const std::vector<Palette>& lines, const LineOfPixel& lineOf,
                Bitmap& out, Make make, Pick pick) {
    const DistinctColors distinct = CollectColors(source);
    const PairsOfPixels pairs = PairsOf(source, distinct, lineOf, lines.size());
    std::vector<Made> made(pairs.count);
    std::vector<bool> known(made.size(), false);
    size_t i = 0;
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const size_t color = distinct.ofPixel[i];
            const int line = lineOf(x, y);
            const size_t at = pairs.ofPixel[i++];
            if (!known[at]) {
                made[at] = make(lines[line], distinct.colors[color]);
                known[at] = true;
            }
            out.SetRawPixel(x, y, static_cast<uint32_t>(pick(made[at], OrderMatrix[y & 3][x & 3])));
        }
    }
}

void MapBayer(const Bitmap& source, const std::vector<Palette>& lines, const LineOfPixel& lineOf,
              float strength, Bitmap& out) {
    const float noiseWeight = MixNoiseWeight(strength);
    MapOrdered<Mix>(
        source, lines, lineOf, out,
        [noiseWeight](const Palette& line, Rgb color) { return BestMix(line, color, noiseWeight); },
        [](const Mix& mix, int order) { return order < mix.share ? mix.second : mix.first; });
}

// The colours a pixel's pattern takes turns with, darkest first: each one the line's
// colour nearest the pixel plus the error the ones before left, so that their mean in
// linear light comes near the pixel. A pixel depends on nothing but its own colour and
// place, so no error crosses a tile border.
constexpr int PatternSize = 16;
constexpr float PatternPush = 0.6f;
using Pattern = std::array<uint8_t, PatternSize>;

float Luminance(const Linear& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

Pattern PatternOf(const Palette& palette, Rgb color, float strength) {
    const Linear goal = LinearOf(color);
    Linear error{};
    Pattern pattern{};
    // Less than the whole error is pushed on: the pattern then keeps to the nearer colours.
    const float k = strength * PatternPush;
    for (int i = 0; i < PatternSize; ++i) {
        const Linear want{std::clamp(goal.r + error.r * k, 0.0f, 1.0f),
                          std::clamp(goal.g + error.g * k, 0.0f, 1.0f),
                          std::clamp(goal.b + error.b * k, 0.0f, 1.0f)};
        const int index = Nearest(palette, PerceptualOfLinear(want.r, want.g, want.b),
                                  palette.rgbWeight > 0 ? PlainOfLinear(want) : Plain{});
        pattern[i] = static_cast<uint8_t>(index);
        const Linear& got = palette.linear[index];
        error = {error.r + goal.r - got.r, error.g + goal.g - got.g, error.b + goal.b - got.b};
    }
    std::stable_sort(pattern.begin(), pattern.end(), [&](uint8_t x, uint8_t y) {
        return Luminance(palette.linear[x]) < Luminance(palette.linear[y]);
    });
    return pattern;
}

void MapPattern(const Bitmap& source, const std::vector<Palette>& lines, const LineOfPixel& lineOf,
                float strength, Bitmap& out) {
    MapOrdered<Pattern>(
        source, lines, lineOf, out,
        [strength](const Palette& line, Rgb color) { return PatternOf(line, color, strength); },
        [](const Pattern& pattern, int order) { return pattern[order]; });
}

}  // namespace

Bitmap MapToPalette(const Bitmap& source, const std::vector<Rgb>& palette, const DitherOptions& dither) {
    // One line and no tile lines: LineOfPixel then answers 0 for all pixels.
    return MapToPaletteLines(source, {palette}, {}, dither);
}

Bitmap MapToPaletteLines(const Bitmap& source, const std::vector<std::vector<Rgb>>& lines,
                         const std::vector<uint8_t>& tileLine, const DitherOptions& dither) {
    if (lines.empty() || lines.size() > 4) {
        ThrowInternal(std::to_string(lines.size()) + " palette lines are not 1 to 4.");
    }
    return MapToTilePalettes(source, lines, tileLine, dither);
}

Bitmap MapToTilePalettes(const Bitmap& source, const std::vector<std::vector<Rgb>>& lines,
                         const std::vector<uint8_t>& tileLine, const DitherOptions& dither) {
    if (lines.empty() || lines.size() > 256) {
        ThrowInternal(std::to_string(lines.size()) + " palettes are not 1 to 256.");
    }
    for (const std::vector<Rgb>& palette : lines) {
        if (palette.empty() || palette.size() > 16) {
            ThrowInternal("A palette of " + std::to_string(palette.size()) +
                          " colours cannot index a 4-bit picture.");
        }
    }
    if (dither.strength < 0 || dither.strength > 100) {
        ThrowInternal("The dithering strength " + std::to_string(dither.strength) +
                      " is not between 0 and 100.");
    }
    if (!(dither.rgbWeight >= 0) || !(dither.diffusionRgbWeight >= 0)) {
        ThrowInternal("The weight of the RGB error " +
                      std::to_string(std::min(dither.rgbWeight, dither.diffusionRgbWeight)) +
                      " is negative.");
    }
    if (source.Width() <= 0 || source.Height() <= 0) {
        throw Error(ErrorKind::WrongInput, PictureReason::NoPixels);
    }
    const size_t tiles = static_cast<size_t>((source.Width() + 7) / 8) * ((source.Height() + 7) / 8);
    if (!tileLine.empty() &&
        (tileLine.size() != tiles || *std::max_element(tileLine.begin(), tileLine.end()) >= lines.size())) {
        ThrowInternal("The tiles' lines do not fit the picture and its palette lines.");
    }
    std::vector<Palette> forms(lines.size());
    for (size_t line = 0; line < lines.size(); ++line) {
        for (const Rgb& c : lines[line]) {
            forms[line].lab.push_back(PerceptualOf(c));
            forms[line].linear.push_back(LinearOf(c));
            forms[line].plain.push_back(PlainOf(c));
        }
        forms[line].rgbWeight = dither.rgbWeight;
    }
    const LineOfPixel lineOf(tileLine, source.Width());

    Bitmap out(source.Width(), source.Height(), PixelFormat::Bpp4, lines[0]);
    const float strength = dither.strength / 100.0f;
    if (dither.mode == DitherMode::None || dither.strength == 0) {
        MapNearest(source, forms, lineOf, out);
    } else if (dither.mode == DitherMode::FloydSteinberg) {
        // One line keeps the perceptual choice: there the RGB weight trades CIEDE2000 for the
        // blurred error, and a one-line picture stays as it was.
        if (forms.size() > 1) {
            for (Palette& form : forms) form.rgbWeight = std::max(form.rgbWeight, dither.diffusionRgbWeight);
        }
        MapFloydSteinberg(source, forms, lineOf, strength, out);
    } else if (dither.mode == DitherMode::Pattern) {
        MapPattern(source, forms, lineOf, strength, out);
    } else {
        MapBayer(source, forms, lineOf, strength, out);
    }
    return out;
}

}  // namespace kestrane
