#include "picture/LineSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "palette/PaletteLine.h"
#include "picture/PaletteSearch.h"

namespace kestrane::palette_search {

TiledPixels TilesOf(const Bitmap& source) {
    const int across = (source.Width() + TileSide - 1) / TileSide;
    const int down = (source.Height() + TileSide - 1) / TileSide;
    TiledPixels tiled;
    tiled.tileCount = across * down;
    const size_t pixels = static_cast<size_t>(source.Width()) * source.Height();
    tiled.rgb.reserve(pixels);
    tiled.lab.reserve(pixels);
    for (int ty = 0; ty < down; ++ty) {
        for (int tx = 0; tx < across; ++tx) {
            tiled.start.push_back(tiled.rgb.size());
            for (int y = ty * TileSide; y < std::min(source.Height(), (ty + 1) * TileSide); ++y) {
                for (int x = tx * TileSide; x < std::min(source.Width(), (tx + 1) * TileSide); ++x) {
                    tiled.rgb.push_back(source.GetPixel(x, y));
                }
            }
        }
    }
    tiled.start.push_back(tiled.rgb.size());
    // Pictures repeat their colours a lot: each distinct one is converted once.
    std::vector<size_t> order(tiled.rgb.size());
    std::iota(order.begin(), order.end(), size_t{0});
    auto packed = [&](size_t i) {
        const Rgb c = tiled.rgb[i];
        return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    };
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return packed(x) < packed(y); });
    tiled.lab.resize(tiled.rgb.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const bool same = k > 0 && packed(order[k]) == packed(order[k - 1]);
        tiled.lab[order[k]] = same ? tiled.lab[order[k - 1]] : PerceptualOf(tiled.rgb[order[k]]);
    }
    return tiled;
}

std::vector<Lab> LabsOf(const std::vector<int>& palette) {
    std::vector<Lab> labs;
    for (int c : palette) labs.push_back(ConsoleLabs()[c]);
    return labs;
}

namespace {

// One pixel's share of TileError, given its nearest colour a and second nearest b (squared
// distances; the second may be missing, at the largest float).
float PixelErrorOf(const Lab& p, float best, const Lab& a, float second, const Lab& b,
                   const TileScore& score) {
    if (score.mixes && best > 0 && second < std::numeric_limits<float>::max()) {
        const Lab d{b.L - a.L, b.a - a.a, b.b - a.b};
        const float length2 = d.L * d.L + d.a * d.a + d.b * d.b;
        if (length2 > 0) {
            const float t =
                std::clamp(((p.L - a.L) * d.L + (p.a - a.a) * d.a + (p.b - a.b) * d.b) / length2, 0.0f, 1.0f);
            const Lab mix{a.L + t * d.L, a.a + t * d.a, a.b + t * d.b};
            best = std::min(best, SquaredDistance(mix, p) + score.noiseWeight * t * (1 - t) * length2);
        }
    }
    return ObjectiveOf(best);
}

// A pixel's three nearest entries of a line, nearest first.
struct NearestThree {
    std::array<uint8_t, 3> entry{};
    std::array<float, 3> distance{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::max()};
};

NearestThree NearestOf(const Lab& p, const std::vector<Lab>& colors) {
    NearestThree n;
    auto& d = n.distance;
    auto& e = n.entry;
    for (size_t k = 0; k < colors.size(); ++k) {
        const float x = SquaredDistance(colors[k], p);
        if (x >= d[2]) continue;
        const auto entry = static_cast<uint8_t>(k);
        if (x < d[1]) {
            d[2] = d[1];
            e[2] = e[1];
            if (x < d[0]) {
                d[1] = d[0];
                e[1] = e[0];
                d[0] = x;
                e[0] = entry;
            } else {
                d[1] = x;
                e[1] = entry;
            }
        } else {
            d[2] = x;
            e[2] = entry;
        }
    }
    return n;
}

float PixelError(const Lab& p, const std::vector<Lab>& colors, const TileScore& score) {
    float best = std::numeric_limits<float>::max(), second = best;
    size_t first = 0, next = 0;
    for (size_t k = 0; k < colors.size(); ++k) {
        const float d = SquaredDistance(colors[k], p);
        if (d >= second) continue;
        if (d < best) {
            second = best;
            next = first;
            best = d;
            first = k;
        } else {
            second = d;
            next = k;
        }
    }
    return PixelErrorOf(p, best, colors[first], second, colors[next], score);
}

int NearestEntry(const std::vector<Lab>& colors, const Lab& p) {
    int best = 0;
    for (int k = 1; k < static_cast<int>(colors.size()); ++k) {
        if (SquaredDistance(colors[k], p) < SquaredDistance(colors[best], p)) best = k;
    }
    return best;
}

// Entry 0 of every line that has colours.
int SharedOf(const std::vector<std::vector<int>>& palettes) {
    for (const auto& palette : palettes) {
        if (!palette.empty()) return palette[0];
    }
    return 0;
}

constexpr double NoLine = std::numeric_limits<double>::max();

// Every tile's error with every line, so that trying a change to one line costs one pass
// over the tiles with that line alone.
class ErrorTable {
  public:
    ErrorTable(const TiledPixels& tiled, const TileScore& score, std::vector<std::vector<int>> palettes)
        : tiled_(tiled), score_(score), palettes_(std::move(palettes)) {
        for (const auto& palette : palettes_) columns_.push_back(ColumnOf(palette));
        near_.resize(palettes_.size());
        total_ = TotalWith(0, columns_[0]);
    }

