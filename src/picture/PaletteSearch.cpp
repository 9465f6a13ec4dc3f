#include "picture/PaletteSearch.h"

#include <limits>
#include <numeric>
#include <utility>

#include "picture/AutoPalette.h"

namespace kestrane::palette_search {

const std::array<Lab, ConsoleColorCount>& ConsoleLabs() {
    static const std::array<Lab, ConsoleColorCount> labs = [] {
        std::array<Lab, ConsoleColorCount> table{};
        for (int i = 0; i < ConsoleColorCount; ++i)
            table[i] = PerceptualOf(ConsoleColorOfWord(WordOfConsoleIndex(i)));
        return table;
    }();
    return labs;
}

int NearestConsoleColor(const Lab& color) {
    const auto& labs = ConsoleLabs();
    int best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < ConsoleColorCount; ++i) {
        const float d = SquaredDistance(labs[i], color);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

HistogramBuilder::HistogramBuilder(int bits) : bits_(bits), sums_(size_t{1} << (3 * bits), {0, 0, 0, 0}) {}

void HistogramBuilder::Add(Rgb c) {
    const int shift = 8 - bits_;
    auto& cell = sums_[(c.r >> shift) << (2 * bits_) | (c.g >> shift) << bits_ | c.b >> shift];
    cell[0] += c.r;
    cell[1] += c.g;
    cell[2] += c.b;
    ++cell[3];
}

std::vector<Sample> HistogramBuilder::Samples() const {
    std::vector<Sample> samples;
    for (const auto& cell : sums_) {
        if (cell[3] == 0) continue;
        auto mean = [&](int k) { return static_cast<uint8_t>((2 * cell[k] + cell[3]) / (2 * cell[3])); };
        samples.push_back({PerceptualOf({mean(0), mean(1), mean(2)}), static_cast<double>(cell[3])});
    }
    return samples;
}

std::vector<Sample> Histogram(const Bitmap& source, int bits) {
    HistogramBuilder histogram(bits);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) histogram.Add(source.GetPixel(x, y));
    return histogram.Samples();
}

namespace {

float Component(const Lab& lab, int axis) {
    return axis == 0 ? lab.L : axis == 1 ? lab.a : lab.b;
}

// Splits a box across its widest axis where the two halves' total error is smallest.
std::pair<Box, Box> SplitBox(std::vector<Sample>& samples, const Box& box) {
    const Lab mean = box.moments.Mean();
    double spread[3] = {0, 0, 0};
    for (size_t i = box.begin; i < box.end; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            const double d = Component(samples[i].lab, axis) - Component(mean, axis);
            spread[axis] += samples[i].weight * d * d;
        }
    }
    const int axis = static_cast<int>(std::max_element(spread, spread + 3) - spread);
    std::sort(
        samples.begin() + box.begin, samples.begin() + box.end,
        [axis](const Sample& x, const Sample& y) { return Component(x.lab, axis) < Component(y.lab, axis); });
    Moments left;
    double bestError = std::numeric_limits<double>::max();
    size_t bestCut = box.begin + 1;
    Moments bestLeft;
    for (size_t cut = box.begin + 1; cut < box.end; ++cut) {
        left.Add(samples[cut - 1]);
        const double error = left.Error() + box.moments.Minus(left).Error();
        if (error < bestError) {
            bestError = error;
            bestCut = cut;
            bestLeft = left;
        }
    }
    return {Box{box.begin, bestCut, bestLeft}, Box{bestCut, box.end, box.moments.Minus(bestLeft)}};
}

}  // namespace

std::vector<Box> SplitIntoBoxes(std::vector<Sample>& samples, size_t count) {
    Box all{0, samples.size(), {}};
    for (const Sample& s : samples) all.moments.Add(s);
    std::vector<Box> boxes = {all};
    while (boxes.size() < count) {
        int worst = -1;
        double worstError = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const double e = boxes[i].moments.Error();
            if (boxes[i].end - boxes[i].begin >= 2 && e > worstError) {
                worst = static_cast<int>(i);
                worstError = e;
            }
        }
        if (worst < 0) break;
        auto [first, second] = SplitBox(samples, boxes[worst]);
        boxes[worst] = first;
        boxes.push_back(second);
    }
    return boxes;
}

std::vector<int> InitialPalette(std::vector<Sample>& samples, std::vector<int> fixed) {
    std::vector<int> palette = std::move(fixed);
    for (const Box& box : SplitIntoBoxes(samples, PaletteEntries - palette.size())) {
        const int c = NearestConsoleColor(box.moments.Mean());
        if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    }
    return palette;
}

