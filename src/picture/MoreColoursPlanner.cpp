// The planner of pictures of shadowed tiles and row palettes (MoreColours.h).
//
// It starts from the four-line picture. Shadow: every tile picks one of eight palettes
// (each line normal or shadowed), and each line's colours are chosen again from the pixels
// of its tiles as they see it (a shadowed tile wants the colour whose shadow is near its
// pixel); the two alternate. Rows: from the top down, each boundary tries each of lines 1
// to 3 that the row above may give up, keeps the seven entries the rows below use most and
// chooses the other eight for the two rows below (moved on from the colours they hold, and
// seeded afresh from the pixels shown worst, the better kept); it keeps the change only where the row
// above, without that line, and the two rows below show less error than with no change.
// The row plan is then refined as k-means: every colour (an entry from one write to the
// next) chosen again from the pixels that show it and every tile's palette after them, a
// few rounds; undithered, the plan as it came is weighed too, as its picture may show the
// source better (dithered, the plans made undithered cover that).
// A second row plan writes below every row the line that row misses least and is refined
// alike, always with the undithered tile error; dithered, the greedy plan is also made with
// it beside the one made with mixes (the undithered error costs a quarter as much). The best
// of the plans is kept.
// Then every tile takes its palette once more, weighing the seams with its neighbours, the
// pixels are mapped with the dithering asked for, and the screen is measured against the
// source: the best of the four-line picture and the pictures made is returned.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <unordered_map>

#include "picture/ColorSpace.h"
#include "picture/LineSearch.h"
#include "picture/MoreColours.h"
#include "picture/PaletteSearch.h"
#include "picture/PictureReasons.h"
#include "util/Error.h"

