#pragma once

// The search for console colours that show a set of pixels best, shared by the choice of
// one palette line (AutoPalette.cpp) and of several (AutoPaletteLines.cpp). Console
// colours are numbered as ConsoleIndexOfSteps numbers them.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "palette/PaletteLine.h"
#include "picture/Bitmap.h"
#include "picture/ColorSpace.h"

namespace kestrane::palette_search {

inline constexpr int PaletteEntries = 16;

const std::array<Lab, ConsoleColorCount>& ConsoleLabs();
int NearestConsoleColor(const Lab& color);

// What the search minimises for one pixel, given its squared distance: the distance
// itself, which follows CIEDE2000 in this space.
inline float ObjectiveOf(float squared) {
    return std::sqrt(squared);
}

// A cell of nearby colours of the picture: their mean and their pixel count.
struct Sample {
    Lab lab;
    double weight = 0;
    int id = 0;  // free for the caller (the tile a sample stands for)
};

// The picture's colours gathered in cells of HistogramBits bits a component, each cell
// standing at its pixels' mean colour. Cells are far finer than the console's steps, so
// the choice hardly changes, while the work no longer grows with the number of distinct
// colours (a photograph has tens of thousands).
// The local search at the end (PolishPalette) tries hundreds of palettes and works on
// coarser cells when the fine ones are many.
inline constexpr int HistogramBits = 5;
inline constexpr int CoarseHistogramBits = 4;
inline constexpr size_t CoarseAbove = 6000;

class HistogramBuilder {
  public:
    explicit HistogramBuilder(int bits);
    void Add(Rgb color);
    // The non-empty cells in the order of their colour.
    std::vector<Sample> Samples() const;

  private:
    int bits_;
    std::vector<std::array<uint32_t, 4>> sums_;  // r, g, b, count
};

std::vector<Sample> Histogram(const Bitmap& source, int bits);

// Sums that give the squared error of a group of samples about its mean.
struct Moments {
    double w = 0, L = 0, a = 0, b = 0, q = 0;
    void Add(const Sample& s) {
        w += s.weight;
        L += s.weight * s.lab.L;
        a += s.weight * s.lab.a;
        b += s.weight * s.lab.b;
        q += s.weight * (static_cast<double>(s.lab.L) * s.lab.L + static_cast<double>(s.lab.a) * s.lab.a +
                         static_cast<double>(s.lab.b) * s.lab.b);
    }
    double Error() const { return w > 0 ? std::max(0.0, q - (L * L + a * a + b * b) / w) : 0; }
    Lab Mean() const {
        return {static_cast<float>(L / w), static_cast<float>(a / w), static_cast<float>(b / w)};
    }
    Moments Minus(const Moments& o) const { return {w - o.w, L - o.L, a - o.a, b - o.b, q - o.q}; }
};

// A run [begin, end) of samples and their sums.
struct Box {
    size_t begin = 0, end = 0;
    Moments moments;
};

// The samples cut into up to count boxes, always splitting the box with the largest error
// across its widest axis where the halves' error is smallest. Reorders the samples.
std::vector<Box> SplitIntoBoxes(std::vector<Sample>& samples, size_t count);

// The starting palette: the fixed colours, then the samples cut into as many boxes as
// leave room for, each box standing for its mean's nearest console colour.
std::vector<int> InitialPalette(std::vector<Sample>& samples, std::vector<int> fixed = {});

// Constrained k-means: each entry moves to the console colour nearest its samples' mean,
// which is the console colour with the least error for those samples; the best palette
// seen is kept. The first `fixed` entries stay where they are.
std::vector<int> RefinePalette(const std::vector<Sample>& samples, std::vector<int> palette,
                               size_t fixed = 0);

// Local search after k-means: each entry in turn tries the console colours one step away
// on any component and moves where the total error falls, until no move helps. Uses each
// sample's nearest and second nearest entry, so a trial costs one pass over the samples.
// The first `fixed` entries stay where they are.
std::vector<int> PolishPalette(const std::vector<Sample>& samples, std::vector<int> palette,
                               size_t fixed = 0);

}  // namespace kestrane::palette_search