namespace {

struct Assignment {
    std::vector<int> entry;       // per sample
    std::vector<float> distance;  // squared, per sample
    double total = 0;
};

Assignment Assign(const std::vector<Sample>& samples, const std::vector<int>& palette) {
    const auto& labs = ConsoleLabs();
    std::vector<Lab> colors;
    for (int c : palette) colors.push_back(labs[c]);
    Assignment result;
    result.entry.resize(samples.size());
    result.distance.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        int best = 0;
        float bestDistance = std::numeric_limits<float>::max();
        for (size_t k = 0; k < colors.size(); ++k) {
            const float d = SquaredDistance(colors[k], samples[i].lab);
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(k);
            }
        }
        result.entry[i] = best;
        result.distance[i] = bestDistance;
        result.total += samples[i].weight * bestDistance;
    }
    return result;
}

// Adds console colours for the samples shown worst until the palette is full or
// every sample is shown by a colour already in it.
void FillPalette(const std::vector<Sample>& samples, const Assignment& assignment,
                 std::vector<int>& palette) {
    if (palette.size() >= PaletteEntries) return;
    std::vector<size_t> order(samples.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        return samples[x].weight * assignment.distance[x] > samples[y].weight * assignment.distance[y];
    });
    for (size_t i : order) {
        if (palette.size() >= PaletteEntries || assignment.distance[i] <= 0) break;
        const int c = NearestConsoleColor(samples[i].lab);
        if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    }
}

}  // namespace

std::vector<int> RefinePalette(const std::vector<Sample>& samples, std::vector<int> palette, size_t fixed) {
    std::vector<int> best = palette;
    double bestTotal = std::numeric_limits<double>::max();
    constexpr int MaxRounds = 40;
    for (int round = 0; round < MaxRounds; ++round) {
        Assignment assignment = Assign(samples, palette);
        if (palette.size() < PaletteEntries) {
            FillPalette(samples, assignment, palette);
            assignment = Assign(samples, palette);
        }
        if (assignment.total < bestTotal) {
            bestTotal = assignment.total;
            best = palette;
        }
        std::vector<Moments> clusters(palette.size());
        for (size_t i = 0; i < samples.size(); ++i) clusters[assignment.entry[i]].Add(samples[i]);
        std::vector<int> moved(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(fixed));
        for (size_t k = fixed; k < palette.size(); ++k) {
            if (clusters[k].w <= 0) continue;  // an unused entry is given a new colour by FillPalette
            const int c = NearestConsoleColor(clusters[k].Mean());
            if (std::find(moved.begin(), moved.end(), c) == moved.end()) moved.push_back(c);
        }
        if (moved == palette) break;
        palette = std::move(moved);
    }
    return best;
}

std::vector<int> PolishPalette(const std::vector<Sample>& samples, std::vector<int> palette, size_t fixed) {
    const auto& labs = ConsoleLabs();
    const size_t n = samples.size();
    std::vector<float> first(n), second(n);
    std::vector<int> firstEntry(n);
    auto measure = [&] {
        for (size_t i = 0; i < n; ++i) {
            float d1 = std::numeric_limits<float>::max(), d2 = d1;
            int e1 = 0;
            for (size_t k = 0; k < palette.size(); ++k) {
                const float d = ObjectiveOf(SquaredDistance(labs[palette[k]], samples[i].lab));
                if (d < d1) {
                    d2 = d1;
                    d1 = d;
                    e1 = static_cast<int>(k);
                } else if (d < d2) {
                    d2 = d;
                }
            }
            first[i] = d1;
            second[i] = d2;
            firstEntry[i] = e1;
        }
    };
    measure();
    constexpr int MaxPasses = 8;
    for (int pass = 0; pass < MaxPasses; ++pass) {
        bool movedAny = false;
        for (size_t k = fixed; k < palette.size(); ++k) {
            double current = 0;
            for (size_t i = 0; i < n; ++i) current += samples[i].weight * first[i];
            const ConsoleSteps steps = StepsOfConsoleIndex(palette[k]);
            const int r = steps.red, g = steps.green, b = steps.blue;
            int bestCandidate = -1;
            double bestTotal = current;
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dg = -1; dg <= 1; ++dg) {
                    for (int db = -1; db <= 1; ++db) {
                        const int nr = r + dr, ng = g + dg, nb = b + db;
                        if ((dr | dg | db) == 0 || nr < 0 || nr > 7 || ng < 0 || ng > 7 || nb < 0 || nb > 7)
                            continue;
                        const int candidate = ConsoleIndexOfSteps({nr, ng, nb});
                        if (std::find(palette.begin(), palette.end(), candidate) != palette.end()) continue;
                        double total = 0;
                        for (size_t i = 0; i < n; ++i) {
                            const float without = firstEntry[i] == static_cast<int>(k) ? second[i] : first[i];
                            const float with = ObjectiveOf(SquaredDistance(labs[candidate], samples[i].lab));
                            total += samples[i].weight * std::min(without, with);
                        }
                        if (total < bestTotal) {
                            bestTotal = total;
                            bestCandidate = candidate;
                        }
                    }
                }
            }
            if (bestCandidate >= 0) {
                palette[k] = bestCandidate;
                measure();
                movedAny = true;
            }
        }
        if (!movedAny) break;
    }
    return palette;
}

}  // namespace kestrane::palette_search