    double Total() const { return total_; }
    const std::vector<std::vector<int>>& Palettes() const { return palettes_; }
    size_t LineCount() const { return palettes_.size(); }

    std::vector<double> ColumnOf(const std::vector<int>& palette) const {
        std::vector<double> column(tiled_.tileCount, NoLine);
        if (palette.empty()) return column;
        const std::vector<Lab> labs = LabsOf(palette);
        for (int t = 0; t < tiled_.tileCount; ++t) column[t] = TileError(tiled_, t, labs, score_);
        return column;
    }

    // The line's column with one entry (or one past its end) made colour c, from each
    // pixel's three nearest entries: one distance a pixel instead of one an entry.
    std::vector<double> ColumnWithColor(size_t line, size_t slot, int c) {
        std::vector<NearestThree>& near = near_[line];
        const std::vector<Lab> labs = LabsOf(palettes_[line]);
        if (near.empty()) {
            near.reserve(tiled_.lab.size());
            for (const Lab& p : tiled_.lab) near.push_back(NearestOf(p, labs));
        }
        const Lab& added = ConsoleLabs()[c];
        constexpr float None = std::numeric_limits<float>::max();
        std::vector<double> column(tiled_.tileCount);
        for (int t = 0; t < tiled_.tileCount; ++t) {
            double sum = 0;
            for (size_t i = tiled_.start[t]; i < tiled_.start[t + 1]; ++i) {
                const Lab& p = tiled_.lab[i];
                float d0 = None, d1 = None;
                const Lab* l0 = &added;
                const Lab* l1 = &added;
                for (int j = 0; j < 3 && near[i].distance[j] < None; ++j) {
                    if (near[i].entry[j] == slot) continue;
                    if (d0 == None) {
                        d0 = near[i].distance[j];
                        l0 = &labs[near[i].entry[j]];
                    } else if (d1 == None) {
                        d1 = near[i].distance[j];
                        l1 = &labs[near[i].entry[j]];
                    }
                }
                const float dc = SquaredDistance(added, p);
                if (dc < d0) {
                    d1 = d0;
                    l1 = l0;
                    d0 = dc;
                    l0 = &added;
                } else if (dc < d1) {
                    d1 = dc;
                    l1 = &added;
                }
                sum += PixelErrorOf(p, d0, *l0, d1, *l1, score_);
            }
            column[t] = sum;
        }
        return column;
    }

    // The total with one line's column replaced.
    double TotalWith(size_t line, const std::vector<double>& column) const {
        double total = 0;
        for (int t = 0; t < tiled_.tileCount; ++t) {
            double best = column[t];
            for (size_t k = 0; k < columns_.size(); ++k) {
                if (k != line) best = std::min(best, columns_[k][t]);
            }
            total += best;
        }
        return total;
    }

    // Takes the palette for the line if the total falls.
    bool Try(size_t line, std::vector<int> palette) {
        if (palette == palettes_[line]) return false;
        std::vector<double> column = ColumnOf(palette);
        return TryWith(line, std::move(palette), std::move(column));
    }

    // The same with the palette's column already known.
    bool TryWith(size_t line, std::vector<int> palette, std::vector<double> column) {
        const double total = TotalWith(line, column);
        if (!(total < total_ * (1 - 1e-9))) return false;
        palettes_[line] = std::move(palette);
        columns_[line] = std::move(column);
        near_[line].clear();
        total_ = total;
        return true;
    }

