#pragma once

#include <array>

#include "palette/ColorWord.h"

namespace kestrane::app {

// The colours of cells 1 to 16 (at [1] to [16]) before a palette is read: the 16
// standard colours but black, and the classic desktop colour in the last cell.
inline constexpr std::array<ColorValue, 17> StartingCellColors = {
    0,
    MakeColor(255, 255, 255),
    MakeColor(0, 255, 255),
    MakeColor(255, 0, 255),
    MakeColor(0, 0, 255),
    MakeColor(255, 255, 0),
    MakeColor(0, 255, 0),
    MakeColor(255, 0, 0),
    MakeColor(192, 192, 192),
    MakeColor(128, 128, 128),
    MakeColor(0, 128, 128),
    MakeColor(128, 0, 128),
    MakeColor(0, 0, 128),
    MakeColor(128, 128, 0),
    MakeColor(0, 128, 0),
    MakeColor(128, 0, 0),
    MakeColor(58, 110, 165),
};

}  // namespace kestrane::app