namespace kestrane {

using namespace palette_search;

namespace {

constexpr int PixelsPerTile = TileSide * TileSide;
// Rounds of the alternation between tiles' palettes and lines' colours with shadow.
constexpr int ShadowRounds = 4;
// Rounds of the colours' refit within a round.
constexpr int RefitIterations = 4;
// Rows below a boundary whose error its writes are weighed by, and those they are fitted to.
constexpr int LookaheadRows = 4;
constexpr int FitRows = 2;
// Entries a boundary rewrites, the others kept.
constexpr int FreeEntries = MaxRowWrites;
// How much the change of the error across a tile border counts beside a pixel's error:
// shadowed and normal tiles side by side must not show the tiles' blocks.
constexpr float SeamWeight = 2.0f;
// Sweeps of the tiles' last choice with the seams.
constexpr int SeamSweeps = 2;
// Rounds of the whole plan's colours chosen again from its tiles and its tiles' palettes.
constexpr int RefineRounds = 6;
// The share of the tiles' error a round must take off for another to follow.
constexpr double RefineEnough = 0.002;

// Console colours (red + 8 green + 64 blue steps) in both views.
struct ConsoleViews {
    std::array<Lab, ConsoleColorCount> lab[2];
    std::array<Rgb, ConsoleColorCount> rgb[2];
};

const ConsoleViews& Views() {
    static const ConsoleViews views = [] {
        ConsoleViews v;
        for (int c = 0; c < ConsoleColorCount; ++c) {
            const uint16_t word = WordOfConsoleIndex(c);
            v.rgb[0][c] = ConsoleColorOfWord(word);
            v.rgb[1][c] = ShadowedColorOfWord(word);
            v.lab[0][c] = PerceptualOf(v.rgb[0][c]);
            v.lab[1][c] = PerceptualOf(v.rgb[1][c]);
        }
        return v;
    }();
    return views;
}

int ConsoleIndexOfWord(uint16_t word) {
    return ((word >> 1) & 7) | ((word >> 5) & 7) << 3 | ((word >> 9) & 7) << 6;
}

int NearestInView(const Lab& p, int view) {
    const auto& labs = Views().lab[view];
    int best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (int c = 0; c < ConsoleColorCount; ++c) {
        const float d = SquaredDistance(labs[c], p);
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

// A line as console colours; entry 0 is the backdrop in every line.
using Line = std::array<int, PaletteEntries>;
using Lines = std::array<Line, 4>;

// A palette a tile may take: a line, shown normal or shadowed.
struct Choice {
    uint8_t line = 0;
    uint8_t shadow = 0;
    friend bool operator==(const Choice&, const Choice&) = default;
};

// The perceptual colours of every line in both views.
struct LinesLabs {
    std::array<std::array<std::vector<Lab>, 2>, 4> of;
    explicit LinesLabs(const Lines& lines) {
        for (int k = 0; k < 4; ++k) {
            for (int v = 0; v < 2; ++v) {
                of[k][v].resize(PaletteEntries);
                for (int e = 0; e < PaletteEntries; ++e) of[k][v][e] = Views().lab[v][lines[k][e]];
            }
        }
    }
    const std::vector<Lab>& operator()(Choice c) const { return of[c.line][c.shadow]; }
};

struct Best {
    Choice choice;
    double error = std::numeric_limits<double>::max();
};

// TileError undithered for a whole tile of sixteen colours: the same sum, worked out
// entry by entry over the tile's 64 pixels side by side, which the compiler turns into
// vector code; the planner asks it tens of thousands of times. The mixes of the dithered
// count, other tiles and other lines go to TileError.
double FastTileError(const TiledPixels& tiled, int tile, const std::vector<Lab>& colors, const TileScore& score,
                     double stopAbove = std::numeric_limits<double>::max()) {
    const size_t begin = tiled.start[tile];
    if (score.mixes || tiled.start[tile + 1] - begin != PixelsPerTile || colors.size() != PaletteEntries)
        return TileError(tiled, tile, colors, score, stopAbove);
    alignas(32) std::array<float, PixelsPerTile> pL, pA, pB, best;
    for (int n = 0; n < PixelsPerTile; ++n) {
        const Lab& p = tiled.lab[begin + n];
        pL[n] = p.L;
        pA[n] = p.a;
        pB[n] = p.b;
    }
    best.fill(std::numeric_limits<float>::max());
    for (int k = 0; k < PaletteEntries; ++k) {
        const float L = colors[k].L, A = colors[k].a, B = colors[k].b;
        for (int n = 0; n < PixelsPerTile; ++n) {
            const float dL = L - pL[n], da = A - pA[n], db = B - pB[n];
            const float d = dL * dL + da * da + db * db;
            best[n] = d < best[n] ? d : best[n];
        }
    }
    double sum = 0;
    for (int n = 0; n < PixelsPerTile; ++n) {
        sum += ObjectiveOf(best[n]);
        if (sum > stopAbove) break;
    }
    return sum;
}

// The palette that shows a tile best among the lines allowed (a bit a line), normal and,
// with shadow, shadowed; the first of equals.
Best BestChoice(const TiledPixels& tiled, int tile, const LinesLabs& labs, unsigned allowed, bool shadow,
                const TileScore& score) {
    Best best;
    for (uint8_t k = 0; k < 4; ++k) {
        if (!(allowed & (1u << k))) continue;
        for (uint8_t v = 0; v <= (shadow ? 1 : 0); ++v) {
            const double e = FastTileError(tiled, tile, labs({k, v}), score, best.error);
            if (e < best.error) best = {{k, v}, e};
        }
    }
    return best;
}

// A pixel to fit a line's colours to, in the view of its tile.
struct ViewSample {
    Lab lab;
    uint8_t view = 0;
};

void AddTileSamples(const TiledPixels& tiled, int tile, uint8_t view, std::vector<ViewSample>& samples) {
    for (size_t i = tiled.start[tile]; i < tiled.start[tile + 1]; ++i) samples.push_back({tiled.lab[i], view});
}

// k-means over the samples, each seeing the line in its view: every sample goes to its
// nearest entry, then every free entry moves to the console colour whose two views come
// nearest the means of its samples (the least squared error for them); a free entry
// without samples takes the colour of the sample shown worst. Entry 0 never moves.
void RefitLine(const std::vector<ViewSample>& samples, Line& line, const std::array<bool, PaletteEntries>& free,
               int iterations) {
    if (samples.empty()) return;
    const ConsoleViews& views = Views();
    std::vector<std::pair<float, size_t>> worst;
    worst.reserve(samples.size());
    for (int iteration = 0; iteration < iterations; ++iteration) {
        struct Sums {
            double w = 0, L = 0, a = 0, b = 0;
        };
        std::array<std::array<Sums, 2>, PaletteEntries> sums{};
        worst.clear();
        std::array<std::array<Lab, PaletteEntries>, 2> entries{};
        for (int v = 0; v < 2; ++v) {
            for (int e = 0; e < PaletteEntries; ++e) entries[v][e] = views.lab[v][line[e]];
        }
        for (size_t i = 0; i < samples.size(); ++i) {
            const ViewSample& s = samples[i];
            const auto& labs = entries[s.view];
            int best = 0;
            float bestDistance = std::numeric_limits<float>::max();
            for (int e = 0; e < PaletteEntries; ++e) {
                const float d = SquaredDistance(labs[e], s.lab);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = e;
                }
            }
            Sums& m = sums[best][s.view];
            m.w += 1;
            m.L += s.lab.L;
            m.a += s.lab.a;
            m.b += s.lab.b;
            worst.push_back({bestDistance, i});
        }
        bool needSeeds = false;
        for (int e = 1; e < PaletteEntries; ++e) needSeeds |= free[e] && sums[e][0].w + sums[e][1].w == 0;
        if (needSeeds) {
            std::sort(worst.begin(), worst.end(), [](const auto& x, const auto& y) {
                return x.first != y.first ? x.first > y.first : x.second < y.second;
            });
        }
        size_t nextSeed = 0;
        const ViewSample* lastSeed = nullptr;
        int lastColor = 0;
        bool moved = false;
        for (int e = 1; e < PaletteEntries; ++e) {
            if (!free[e]) continue;
            int chosen = line[e];
            if (sums[e][0].w + sums[e][1].w == 0) {
                // The sample shown worst that no entry already shows exactly. Samples of one
                // colour lie side by side in that order (their distances are equal), so the
                // nearest console colour of the one before serves again.
                while (nextSeed < worst.size() && worst[nextSeed].first > 0) {
                    const ViewSample& s = samples[worst[nextSeed++].second];
                    const bool same = lastSeed != nullptr && lastSeed->view == s.view && lastSeed->lab.L == s.lab.L &&
                                      lastSeed->lab.a == s.lab.a && lastSeed->lab.b == s.lab.b;
                    const int c = same ? lastColor : NearestInView(s.lab, s.view);
                    lastSeed = &s;
                    lastColor = c;
                    if (std::find(line.begin(), line.end(), c) == line.end()) {
                        chosen = c;
                        break;
                    }
                }
            } else {
                double bestCost = std::numeric_limits<double>::max();
                std::array<Lab, 2> mean{};
                for (int v = 0; v < 2; ++v) {
                    const Sums& m = sums[e][v];
                    if (m.w > 0) {
                        mean[v] = {static_cast<float>(m.L / m.w), static_cast<float>(m.a / m.w),
                                   static_cast<float>(m.b / m.w)};
                    }
                }
                for (int c = 0; c < ConsoleColorCount; ++c) {
                    double cost = 0;
                    for (int v = 0; v < 2; ++v) {
                        if (sums[e][v].w > 0) cost += sums[e][v].w * SquaredDistance(views.lab[v][c], mean[v]);
                    }
                    if (cost < bestCost) {
                        bestCost = cost;
                        chosen = c;
                    }
                }
            }
            if (chosen != line[e]) {
                line[e] = chosen;
                moved = true;
            }
        }
        if (!moved) break;
    }
}

// The free entries of a line seeded afresh, farthest first: each takes the console colour
// nearest the sample that the line (as seeded so far) shows worst, in the sample's view.
void SeedFarthest(const std::vector<ViewSample>& samples, Line& line, const std::array<bool, PaletteEntries>& free) {
    if (samples.empty()) return;
    const ConsoleViews& views = Views();
    std::vector<float> nearest(samples.size(), std::numeric_limits<float>::max());
    auto update = [&](int entry) {
        for (size_t i = 0; i < samples.size(); ++i)
            nearest[i] = std::min(nearest[i], SquaredDistance(views.lab[samples[i].view][line[entry]], samples[i].lab));
    };
    for (int e = 0; e < PaletteEntries; ++e) {
        if (!free[e]) update(e);
    }
    for (int e = 0; e < PaletteEntries; ++e) {
        if (!free[e]) continue;
        const size_t worst = static_cast<size_t>(std::max_element(nearest.begin(), nearest.end()) - nearest.begin());
        if (nearest[worst] <= 0) break;
        line[e] = NearestInView(samples[worst].lab, samples[worst].view);
        update(e);
    }
}

// A plan: the lines at every tile row, the line each boundary writes (0: none), and each
// tile's palette.
struct Plan {
    std::array<Lines, ScreenTileRows> linesAt{};
    std::array<uint8_t, RowBoundaryCount> written{};
    // The entries each boundary may rewrite (a bit an entry).
    std::array<uint16_t, RowBoundaryCount> freed{};
    std::vector<Choice> choice = std::vector<Choice>(ScreenTileCount);
    // Where known, each tile's whole error with every palette (line * 2 + shadow) under
    // its row's lines, the palettes not allowed there included.
    std::vector<std::array<double, 8>> errors;
};

unsigned AllowedInRow(const Plan& plan, int row) {
    unsigned allowed = 0xF;
    if (row < RowBoundaryCount && plan.written[row] != 0) allowed &= ~(1u << plan.written[row]);
    return allowed;
}

// Every tile's best palette under the plan's lines, without the seams.
double AssignAll(const TiledPixels& tiled, Plan& plan, bool shadow, const TileScore& score) {
    double total = 0;
    for (int row = 0; row < ScreenTileRows; ++row) {
        const LinesLabs labs(plan.linesAt[row]);
        const unsigned allowed = AllowedInRow(plan, row);
        for (int x = 0; x < ScreenTilesAcross; ++x) {
            const int t = row * ScreenTilesAcross + x;
            const Best best = BestChoice(tiled, t, labs, allowed, shadow, score);
            plan.choice[t] = best.choice;
            total += best.error;
        }
    }
    return total;
}

// Shadow on fixed lines: tiles and lines' colours alternate, the best plan kept.
Plan PlanShadow(const TiledPixels& tiled, const Lines& start, const TileScore& score) {
    Plan plan;
    plan.linesAt.fill(start);
    double bestTotal = AssignAll(tiled, plan, true, score);
    Plan best = plan;
    std::array<bool, PaletteEntries> free{};
    free.fill(true);
    free[0] = false;
    for (int round = 0; round < ShadowRounds; ++round) {
        Lines lines = plan.linesAt[0];
        for (uint8_t k = 0; k < 4; ++k) {
            std::vector<ViewSample> samples;
            for (int t = 0; t < ScreenTileCount; ++t) {
                if (plan.choice[t].line == k) AddTileSamples(tiled, t, plan.choice[t].shadow, samples);
            }
            RefitLine(samples, lines[k], free, RefitIterations);
        }
        plan.linesAt.fill(lines);
        const double total = AssignAll(tiled, plan, true, score);
        if (total < bestTotal) {
            bestTotal = total;
            best = plan;
        } else {
            break;
        }
    }
    return best;
}

// Each tile's error with every palette (line * 2 + shadow), tiles row by row.
struct ViewErrors {
    std::vector<std::array<double, 8>> of = std::vector<std::array<double, 8>>(ScreenTileCount);
    std::array<double, 8>& At(int row, int x) { return of[row * ScreenTilesAcross + x]; }
    const std::array<double, 8>& At(int row, int x) const { return of[row * ScreenTilesAcross + x]; }
};

// The errors of one line's palettes (or all, for line 4) for the rows first..last.
void FillViewErrors(const TiledPixels& tiled, const Lines& lines, int first, int last, int onlyLine, bool shadow,
                    const TileScore& score, ViewErrors& errors) {
    const LinesLabs labs(lines);
    for (int row = first; row <= last; ++row) {
        for (int x = 0; x < ScreenTilesAcross; ++x) {
            std::array<double, 8>& e = errors.At(row, x);
            for (uint8_t k = 0; k < 4; ++k) {
                if (onlyLine < 4 && k != onlyLine) continue;
                for (uint8_t v = 0; v < 2; ++v) {
                    e[k * 2 + v] = v == 1 && !shadow ? std::numeric_limits<double>::max()
                                                     : FastTileError(tiled, row * ScreenTilesAcross + x, labs({k, v}), score);
                }
            }
        }
    }
}

Best BestOf(const std::array<double, 8>& e, unsigned allowed) {
    Best best;
    for (uint8_t k = 0; k < 4; ++k) {
        if (!(allowed & (1u << k))) continue;
        for (uint8_t v = 0; v < 2; ++v) {
            if (e[k * 2 + v] < best.error) best = {{k, v}, e[k * 2 + v]};
        }
    }
    return best;
}

double RowErrorOf(const ViewErrors& errors, int row, unsigned allowed) {
    double total = 0;
    for (int x = 0; x < ScreenTilesAcross; ++x) total += BestOf(errors.At(row, x), allowed).error;
    return total;
}

// Line k's new colours below a boundary: it keeps the seven entries that the rows from
// `first` to `last` take most from it and fits the other eight to the tiles of the rows from
// `first` to `near` that it serves and the quarter of them shown worst. The errors of line
// k's two views for those tiles, worked out on the way, go into `known` when the line comes
// out as they were worked out for (and `known` is left empty where it does not).
Line DesignLine(const TiledPixels& tiled, const Lines& lines, const ViewErrors& errors, uint8_t k, int first,
                int near, int last, bool shadow, const TileScore& score, uint16_t& freed,
                std::vector<std::array<double, 2>>& known) {
    const LinesLabs labs(lines);
    std::array<double, PaletteEntries> used{};
    for (int row = first; row <= last; ++row) {
        for (int x = 0; x < ScreenTilesAcross; ++x) {
            const Best best = BestOf(errors.At(row, x), 0xF);
            if (best.choice.line != k) continue;
            const int t = row * ScreenTilesAcross + x;
            const std::vector<Lab>& colors = labs(best.choice);
            for (size_t i = tiled.start[t]; i < tiled.start[t + 1]; ++i) {
                int e = 0;
                for (int j = 1; j < PaletteEntries; ++j) {
                    if (SquaredDistance(colors[j], tiled.lab[i]) < SquaredDistance(colors[e], tiled.lab[i])) e = j;
                }
                used[e] += 1;
            }
        }
    }
    std::array<int, PaletteEntries - 1> order{};
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return used[x] > used[y]; });
    std::array<bool, PaletteEntries> free{};
    freed = 0;
    for (int n = PaletteEntries - 1 - FreeEntries; n < PaletteEntries - 1; ++n) {
        free[order[n]] = true;
        freed |= static_cast<uint16_t>(1u << order[n]);
    }