    // Takes all the palettes, of the columns given, if the total falls.
    bool TryAll(std::vector<std::vector<int>> palettes, std::vector<std::vector<double>> columns) {
        double total = 0;
        for (int t = 0; t < tiled_.tileCount; ++t) {
            double best = NoLine;
            for (const auto& column : columns) best = std::min(best, column[t]);
            total += best;
        }
        if (!(total < total_ * (1 - 1e-9))) return false;
        palettes_ = std::move(palettes);
        columns_ = std::move(columns);
        for (auto& near : near_) near.clear();
        total_ = total;
        return true;
    }

    const std::vector<double>& Column(size_t line) const { return columns_[line]; }

    std::vector<uint8_t> BestLines() const {
        std::vector<uint8_t> lines(tiled_.tileCount, 0);
        for (int t = 0; t < tiled_.tileCount; ++t) {
            for (size_t k = 1; k < columns_.size(); ++k) {
                if (columns_[k][t] < columns_[lines[t]][t]) lines[t] = static_cast<uint8_t>(k);
            }
        }
        return lines;
    }

  private:
    const TiledPixels& tiled_;
    TileScore score_;
    std::vector<std::vector<int>> palettes_;
    std::vector<std::vector<double>> columns_;     // per line, per tile
    std::vector<std::vector<NearestThree>> near_;  // per line, per pixel; empty until needed
    double total_ = 0;
};

std::vector<Sample> SamplesOfTiles(const TiledPixels& tiled, const std::vector<int>& tiles) {
    HistogramBuilder histogram(HistogramBits);
    for (int t : tiles) {
        for (size_t i = tiled.start[t]; i < tiled.start[t + 1]; ++i) histogram.Add(tiled.rgb[i]);
    }
    return histogram.Samples();
}

// Each pixel's error at its tile's best line.
std::vector<float> PixelErrors(const TiledPixels& tiled, const std::vector<std::vector<int>>& palettes,
                               const std::vector<uint8_t>& line, const TileScore& score) {
    std::vector<std::vector<Lab>> labs;
    for (const auto& p : palettes) labs.push_back(LabsOf(p));
    std::vector<float> errors(tiled.lab.size());
    for (int t = 0; t < tiled.tileCount; ++t) {
        for (size_t i = tiled.start[t]; i < tiled.start[t + 1]; ++i)
            errors[i] = PixelError(tiled.lab[i], labs[line[t]], score);
    }
    return errors;
}

// The console colours nearest the pixels shown worst among the tiles, up to count of them,
// none already in the palette.
std::vector<int> WorstShownColors(const TiledPixels& tiled, const std::vector<int>& tiles,
                                  const std::vector<float>& pixelError, const std::vector<int>& palette,
                                  size_t count) {
    std::vector<std::pair<float, size_t>> errors;
    for (int t : tiles) {
        for (size_t i = tiled.start[t]; i < tiled.start[t + 1]; ++i) errors.push_back({pixelError[i], i});
    }
    constexpr size_t MaxLooks = 256;
    const auto worse = [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first > y.first : x.second < y.second;
    };
    if (errors.size() > MaxLooks) {
        std::nth_element(errors.begin(), errors.begin() + MaxLooks, errors.end(), worse);
        errors.resize(MaxLooks);
    }
    std::sort(errors.begin(), errors.end(), worse);
    std::vector<int> colors;
    for (size_t n = 0; n < errors.size() && n < MaxLooks && colors.size() < count; ++n) {
        if (errors[n].first <= 0) break;
        const int c = NearestConsoleColor(tiled.lab[errors[n].second]);
        if (std::find(colors.begin(), colors.end(), c) == colors.end() &&
            std::find(palette.begin(), palette.end(), c) == palette.end())
            colors.push_back(c);
    }
    return colors;
}

// Candidate colours for each line's least used slot: from its own tiles and the picture's.
constexpr size_t OwnCandidates = 3;
constexpr size_t PictureCandidates = 1;
constexpr int MaxSearchRounds = 4;

bool MoveLeastUsedColors(const TiledPixels& tiled, ErrorTable& table, const TileScore& score) {
    bool moved = false;
    // Where the error lies is taken once, before the moves.
    const std::vector<float> pixelError = PixelErrors(tiled, table.Palettes(), table.BestLines(), score);
    std::vector<int> all(tiled.tileCount);
    std::iota(all.begin(), all.end(), 0);
    for (size_t k = 0; k < table.LineCount(); ++k) {
        const std::vector<uint8_t> line = table.BestLines();
        std::vector<int> own;
        for (int t = 0; t < tiled.tileCount; ++t) {
            if (line[t] == k) own.push_back(t);
        }
        const std::vector<int>& palette = table.Palettes()[k];
        if (own.empty() || palette.size() < 2) continue;
        std::vector<double> used(palette.size(), 0);
        const std::vector<Lab> labs = LabsOf(palette);
        for (int t : own) {
            for (size_t i = tiled.start[t]; i < tiled.start[t + 1]; ++i)
                used[NearestEntry(labs, tiled.lab[i])] += 1;
        }
        // Entry 0 is shared by every line; a line not yet full gains an entry instead.
        const size_t slot =
            palette.size() < PaletteEntries
                ? palette.size()
                : static_cast<size_t>(std::min_element(used.begin() + 1, used.end()) - used.begin());
        std::vector<int> candidates = WorstShownColors(tiled, own, pixelError, palette, OwnCandidates);
        for (int c : WorstShownColors(tiled, all, pixelError, palette, PictureCandidates + 2)) {
            if (candidates.size() >= OwnCandidates + PictureCandidates) break;
            if (std::find(candidates.begin(), candidates.end(), c) == candidates.end())
                candidates.push_back(c);
        }
        std::vector<int> best;
        std::vector<double> bestColumn;
        double bestTotal = table.Total();
        for (int c : candidates) {
            std::vector<int> trial = palette;
            if (slot == trial.size()) {
                trial.push_back(c);
            } else {
                trial[slot] = c;
            }
            std::vector<double> column = table.ColumnWithColor(k, slot, c);
            const double total = table.TotalWith(k, column);
            if (total < bestTotal) {
                bestTotal = total;
                best = std::move(trial);
                bestColumn = std::move(column);
            }
        }
        if (!best.empty() && table.TryWith(k, std::move(best), std::move(bestColumn))) moved = true;
    }
    return moved;
}

// The line serving the fewest tiles starts again from the tiles shown worst.
bool ReseedFewestLine(const TiledPixels& tiled, ErrorTable& table) {
    const std::vector<uint8_t> line = table.BestLines();
    const size_t lines = table.LineCount();
    std::vector<int> count(lines, 0);
    for (uint8_t l : line) ++count[l];
    const size_t fewest = static_cast<size_t>(std::min_element(count.begin(), count.end()) - count.begin());
    const int shared = SharedOf(table.Palettes());
    std::vector<double> error(tiled.tileCount);
    for (int t = 0; t < tiled.tileCount; ++t) error[t] = table.Column(line[t])[t];
    std::vector<int> order(tiled.tileCount);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return error[x] > error[y]; });
    const size_t take = std::max<size_t>(static_cast<size_t>(count[fewest]),
                                         static_cast<size_t>(tiled.tileCount) / (2 * lines));
    order.resize(std::min(order.size(), take));
    std::vector<Sample> samples = SamplesOfTiles(tiled, order);
    if (samples.empty()) return false;
    std::vector<int> palette = RefinePalette(samples, InitialPalette(samples, {shared}), 1);
    return table.Try(fewest, std::move(palette));
}

