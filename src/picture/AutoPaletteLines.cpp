// The choice of up to four palette lines and of each tile's line (AutoPalette.h).
#include <algorithm>
#include <limits>
#include <numeric>
#include <string>

#include "palette/PaletteLine.h"
#include "picture/AutoPalette.h"
#include "picture/ColorSpace.h"
#include "picture/LineSearch.h"
#include "picture/PaletteSearch.h"
#include "util/Error.h"

namespace kestrane {

using namespace palette_search;

namespace {

// Rounds of the alternation between tiles and lines; it usually settles in far fewer.
constexpr int MaxRounds = 12;
// The least weight of a mix's noise in the search over whole lines (TileScore).
constexpr float SearchNoiseWeight = 0.3f;

// Every tile's best line (the lowest of equals), its error there, and the total.
struct TileAssignment {
    std::vector<uint8_t> line;
    std::vector<double> error;
    double total = 0;
};

TileAssignment AssignTiles(const TiledPixels& tiled, const std::vector<std::vector<int>>& palettes,
                           const TileScore& score) {
    std::vector<std::vector<Lab>> labs;
    for (const auto& palette : palettes) labs.push_back(LabsOf(palette));
    TileAssignment result;
    result.line.resize(tiled.tileCount);
    result.error.resize(tiled.tileCount);
    for (int t = 0; t < tiled.tileCount; ++t) {
        double best = std::numeric_limits<double>::max();
        for (size_t k = 0; k < labs.size(); ++k) {
            if (palettes[k].empty()) continue;
            const double e = TileError(tiled, t, labs[k], score);
            if (e < best) {
                best = e;
                result.line[t] = static_cast<uint8_t>(k);
            }
        }
        result.error[t] = best;
        result.total += best;
    }
    return result;
}

std::vector<Sample> SamplesOfLine(const TiledPixels& tiled, const std::vector<uint8_t>& tileLine, size_t line,
                                  int bits) {
    HistogramBuilder histogram(bits);
    for (int t = 0; t < tiled.tileCount; ++t) {
        if (tileLine[t] != line) continue;
        for (size_t i = tiled.start[t]; i < tiled.start[t + 1]; ++i) histogram.Add(tiled.rgb[i]);
    }
    return histogram.Samples();
}

// The starting lines: tiles split by their mean colour into as many groups as lines.
std::vector<uint8_t> SplitTilesByColor(const TiledPixels& tiled, int lineCount) {
    std::vector<Sample> means;
    for (int t = 0; t < tiled.tileCount; ++t) {
        Moments m;
        for (size_t i = tiled.start[t]; i < tiled.start[t + 1]; ++i) m.Add({tiled.lab[i], 1.0});
        means.push_back({m.Mean(), m.w, t});
    }
    std::vector<uint8_t> tileLine(tiled.tileCount, 0);
    const std::vector<Box> boxes = SplitIntoBoxes(means, static_cast<size_t>(lineCount));
    for (size_t b = 0; b < boxes.size(); ++b) {
        for (size_t i = boxes[b].begin; i < boxes[b].end; ++i)
            tileLine[means[i].id] = static_cast<uint8_t>(b);
    }
    return tileLine;
}

// A line without tiles takes the tile shown worst among lines with more than one.
void ReseedEmptyLines(std::vector<uint8_t>& tileLine, const std::vector<double>& error, int lineCount,
                      std::vector<bool>& reseeded) {
    for (int k = 0; k < lineCount; ++k) {
        std::vector<int> count(lineCount, 0);
        for (uint8_t line : tileLine) ++count[line];
        if (count[k] > 0) continue;
        int worst = -1;
        for (size_t t = 0; t < tileLine.size(); ++t) {
            if (count[tileLine[t]] > 1 && (worst < 0 || error[t] > error[worst])) worst = static_cast<int>(t);
        }
        if (worst < 0) return;  // fewer tiles than lines
        tileLine[worst] = static_cast<uint8_t>(k);
        reseeded[k] = true;
    }
}

double TotalError(const TiledPixels& tiled, const std::vector<int>& palette, const TileScore& score) {
    const std::vector<Lab> labs = LabsOf(palette);
    double total = 0;
    for (int t = 0; t < tiled.tileCount; ++t) total += TileError(tiled, t, labs, score);
    return total;
}

PaletteLine WordsOfLine(std::vector<int> palette) {
    const auto& labs = ConsoleLabs();
    std::sort(palette.begin() + 1, palette.end(), [&](int x, int y) {
        if (labs[x].L != labs[y].L) return labs[x].L < labs[y].L;
        return x < y;
    });
    PaletteLine words{};
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = WordOfConsoleIndex(palette[std::min(i, palette.size() - 1)]);
    return words;
}

// Every tile's line when a pixel's plain RGB error (components scaled to 0..100) counts
// beside its perceptual one, rgbWeight times: each pixel at its nearest colour by both.
std::vector<uint8_t> TileLinesWithRgb(const TiledPixels& tiled, const std::vector<std::vector<int>>& palettes,
                                      float rgbWeight) {
    struct Both {
        Lab lab;
        Plain plain;
    };
    std::vector<std::vector<Both>> lines;
    for (const std::vector<int>& palette : palettes) {
        lines.emplace_back();
        for (int c : palette) {
            lines.back().push_back({ConsoleLabs()[c], PlainOf(ConsoleColorOfWord(WordOfConsoleIndex(c)))});
        }
    }
    std::vector<uint8_t> tileLine(tiled.tileCount, 0);
    for (int t = 0; t < tiled.tileCount; ++t) {
        double best = std::numeric_limits<double>::max();
        for (size_t k = 0; k < lines.size(); ++k) {
            if (lines[k].empty()) continue;
            double error = 0;
            for (size_t i = tiled.start[t]; i < tiled.start[t + 1]; ++i) {
                const Plain p = PlainOf(tiled.rgb[i]);
                float nearest = std::numeric_limits<float>::max();
                for (const Both& c : lines[k]) {
                    nearest = std::min(nearest, SquaredDistance(c.lab, tiled.lab[i]) +
                                                    rgbWeight * SquaredDistance(c.plain, p));
                }
                error += nearest;
            }
            if (error < best) {
                best = error;
                tileLine[t] = static_cast<uint8_t>(k);
            }
        }
    }
    return tileLine;
}

}  // namespace

PaletteLineChoice ChooseConsolePaletteLines(const Bitmap& source, int lineCount,
                                            const DitherOptions& dither) {
    if (lineCount < 1 || lineCount > 4) {
        ThrowInternal(std::to_string(lineCount) + " palette lines are not 1 to 4.");
    }
    const PaletteLine one = ChooseConsolePalette(source);  // refuses a picture without pixels
    const TiledPixels tiled = TilesOf(source);
    PaletteLineChoice fallback{{one}, std::vector<uint8_t>(tiled.tileCount, 0)};
    if (lineCount == 1) return fallback;
    for (int k = 1; k < lineCount; ++k) fallback.lines.push_back({});

    std::vector<int> onePalette;
    for (uint16_t word : one) {
        const int c = ConsoleIndexOfWord(word);
        if (std::find(onePalette.begin(), onePalette.end(), c) == onePalette.end()) onePalette.push_back(c);
    }
    TileScore score;
    if (dither.mode != DitherMode::None && dither.strength > 0) {
        score.mixes = true;
        score.noiseWeight = MixNoiseWeight(dither.strength / 100.0f);
    }
    const double oneTotal = TotalError(tiled, onePalette, score);

    // The shared entry 0: the colour of the one-line palette that shows most pixels.
    std::vector<double> shows(onePalette.size(), 0);
    {
        const std::vector<Lab> labs = LabsOf(onePalette);
        for (const Lab& p : tiled.lab) {
            size_t best = 0;
            for (size_t k = 1; k < labs.size(); ++k) {
                if (SquaredDistance(labs[k], p) < SquaredDistance(labs[best], p)) best = k;
            }
            shows[best] += 1;
        }
    }
    const int shared = onePalette[std::max_element(shows.begin(), shows.end()) - shows.begin()];

    std::vector<uint8_t> tileLine = SplitTilesByColor(tiled, lineCount);
    std::vector<std::vector<int>> palettes(lineCount);
    std::vector<bool> fresh(lineCount, true);
    std::vector<std::vector<int>> bestPalettes;
    std::vector<uint8_t> bestTileLine;
    double bestTotal = std::numeric_limits<double>::max();
    auto rechoose = [&](bool polish) {
        for (int k = 0; k < lineCount; ++k) {
            std::vector<Sample> samples = SamplesOfLine(tiled, tileLine, k, HistogramBits);
            if (samples.empty()) {
                palettes[k].clear();
                continue;
            }
            if (fresh[k] || palettes[k].empty()) palettes[k] = InitialPalette(samples, {shared});
            palettes[k] = RefinePalette(samples, palettes[k], 1);
            if (polish) {
                palettes[k] = PolishPalette(samples.size() > CoarseAbove
                                                ? SamplesOfLine(tiled, tileLine, k, CoarseHistogramBits)
                                                : samples,
                                            palettes[k], 1);
            }
            fresh[k] = false;
        }
    };
    auto assign = [&] {
        const TileAssignment assignment = AssignTiles(tiled, palettes, score);
        if (assignment.total < bestTotal) {
            bestTotal = assignment.total;
            bestPalettes = palettes;
            bestTileLine = assignment.line;
        }
        return assignment;
    };
    rechoose(false);
    for (int round = 0; round < MaxRounds; ++round) {
        TileAssignment assignment = assign();
        if (assignment.line == tileLine) break;
        tileLine = std::move(assignment.line);
        ReseedEmptyLines(tileLine, assignment.error, lineCount, fresh);
        rechoose(false);
    }
    // The local search is dear: it runs once the tiles have settled, and the tiles then
    // move once more to the polished lines.
    palettes = bestPalettes;
    tileLine = bestTileLine;
    rechoose(true);
    assign();
    if (!score.mixes) {
        bestPalettes = ImproveLines(tiled, bestPalettes, score);
    } else {
        // The measure of mixes is only a guess at what dithering shows: the search weighs
        // their noise more, and its lines are kept only if the dithered picture shows better.
        TileScore searchScore = score;
        searchScore.noiseWeight = std::max(score.noiseWeight, SearchNoiseWeight);
        const std::vector<std::vector<int>> searched = ImproveLines(tiled, bestPalettes, searchScore);
        const ShownError shown(source, tiled);
        DitherOptions check = dither;
        check.mode = DitherMode::FloydSteinberg;
        // Other modes choose each colour by the pixel's closeness alone; so does the
        // diffusion that judges their lines.
        if (dither.mode != DitherMode::FloydSteinberg) check.diffusionRgbWeight = dither.rgbWeight;
        if (searched != bestPalettes &&
            shown.Of(searched, BestLinesOfTiles(tiled, searched, score), check) <
                shown.Of(bestPalettes, BestLinesOfTiles(tiled, bestPalettes, score), check))
            bestPalettes = searched;
    }
    bestTileLine = BestLinesOfTiles(tiled, bestPalettes, score);
    bestTotal = LinesError(tiled, bestPalettes, score);

    if (oneTotal <= bestTotal) return fallback;
    // Asked to, the tiles take the lines that also keep their RGB error low.
    if (dither.rgbWeight > 0) bestTileLine = TileLinesWithRgb(tiled, bestPalettes, dither.rgbWeight);

    // Line 0, the one the user edits, is the line of the most tiles.
    std::vector<int> count(lineCount, 0);
    for (uint8_t line : bestTileLine) ++count[line];
    std::vector<int> order(lineCount);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return count[x] > count[y]; });
    std::vector<uint8_t> rank(lineCount);
    PaletteLineChoice choice;
    for (int r = 0; r < lineCount; ++r) {
        rank[order[r]] = static_cast<uint8_t>(r);
        const std::vector<int>& palette = bestPalettes[order[r]];
        choice.lines.push_back(palette.empty() ? PaletteLine{} : WordsOfLine(palette));
    }
    for (uint8_t& line : bestTileLine) line = rank[line];
    choice.tileLine = std::move(bestTileLine);
    return choice;
}

}  // namespace kestrane