    std::vector<int> tiles;
    std::vector<Best> bests;
    for (int row = first; row <= near; ++row) {
        for (int x = 0; x < ScreenTilesAcross; ++x) {
            tiles.push_back(row * ScreenTilesAcross + x);
            bests.push_back(BestOf(errors.At(row, x), 0xF));
        }
    }
    std::vector<size_t> byError(tiles.size());
    std::iota(byError.begin(), byError.end(), size_t{0});
    std::stable_sort(byError.begin(), byError.end(),
                     [&](size_t x, size_t y) { return bests[x].error > bests[y].error; });
    std::vector<bool> serve(tiles.size(), false);
    for (size_t n = 0; n < tiles.size(); ++n) serve[n] = bests[n].choice.line == k;
    for (size_t n = 0; n < byError.size() / 4; ++n) serve[byError[n]] = true;
    Line line = lines[k];
    Line knownFor = line;
    known.clear();
    for (int round = 0; round < 2; ++round) {
        std::vector<ViewSample> samples;
        for (size_t n = 0; n < tiles.size(); ++n) {
            if (serve[n]) AddTileSamples(tiled, tiles[n], bests[n].choice.shadow, samples);
        }
        if (round == 0) {
            // The free entries also seeded afresh from those tiles: the better of the two goes on.
            Line seeded = line;
            SeedFarthest(samples, seeded, free);
            RefitLine(samples, seeded, free, RefitIterations);
            RefitLine(samples, line, free, RefitIterations);
            // Each tile's best palette with the candidate: line k's two views against the
            // others' errors as they stand (the first of equals, as BestChoice takes it).
            auto bestsWith = [&](const Line& candidate, std::vector<Best>& out,
                                 std::vector<std::array<double, 2>>& views) {
                Lines trial = lines;
                trial[k] = candidate;
                const LinesLabs trialLabs(trial);
                double total = 0;
                out.clear();
                views.clear();
                for (int t : tiles) {
                    std::array<double, 8> e = errors.At(t / ScreenTilesAcross, t % ScreenTilesAcross);
                    for (uint8_t v = 0; v < 2; ++v) {
                        e[k * 2 + v] = v == 1 && !shadow ? std::numeric_limits<double>::max()
                                                         : FastTileError(tiled, t, trialLabs({k, v}), score);
                    }
                    views.push_back({e[k * 2], e[k * 2 + 1]});
                    out.push_back(BestOf(e, 0xF));
                    total += out.back().error;
                }
                return total;
            };
            std::vector<Best> seededBests, movedBests;
            std::vector<std::array<double, 2>> seededViews, movedViews;
            const double seededError = bestsWith(seeded, seededBests, seededViews);
            const double movedError = bestsWith(line, movedBests, movedViews);
            if (seededError < movedError) {
                line = seeded;
                bests = std::move(seededBests);
                known = std::move(seededViews);
            } else {
                bests = std::move(movedBests);
                known = std::move(movedViews);
            }
            knownFor = line;
            for (size_t n = 0; n < tiles.size(); ++n) serve[n] = bests[n].choice.line == k;
        } else {
            RefitLine(samples, line, free, RefitIterations);
        }
    }
    if (!(line == knownFor)) known.clear();
    return line;
}

// Row palettes from the top down on the lines given. The tiles' errors are worked out once
// for each row and line as it stands there: a boundary adds the row that comes into its
// lookahead, and the change it keeps brings the errors it was weighed with. With everyRow,
// every boundary writes the line that the row above it misses least, whatever it costs
// there: the refinement that follows then has a colour to move at every row.
Plan PlanRows(const TiledPixels& tiled, const Lines& start, bool shadow, const TileScore& score, bool everyRow) {
    Plan plan;
    Lines lines = start;
    ViewErrors errors, trialErrors, bestErrors;
    std::vector<std::array<double, 2>> known;
    int filled = 0;  // rows whose errors stand for `lines`, from the current row on
    for (int row = 0; row < ScreenTileRows; ++row) {
        plan.linesAt[row] = lines;
        if (row == RowBoundaryCount) break;
        const int last = std::min(ScreenTileRows - 1, row + LookaheadRows);
        const int near = std::min(last, row + FitRows);
        FillViewErrors(tiled, lines, filled, last, 4, shadow, score, errors);
        filled = last + 1;
        double bestCost = 0;
        for (int r = row; r <= last; ++r) bestCost += RowErrorOf(errors, r, 0xF);
        uint8_t bestLine = 0;
        uint16_t bestFreed = 0;
        Lines bestLines = lines;
        uint8_t only = 0;
        if (everyRow) {
            double least = std::numeric_limits<double>::max();
            for (uint8_t k = 1; k <= 3; ++k) {
                const double cost = RowErrorOf(errors, row, 0xFu & ~(1u << k));
                if (cost < least) {
                    least = cost;
                    only = k;
                }
            }
            bestCost = std::numeric_limits<double>::max();
        }
        for (uint8_t k = 1; k <= 3; ++k) {
            if (everyRow && k != only) continue;
            double cost = RowErrorOf(errors, row, 0xFu & ~(1u << k));
            if (!everyRow && cost >= bestCost) continue;
            Lines trial = lines;
            uint16_t freed = 0;
            trial[k] = DesignLine(tiled, lines, errors, k, row + 1, near, last, shadow, score, freed, known);
            if (trial[k] == lines[k]) continue;
            trialErrors = errors;
            // The rows the line was fitted to keep the errors it was weighed by there.
            int from = row + 1;
            if (!known.empty()) {
                for (size_t n = 0; n < known.size(); ++n) {
                    std::array<double, 8>& e = trialErrors.of[(row + 1) * ScreenTilesAcross + n];
                    e[k * 2] = known[n][0];
                    e[k * 2 + 1] = known[n][1];
                }
                from = near + 1;
            }
            FillViewErrors(tiled, trial, from, last, k, shadow, score, trialErrors);
            for (int r = row + 1; r <= last; ++r) cost += RowErrorOf(trialErrors, r, 0xF);
            if (cost < bestCost) {
                bestCost = cost;
                bestLine = k;
                bestFreed = freed;
                bestLines = trial;
                std::swap(bestErrors, trialErrors);
            }
        }
        plan.written[row] = bestLine;
        plan.freed[row] = bestFreed;
        lines = bestLines;
        // Row `row` keeps the errors of the lines it shows; the rows below take the change's.
        if (bestLine != 0) {
            std::copy(bestErrors.of.begin() + (row + 1) * ScreenTilesAcross,
                      bestErrors.of.begin() + filled * ScreenTilesAcross,
                      errors.of.begin() + (row + 1) * ScreenTilesAcross);
        }
    }
    // Every tile's best palette, the first of equals, as AssignAll chooses it.
    for (int row = 0; row < ScreenTileRows; ++row) {
        const unsigned allowed = AllowedInRow(plan, row);
        for (int x = 0; x < ScreenTilesAcross; ++x) plan.choice[row * ScreenTilesAcross + x] = BestOf(errors.At(row, x), allowed).choice;
    }
    plan.errors = std::move(errors.of);
    return plan;
}

// The colours of the plan chosen again from the tiles that take them, as k-means does:
// every entry of a line holds one colour from the top (or the boundary that writes it) to
// the next boundary that writes it, and that colour moves to the console colour whose two
// views come nearest the means of the pixels that show it, each in its tile's view. Entry
// 0 (the backdrop) never moves; a colour no pixel takes moves to the pixel of its rows that
// its line shows worst. With an RGB weight, the pixels' nearest colours and the colours'
// choice count the plain RGB error beside the perceptual one. A boundary left with nothing
// to write gives its line back to the row above it.
void RefitSegments(const TiledPixels& tiled, Plan& plan, float rgbWeight) {
    const ConsoleViews& views = Views();
    static const std::array<std::array<Plain, ConsoleColorCount>, 2> plains = [] {
        std::array<std::array<Plain, ConsoleColorCount>, 2> p{};
        for (int v = 0; v < 2; ++v) {
            for (int c = 0; c < ConsoleColorCount; ++c) p[v][c] = PlainOf(Views().rgb[v][c]);
        }
        return p;
    }();
    // Each entry's segment at each row, and each segment's colour.
    std::array<std::array<std::array<int, ScreenTileRows>, PaletteEntries>, 4> segment{};
    std::vector<int> colour;
    for (int k = 0; k < 4; ++k) {
        for (int e = 1; e < PaletteEntries; ++e) {
            for (int row = 0; row < ScreenTileRows; ++row) {
                const bool starts = row == 0 || (plan.written[row - 1] == k && (plan.freed[row - 1] >> e & 1));
                if (starts) colour.push_back(plan.linesAt[row][k][e]);
                segment[k][e][row] = static_cast<int>(colour.size()) - 1;
            }
        }
    }
    struct Sums {
        double w = 0, L = 0, a = 0, b = 0, r = 0, g = 0, bl = 0;
    };
    std::vector<std::array<Sums, 2>> sums(colour.size());
    // The pixels each line shows at each row, by their error (the worst first), to seed
    // the colours no pixel takes.
    struct Shown {
        float distance;
        uint32_t pixel;
        uint8_t view;
    };
    std::array<std::array<std::vector<Shown>, ScreenTileRows>, 4> shown;
    for (int row = 0; row < ScreenTileRows; ++row) {
        for (int x = 0; x < ScreenTilesAcross; ++x) {
            const int t = row * ScreenTilesAcross + x;
            const Choice c = plan.choice[t];
            const Line& line = plan.linesAt[row][c.line];
            std::array<float, PaletteEntries> L{}, A{}, B{}, R{}, G{}, Bl{};
            for (int j = 0; j < PaletteEntries; ++j) {
                const Lab& q = views.lab[c.shadow][line[j]];
                L[j] = q.L;
                A[j] = q.a;
                B[j] = q.b;
                const Plain& pq = plains[c.shadow][line[j]];
                R[j] = pq.r;
                G[j] = pq.g;
                Bl[j] = pq.b;
            }
            for (size_t i = tiled.start[t]; i < tiled.start[t + 1]; ++i) {
                const Lab& p = tiled.lab[i];
                const Plain q = PlainOf(tiled.rgb[i]);
                int e = 0;
                float best = std::numeric_limits<float>::max();
                for (int j = 0; j < PaletteEntries; ++j) {
                    const float dL = L[j] - p.L, da = A[j] - p.a, db = B[j] - p.b;
                    float d = dL * dL + da * da + db * db;
                    if (rgbWeight > 0) {
                        const float dr = R[j] - q.r, dg = G[j] - q.g, dbl = Bl[j] - q.b;
                        d += rgbWeight * (dr * dr + dg * dg + dbl * dbl);
                    }
                    if (d < best) {
                        best = d;
                        e = j;
                    }
                }
                shown[c.line][row].push_back({best, static_cast<uint32_t>(i), c.shadow});
                if (e == 0) continue;
                Sums& m = sums[segment[c.line][e][row]][c.shadow];
                m.w += 1;
                m.L += p.L;
                m.a += p.a;
                m.b += p.b;
                m.r += q.r;
                m.g += q.g;
                m.bl += q.b;
            }
        }
    }
    for (auto& line : shown) {
        for (auto& pixels : line) {
            std::sort(pixels.begin(), pixels.end(), [](const Shown& x, const Shown& y) {
                return x.distance != y.distance ? x.distance > y.distance : x.pixel < y.pixel;
            });
        }
    }
    // Each segment's line, entry and rows.
    struct Span {
        int line = 0, entry = 0, first = ScreenTileRows, last = -1;
    };
    std::vector<Span> spans(colour.size());
    for (int k = 0; k < 4; ++k) {
        for (int e = 1; e < PaletteEntries; ++e) {
            for (int row = 0; row < ScreenTileRows; ++row) {
                Span& span = spans[segment[k][e][row]];
                span.line = k;
                span.entry = e;
                span.first = std::min(span.first, row);
                span.last = std::max(span.last, row);
            }
        }
    }
    std::array<std::array<size_t, ScreenTileRows>, 4> nextShown{};
    for (size_t s = 0; s < colour.size(); ++s) {
        std::array<Lab, 2> mean{};
        std::array<Plain, 2> plainMean{};
        bool any = false;
        for (int v = 0; v < 2; ++v) {
            const Sums& m = sums[s][v];
            if (m.w > 0) {
                mean[v] = {static_cast<float>(m.L / m.w), static_cast<float>(m.a / m.w), static_cast<float>(m.b / m.w)};
                plainMean[v] = {static_cast<float>(m.r / m.w), static_cast<float>(m.g / m.w),
                                static_cast<float>(m.bl / m.w)};
                any = true;
            }
        }
        if (!any) {
            // The pixel of the segment's rows that its line shows worst, of those not
            // taken yet, gives the colour its view comes nearest.
            const Span& span = spans[s];
            int bestRow = -1;
            for (int row = span.first; row <= span.last; ++row) {
                const auto& pixels = shown[span.line][row];
                const size_t n = nextShown[span.line][row];
                if (n < pixels.size() && pixels[n].distance > 0 &&
                    (bestRow < 0 || pixels[n].distance > shown[span.line][bestRow][nextShown[span.line][bestRow]].distance))
                    bestRow = row;
            }
            if (bestRow >= 0) {
                const Shown& p = shown[span.line][bestRow][nextShown[span.line][bestRow]++];
                colour[s] = NearestInView(tiled.lab[p.pixel], p.view);
            }
            continue;
        }
        double bestCost = std::numeric_limits<double>::max();
        for (int c = 0; c < ConsoleColorCount; ++c) {
            double cost = 0;
            for (int v = 0; v < 2; ++v) {
                if (sums[s][v].w <= 0) continue;
                double d = SquaredDistance(views.lab[v][c], mean[v]);
                if (rgbWeight > 0) d += rgbWeight * SquaredDistance(plains[v][c], plainMean[v]);
                cost += sums[s][v].w * d;
            }
            if (cost < bestCost) {
                bestCost = cost;
                colour[s] = c;
            }
        }
    }
    for (int row = 0; row < ScreenTileRows; ++row) {
        for (int k = 0; k < 4; ++k) {
            for (int e = 1; e < PaletteEntries; ++e) plan.linesAt[row][k][e] = colour[segment[k][e][row]];
        }
    }
    for (int row = 0; row < RowBoundaryCount; ++row) {
        const int k = plan.written[row];
        if (k != 0 && plan.linesAt[row][k] == plan.linesAt[row + 1][k]) {
            plan.written[row] = 0;
            plan.freed[row] = 0;
        }
    }
}

// Rounds of the plan's colours chosen again and its tiles' palettes after them, while the
// tiles' error falls; the best plan kept. Whether it moved.
bool RefinePlan(const TiledPixels& tiled, Plan& plan, bool shadow, const TileScore& score, float rgbWeight) {
    double bestTotal = 0;
    if (plan.errors.empty()) {
        bestTotal = AssignAll(tiled, plan, shadow, score);
    } else {
        // The errors the plan was made with give AssignAll's choices and total: its early
        // stop drops only palettes that would not have been chosen.
        for (int row = 0; row < ScreenTileRows; ++row) {
            const unsigned allowed = AllowedInRow(plan, row);
            for (int x = 0; x < ScreenTilesAcross; ++x) {
                const int t = row * ScreenTilesAcross + x;
                const Best b = BestOf(plan.errors[t], allowed);
                plan.choice[t] = b.choice;
                bestTotal += b.error;
            }
        }
    }
    Plan best = plan;
    bool refined = false;
    for (int round = 0; round < RefineRounds; ++round) {
        RefitSegments(tiled, plan, rgbWeight);
        const double total = AssignAll(tiled, plan, shadow, score);
        if (!(total < bestTotal)) break;
        const bool little = total > bestTotal * (1 - RefineEnough);
        bestTotal = total;
        best = plan;
        refined = true;
        if (little) break;
    }
    plan = std::move(best);
    // The tiles' errors kept from before stand for other lines now.
    if (refined) plan.errors.clear();
    return refined;
}

// The tiles' last choice, each in turn taking the palette that shows it best with the
// change of the error across its borders counted (SeamWeight) against the neighbours' palettes.
// With an RGB weight, a tile's error counts each pixel's plain RGB error beside its
// perceptual one at the colour nearest by both, as the four-line tiles take their lines.
void WeighSeams(const TiledPixels& tiled, Plan& plan, bool shadow, const TileScore& score, float rgbWeight) {
    const ConsoleViews& console = Views();
    constexpr int Views = 8;  // line * 2 + shadow
    // Each tile's error with every palette it may take, and each pixel's error (shown less
    // source) at its nearest colour there, worked out once for all sweeps.
    std::vector<double> tileError(static_cast<size_t>(ScreenTileCount) * Views, std::numeric_limits<double>::max());
    std::vector<Lab> shown(static_cast<size_t>(ScreenTileCount) * Views * PixelsPerTile);
    for (int row = 0; row < ScreenTileRows; ++row) {
        const LinesLabs labs(plan.linesAt[row]);
        const unsigned allowed = AllowedInRow(plan, row);
        for (int x = 0; x < ScreenTilesAcross; ++x) {
            const int t = row * ScreenTilesAcross + x;
            for (uint8_t k = 0; k < 4; ++k) {
                if (!(allowed & (1u << k))) continue;
                for (uint8_t v = 0; v <= (shadow ? 1 : 0); ++v) {
                    const std::vector<Lab>& colors = labs({k, v});
                    const size_t view = static_cast<size_t>(t) * Views + k * 2 + v;
                    if (rgbWeight <= 0) {
                        tileError[view] = plan.errors.empty() ? FastTileError(tiled, t, colors, score)
                                                              : plan.errors[t][k * 2 + v];
                    }
                    std::array<Plain, PaletteEntries> plain{};
                    if (rgbWeight > 0) {
                        const Line& line = plan.linesAt[row][k];
                        for (int e = 0; e < PaletteEntries; ++e) plain[e] = PlainOf(console.rgb[v][line[e]]);
                    }
                    Lab* out = &shown[view * PixelsPerTile];
                    double both = 0;
                    if (rgbWeight <= 0) {
                        // The perceptual distances to all sixteen colours worked out together.
                        std::array<float, PaletteEntries> L{}, A{}, B{}, d{};
                        for (int j = 0; j < PaletteEntries; ++j) {
                            L[j] = colors[j].L;
                            A[j] = colors[j].a;
                            B[j] = colors[j].b;
                        }
                        for (size_t i = tiled.start[t], n = 0; i < tiled.start[t + 1]; ++i, ++n) {
                            const Lab& p = tiled.lab[i];
                            for (int j = 0; j < PaletteEntries; ++j) {
                                const float dL = L[j] - p.L, da = A[j] - p.a, db = B[j] - p.b;
                                d[j] = dL * dL + da * da + db * db;
                            }
                            int e = 0;
                            for (int j = 1; j < PaletteEntries; ++j) {
                                if (d[j] < d[e]) e = j;
                            }
                            out[n] = {colors[e].L - p.L, colors[e].a - p.a, colors[e].b - p.b};
                        }
                    }
                    for (size_t i = tiled.start[t], n = 0; rgbWeight > 0 && i < tiled.start[t + 1]; ++i, ++n) {
                        const Lab& p = tiled.lab[i];
                        const Plain q = PlainOf(tiled.rgb[i]);
                        auto distance = [&](int j) {
                            return SquaredDistance(colors[j], p) + rgbWeight * SquaredDistance(plain[j], q);
                        };
                        int e = 0;
                        float d = distance(0);
                        for (int j = 1; j < PaletteEntries; ++j) {
                            const float dj = distance(j);
                            if (dj < d) {
                                d = dj;
                                e = j;
                            }
                        }
                        both += ObjectiveOf(d);
                        out[n] = {colors[e].L - p.L, colors[e].a - p.a, colors[e].b - p.b};
                    }
                    // With the RGB closeness, as the four-line tiles do: each pixel at its
                    // nearest colour by both measures, both counted.
                    if (rgbWeight > 0) tileError[view] = both;
                }
            }
        }
    }
    auto viewOf = [](Choice c) { return c.line * 2 + c.shadow; };
    auto at = [&](int t, int view, int x, int y) -> const Lab& {
        return shown[(static_cast<size_t>(t) * Views + view) * PixelsPerTile + y * TileSide + x];
    };
    auto change = [](const Lab& p, const Lab& q) { return std::sqrt(SquaredDistance(p, q)); };
    for (int sweep = 0; sweep < SeamSweeps; ++sweep) {
        bool moved = false;
        for (int t = 0; t < ScreenTileCount; ++t) {
            const int row = t / ScreenTilesAcross, column = t % ScreenTilesAcross;
            const int left = column > 0 ? viewOf(plan.choice[t - 1]) : -1;
            const int right = column + 1 < ScreenTilesAcross ? viewOf(plan.choice[t + 1]) : -1;
            const int up = row > 0 ? viewOf(plan.choice[t - ScreenTilesAcross]) : -1;
            const int down = row + 1 < ScreenTileRows ? viewOf(plan.choice[t + ScreenTilesAcross]) : -1;
            int best = viewOf(plan.choice[t]);
            double bestCost = std::numeric_limits<double>::max();
            for (int view = 0; view < Views; ++view) {
                const double error = tileError[static_cast<size_t>(t) * Views + view];
                if (error == std::numeric_limits<double>::max()) continue;
                double seam = 0;
                for (int i = 0; i < TileSide; ++i) {
                    if (left >= 0) seam += change(at(t, view, 0, i), at(t - 1, left, TileSide - 1, i));
                    if (right >= 0) seam += change(at(t, view, TileSide - 1, i), at(t + 1, right, 0, i));
                    if (up >= 0) seam += change(at(t, view, i, 0), at(t - ScreenTilesAcross, up, i, TileSide - 1));
                    if (down >= 0)
                        seam += change(at(t, view, i, TileSide - 1), at(t + ScreenTilesAcross, down, i, 0));
                }
                const double cost = error + SeamWeight * seam;
                if (cost < bestCost) {
                    bestCost = cost;
                    best = view;
                }
            }
            const Choice chosen{static_cast<uint8_t>(best / 2), static_cast<uint8_t>(best % 2)};
            if (!(chosen == plan.choice[t])) {
                plan.choice[t] = chosen;
                moved = true;
            }
        }
        if (!moved) break;
    }
}

uint16_t WordOf(int color) {
    return WordOfConsoleIndex(color);
}

// The picture of a plan: the pixels mapped through each tile's palette as its row sees it.
MoreColoursPicture PictureOf(const Bitmap& source, const Plan& plan, const DitherOptions& dither) {
    MoreColoursPicture picture;
    const Lines& top = plan.linesAt[0];
    for (int e = 0; e < PaletteEntries; ++e) picture.line0[e] = WordOf(top[0][e]);
    for (int k = 1; k < 4; ++k) {
        for (int e = 0; e < PaletteEntries; ++e) picture.topLines[k - 1][e] = WordOf(top[k][e]);
    }
    for (int row = 0; row < RowBoundaryCount; ++row) {
        const uint8_t k = plan.written[row];
        if (k == 0) continue;
        RowChange change{k, {}};
        for (int e = 1; e < PaletteEntries; ++e) {
            if (plan.linesAt[row + 1][k][e] != plan.linesAt[row][k][e])
                change.writes.push_back({static_cast<uint8_t>(e), WordOf(plan.linesAt[row + 1][k][e])});
        }
        if (!change.writes.empty()) picture.rowChanges[row] = change;
    }
    // The palettes as the tiles see them, each distinct one once, line 0 at row 0 first.
    std::vector<std::vector<Rgb>> palettes;
    std::vector<uint8_t> tilePalette(ScreenTileCount);
    const ConsoleViews& views = Views();
    for (int t = 0; t < ScreenTileCount; ++t) {
        const Choice c = plan.choice[t];
        const Line& line = plan.linesAt[t / ScreenTilesAcross][c.line];
        std::vector<Rgb> colors;
        for (int e = 0; e < PaletteEntries; ++e) colors.push_back(views.rgb[c.shadow][e == 0 ? top[0][0] : line[e]]);
        if (palettes.empty()) {
            palettes.emplace_back();
            for (int e = 0; e < PaletteEntries; ++e) palettes[0].push_back(views.rgb[0][top[0][e]]);
        }
        const auto found = std::find(palettes.begin(), palettes.end(), colors);
        tilePalette[t] = static_cast<uint8_t>(found - palettes.begin());
        if (found == palettes.end()) palettes.push_back(std::move(colors));
        picture.tileLine.push_back(c.line);
        picture.tileShadow.push_back(c.shadow);
    }
    picture.pixels = MapToTilePalettes(source, palettes, tilePalette, dither);
    return picture;
}

// ShownErrorCie76 against one source, worked out alike (the same sum in the same order)
// with the source's colours converted once and each colour of a screen once.
class ShownErrorAgainst {
  public:
    explicit ShownErrorAgainst(const Bitmap& source) : width_(source.Width()), height_(source.Height()) {
        source_.reserve(static_cast<size_t>(width_) * height_);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) source_.push_back(CieLabOf(source.GetPixel(x, y)));
        }
    }

    double Of(const Bitmap& screen) {
        double sum = 0;
        size_t i = 0;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x, ++i) {
                const Rgb c = screen.GetPixel(x, y);
                const uint32_t key = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
                auto found = screenLabs_.find(key);
                if (found == screenLabs_.end()) found = screenLabs_.emplace(key, CieLabOf(c)).first;
                sum += std::sqrt(SquaredDistance(found->second, source_[i]));
            }
        }
        const double count = static_cast<double>(width_) * height_;
        return count > 0 ? sum / count : 0;
    }

  private:
    int width_, height_;
    std::vector<Lab> source_;
    std::unordered_map<uint32_t, Lab> screenLabs_;
};