// Each line's colours chosen again from the tiles it now serves.
bool RefitLines(const TiledPixels& tiled, ErrorTable& table) {
    bool moved = false;
    for (size_t k = 0; k < table.LineCount(); ++k) {
        const std::vector<uint8_t> line = table.BestLines();
        std::vector<int> own;
        for (int t = 0; t < tiled.tileCount; ++t) {
            if (line[t] == k) own.push_back(t);
        }
        if (own.empty() || table.Palettes()[k].empty()) continue;
        const std::vector<Sample> samples = SamplesOfTiles(tiled, own);
        if (table.Try(k, RefinePalette(samples, table.Palettes()[k], 1))) moved = true;
    }
    return moved;
}

// Entry 0 becomes another colour: black, or a colour a line uses most.
bool MoveSharedColor(const TiledPixels& tiled, ErrorTable& table) {
    const auto& palettes = table.Palettes();
    const std::vector<uint8_t> line = table.BestLines();
    std::vector<int> candidates = {0};
    for (size_t k = 0; k < palettes.size(); ++k) {
        if (palettes[k].size() < 2) continue;
        const std::vector<Lab> labs = LabsOf(palettes[k]);
        std::vector<double> used(palettes[k].size(), 0);
        for (int t = 0; t < tiled.tileCount; ++t) {
            if (line[t] != k) continue;
            for (size_t i = tiled.start[t]; i < tiled.start[t + 1]; ++i)
                used[NearestEntry(labs, tiled.lab[i])] += 1;
        }
        const int c = palettes[k][std::max_element(used.begin() + 1, used.end()) - used.begin()];
        if (std::find(candidates.begin(), candidates.end(), c) == candidates.end()) candidates.push_back(c);
    }
    bool moved = false;
    for (int c : candidates) {
        if (c == SharedOf(table.Palettes())) continue;
        std::vector<std::vector<int>> trial = table.Palettes();
        std::vector<std::vector<double>> columns;
        for (size_t k = 0; k < trial.size(); ++k) {
            std::vector<int>& palette = trial[k];
            const auto at =
                palette.empty() ? palette.end() : std::find(palette.begin() + 1, palette.end(), c);
            if (at != palette.end()) {
                // The line keeps its colours, only in another order.
                *at = palette[0];
                columns.push_back(table.Column(k));
            } else {
                columns.push_back(palette.empty() ? table.Column(k) : table.ColumnWithColor(k, 0, c));
            }
            if (!palette.empty()) palette[0] = c;
        }
        if (table.TryAll(std::move(trial), std::move(columns))) moved = true;
    }
    return moved;
}

}  // namespace

