#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "palette/PaletteLine.h"

namespace kestrane {

// A colour as the platform holds it: 0x00BBGGRR, red in the lowest byte.
using ColorValue = uint32_t;

inline constexpr ColorValue MakeColor(int red, int green, int blue) {
    return static_cast<ColorValue>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
inline constexpr int RedOf(ColorValue c) {
    return c & 0xFF;
}
inline constexpr int GreenOf(ColorValue c) {
    return (c >> 8) & 0xFF;
}
inline constexpr int BlueOf(ColorValue c) {
    return (c >> 16) & 0xFF;
}

// Colour word (0000 BBBB GGGG RRRR) to cell text: upper-case hex, at least three digits.
std::string ColorWordToText(uint32_t word);

// Cell text to colour: digit d of blue, green, red becomes the component 16 * d.
// Built through ColorTextToInt, so its errors are that routine's.
ColorValue CellTextToColor(std::string_view cellText);

// Component 0..255 to one digit '1'..'F': ceil(c / 16) held within 1 and 15.
char ComponentToDigit(int component);

// Colour to three-digit cell text: digits of blue, green, red.
std::string ColorToCellText(ColorValue color);

// The 16 cell texts of a palette line, entry 0 first.
std::array<std::string, 16> CellTextsOf(const PaletteLine& line);

// Cell texts back to colour words, as Save palette stores them: HexTextToInt, low 16 bits.
PaletteLine WordsOfCellTexts(const std::array<std::string, 16>& cellTexts);

}  // namespace kestrane