Lines LinesOf(const AutoPalettePicture& four) {
    Lines lines{};
    const int backdrop = ConsoleIndexOfWord(four.words[0]);
    for (int e = 0; e < PaletteEntries; ++e) lines[0][e] = ConsoleIndexOfWord(four.words[e]);
    for (int k = 1; k < 4; ++k) {
        for (int e = 0; e < PaletteEntries; ++e) {
            lines[k][e] = static_cast<size_t>(k - 1) < four.extraLines.size()
                              ? ConsoleIndexOfWord(four.extraLines[k - 1][e])
                              : 0;
        }
    }
    for (Line& line : lines) line[0] = backdrop;
    return lines;
}

}  // namespace

MoreColoursPicture PrepareMoreColours(const Bitmap& source, const MoreColoursOptions& options) {
    if (source.Width() != ScreenWidth || source.Height() != ScreenHeight) {
        throw Error(ErrorKind::WrongInput, PictureReason::PictureSizeWrong,
                    {.number1 = source.Width(), .number2 = source.Height()});
    }
    const AutoPalettePicture four = PrepareAutoPalette(source, options.dither, 4);
    MoreColoursPicture best = MoreColoursOfFourLines(four);
    if (!options.shadow && !options.rowPalettes) return best;

    TileScore score;
    if (options.dither.mode != DitherMode::None && options.dither.strength > 0) {
        score.mixes = true;
        score.noiseWeight = MixNoiseWeight(options.dither.strength / 100.0f);
    }
    const TiledPixels tiled = TilesOf(source);
    ShownErrorAgainst shownError(source);
    double bestError = shownError.Of(DrawMoreColoursScreen(best));
    auto measure = [&](Plan plan, bool shadow, const TileScore& planScore) {
        WeighSeams(tiled, plan, shadow, planScore, options.dither.rgbWeight);
        MoreColoursPicture picture = PictureOf(source, plan, options.dither);
        const double error = shownError.Of(DrawMoreColoursScreen(picture));
        if (error < bestError) {
            bestError = error;
            best = std::move(picture);
        }
    };
    // Undithered, the plan as it came and refined: the refined one shows the tiles with less
    // error, but its picture may show the source worse.
    auto consider = [&](Plan plan, bool shadow) {
        measure(plan, shadow, score);
        if (RefinePlan(tiled, plan, shadow, score, options.dither.rgbWeight)) measure(std::move(plan), shadow, score);
    };
    // A plan refined (or as it came where refining does not move it) and measured.
    auto refined = [&](Plan plan, const TileScore& planScore) {
        RefinePlan(tiled, plan, options.shadow, planScore, options.dither.rgbWeight);
        measure(std::move(plan), options.shadow, planScore);
    };
    Lines lines = LinesOf(four);
    if (options.shadow) {
        const Plan shadowPlan = PlanShadow(tiled, lines, score);
        lines = shadowPlan.linesAt[0];
        measure(shadowPlan, true, score);
    }
    if (options.rowPalettes) {
        // Plans made, refined and their seams weighed with the undithered tile error go
        // beside the others whatever the dithering: with mixes each would cost about four
        // times as much, past the time a picture has, and dithered, their pictures, dithered
        // as asked and measured as the others, often show the source better than those made
        // with mixes. Dithered, the greedy plan is made both ways, each measured refined
        // (those undithered cover where the plan as it came showed the source better).
        const TileScore undithered{};
        if (score.mixes) {
            refined(PlanRows(tiled, lines, options.shadow, score, false), score);
            refined(PlanRows(tiled, lines, options.shadow, undithered, false), undithered);
        } else {
            consider(PlanRows(tiled, lines, options.shadow, score, false), options.shadow);
        }
        // A plan that writes below every row, the better kept.
        refined(PlanRows(tiled, lines, options.shadow, undithered, true), undithered);
    }
    return best;
}

}  // namespace kestrane