double TileError(const TiledPixels& tiled, int tile, const std::vector<Lab>& colors, const TileScore& score,
                 double stopAbove) {
    // The colours' components side by side, so that the distances to all of them are
    // worked out together.
    const size_t n = colors.size();
    std::array<float, PaletteEntries> L{}, A{}, B{}, d{};
    for (size_t k = 0; k < n && k < PaletteEntries; ++k) {
        L[k] = colors[k].L;
        A[k] = colors[k].a;
        B[k] = colors[k].b;
    }
    if (n > PaletteEntries) {
        double sum = 0;
        for (size_t i = tiled.start[tile]; i < tiled.start[tile + 1]; ++i)
            sum += PixelError(tiled.lab[i], colors, score);
        return sum;
    }
    double sum = 0;
    for (size_t i = tiled.start[tile]; i < tiled.start[tile + 1]; ++i) {
        const Lab& p = tiled.lab[i];
        for (size_t k = 0; k < PaletteEntries; ++k) {
            const float dL = L[k] - p.L, da = A[k] - p.a, db = B[k] - p.b;
            d[k] = dL * dL + da * da + db * db;
        }
        float best = std::numeric_limits<float>::max(), second = best;
        size_t first = 0, next = 0;
        for (size_t k = 0; k < n; ++k) {
            if (d[k] >= second) continue;
            if (d[k] < best) {
                second = best;
                next = first;
                best = d[k];
                first = k;
            } else {
                second = d[k];
                next = k;
            }
        }
        sum += PixelErrorOf(p, best, colors[first], second, colors[next], score);
        if (sum > stopAbove) break;
    }
    return sum;
}

double LinesError(const TiledPixels& tiled, const std::vector<std::vector<int>>& palettes,
                  const TileScore& score) {
    return ErrorTable(tiled, score, palettes).Total();
}

std::vector<uint8_t> BestLinesOfTiles(const TiledPixels& tiled, const std::vector<std::vector<int>>& palettes,
                                      const TileScore& score) {
    return ErrorTable(tiled, score, palettes).BestLines();
}

std::vector<std::vector<int>> ImproveLines(const TiledPixels& tiled, std::vector<std::vector<int>> palettes,
                                           const TileScore& score) {
    if (palettes.size() < 2 || tiled.tileCount == 0) return palettes;
    ErrorTable table(tiled, score, std::move(palettes));
    for (int round = 0; round < MaxSearchRounds; ++round) {
        bool moved = MoveLeastUsedColors(tiled, table, score);
        moved = ReseedFewestLine(tiled, table) || moved;
        moved = RefitLines(tiled, table) || moved;
        if (round == 0) moved = MoveSharedColor(tiled, table) || moved;
        if (!moved) break;
    }
    return table.Palettes();
}

