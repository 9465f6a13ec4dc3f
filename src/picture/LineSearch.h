#pragma once

// The measure the choice of several palette lines minimises (AutoPaletteLines.cpp) and the
// local search over whole lines that follows the alternation between tiles and lines.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "picture/Bitmap.h"
#include "picture/ColorSpace.h"
#include "picture/Dither.h"

namespace kestrane::palette_search {

inline constexpr int TileSide = 8;

// The picture's pixels grouped by tile, so that a tile's pixels lie side by side.
struct TiledPixels {
    int tileCount = 0;
    std::vector<size_t> start;  // tileCount + 1 offsets into the arrays below
    std::vector<Rgb> rgb;
    std::vector<Lab> lab;
};

TiledPixels TilesOf(const Bitmap& source);

// How a tile's error with a line is counted. Undithered, each pixel shows its nearest
// colour; dithered, a pixel between two of the line's colours is shown by their mix, at the
// cost of the mix's visible noise, so a line may then hold the ends of a tile's range.
struct TileScore {
    bool mixes = false;
    float noiseWeight = 1;
};

std::vector<Lab> LabsOf(const std::vector<int>& palette);

// A tile's error with a line: each pixel's distance to the nearest of the line's colours,
// or to the nearest mix of its two nearest. A caller that only asks whether the error is
// below a bound may stop the count once it passes stopAbove: the sum then returned is
// past the bound but no more the whole error.
double TileError(const TiledPixels& tiled, int tile, const std::vector<Lab>& colors, const TileScore& score,
                 double stopAbove = std::numeric_limits<double>::max());

// The lines' error: every tile at the line that shows it best. Empty lines show nothing.
double LinesError(const TiledPixels& tiled, const std::vector<std::vector<int>>& palettes,
                  const TileScore& score);

// Every tile's best line, the lowest of equals.
std::vector<uint8_t> BestLinesOfTiles(const TiledPixels& tiled, const std::vector<std::vector<int>>& palettes,
                                      const TileScore& score);

// Moves whole lines and single colours where LinesError falls: a line's least used colour
// to where the error is largest, a line serving few tiles re-seeded from the tiles shown
// worst, each line's colours chosen again from its tiles, and the shared entry 0 (the first
// of every palette, the same colour in all) replaced by another. A move is kept only when
// the error falls, so the result is never worse than the palettes given. Deterministic.
std::vector<std::vector<int>> ImproveLines(const TiledPixels& tiled, std::vector<std::vector<int>> palettes,
                                           const TileScore& score);

// How well a dithered picture shows the source: the picture the lines and tiles' lines
// show with this dithering against the source, the mean perceptual distance of the two
// blurred in linear light (their tone, as the eye blurs neighbouring pixels) plus that of
// their pixels (the dithering's noise, which the blur alone would not count).
class ShownError {
  public:
    ShownError(const Bitmap& source, const TiledPixels& tiled);
    double Of(const std::vector<std::vector<int>>& palettes, const std::vector<uint8_t>& tileLine,
              const DitherOptions& dither) const;

  private:
    const Bitmap& source_;
    std::vector<Lab> blurred_;
    std::vector<Lab> plain_;
};

}  // namespace kestrane::palette_search
