#pragma once

#include <array>
#include <cstdint>

#include "palette/PaletteLine.h"

namespace kestrane {

// A picture may use all four palette lines of the console: line 0 is the intro's palette,
// lines 1 to 3 ride with the picture, and every tile shows through one line.
inline constexpr int PaletteLineCount = 4;
inline constexpr int PictureTileCount = 1120;  // 40 across, 28 down

// Lines 1 to 3 and the line of every tile (tile n at column n mod 40, row n div 40).
struct PaletteLines {
    std::array<PaletteLine, PaletteLineCount - 1> extra{};
    std::array<uint8_t, PictureTileCount> tileLine{};
    friend bool operator==(const PaletteLines&, const PaletteLines&) = default;
};

// How many lines a picture uses: one more than the highest line of any tile (1 to 4).
int LinesInUse(const PaletteLines& lines);

}  // namespace kestrane