namespace {

// A picture in linear light, blurred by a Gaussian of sigma 1.5 (edges mirrored), in the
// perceptual space at every second pixel across and down: the blur leaves nothing finer.
std::vector<Lab> BlurredPerceptual(int width, int height, const std::vector<Linear>& linear) {
    constexpr int Radius = 4;
    constexpr double Sigma = 1.5;
    std::array<float, 2 * Radius + 1> kernel{};
    float sum = 0;
    for (int i = -Radius; i <= Radius; ++i) {
        kernel[i + Radius] = static_cast<float>(std::exp(-0.5 * i * i / (Sigma * Sigma)));
        sum += kernel[i + Radius];
    }
    for (float& k : kernel) k /= sum;
    auto mirror = [](int i, int n) {
        return i < 0 ? std::min(-i, n - 1) : i >= n ? std::max(2 * (n - 1) - i, 0) : i;
    };
    const int across = (width + 1) / 2;
    auto add = [](Linear& sum, float weight, const Linear& p) {
        sum.r += weight * p.r;
        sum.g += weight * p.g;
        sum.b += weight * p.b;
    };
    std::vector<Linear> rows(static_cast<size_t>(across) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 2) {
            Linear v{};
            for (int i = -Radius; i <= Radius; ++i) {
                add(v, kernel[i + Radius], linear[static_cast<size_t>(y) * width + mirror(x + i, width)]);
            }
            rows[static_cast<size_t>(y) * across + x / 2] = v;
        }
    }
    std::vector<Lab> blurred;
    blurred.reserve(static_cast<size_t>(across) * ((height + 1) / 2));
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < across; ++x) {
            Linear v{};
            for (int i = -Radius; i <= Radius; ++i) {
                add(v, kernel[i + Radius], rows[static_cast<size_t>(mirror(y + i, height)) * across + x]);
            }
            blurred.push_back(PerceptualOfLinear(v.r, v.g, v.b));
        }
    }
    return blurred;
}

}  // namespace

ShownError::ShownError(const Bitmap& source, const TiledPixels& tiled) : source_(source) {
    std::vector<Linear> linear;
    const int width = source.Width(), height = source.Height();
    const int across = (width + TileSide - 1) / TileSide;
    linear.reserve(static_cast<size_t>(width) * height);
    plain_.reserve(linear.capacity());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            linear.push_back(LinearOf(source.GetPixel(x, y)));
            // The tiles' pixels lie row by row within each tile.
            const int tile = y / TileSide * across + x / TileSide;
            const int tileWidth = std::min(TileSide, width - x / TileSide * TileSide);
            plain_.push_back(tiled.lab[tiled.start[tile] + (y % TileSide) * tileWidth + x % TileSide]);
        }
    }
    blurred_ = BlurredPerceptual(width, height, linear);
}

double ShownError::Of(const std::vector<std::vector<int>>& palettes, const std::vector<uint8_t>& tileLine,
                      const DitherOptions& dither) const {
    std::vector<std::vector<Rgb>> lines;
    std::vector<std::vector<Linear>> linearLines;
    std::vector<std::vector<Lab>> labLines;
    for (const auto& palette : palettes) {
        lines.emplace_back();
        // A line without colours serves no tile; its one colour only fills the place.
        for (int c : palette.empty() ? std::vector<int>{0} : palette)
            lines.back().push_back(ConsoleColorOfWord(WordOfConsoleIndex(c)));
        linearLines.emplace_back();
        labLines.emplace_back();
        for (const Rgb& c : lines.back()) {
            linearLines.back().push_back(LinearOf(c));
            labLines.back().push_back(PerceptualOf(c));
        }
    }
    const Bitmap mapped = MapToPaletteLines(source_, lines, tileLine, dither);
    const int width = source_.Width(), height = source_.Height();
    const int across = (width + TileSide - 1) / TileSide;
    std::vector<Linear> linear;
    double plainSum = 0;
    linear.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t line = tileLine[static_cast<size_t>(y / TileSide) * across + x / TileSide];
            const uint32_t entry = mapped.RawPixel(x, y);
            linear.push_back(linearLines[line][entry]);
            plainSum += std::sqrt(SquaredDistance(labLines[line][entry], plain_[linear.size() - 1]));
        }
    }
    const std::vector<Lab> shown = BlurredPerceptual(width, height, linear);
    double sum = 0;
    for (size_t i = 0; i < shown.size(); ++i) sum += std::sqrt(SquaredDistance(shown[i], blurred_[i]));
    return sum / static_cast<double>(shown.size()) + plainSum / static_cast<double>(linear.size());
}

}  // namespace kestrane::palette_search
