#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "palette/Rgb.h"

namespace kestrane {

// One palette line of the console: 16 colour words (0000 BBB0 GGG0 RRR0), entry 0 first.
// The intro's palette is line 0; a picture may bring lines 1 to 3 (LineExtension.h).
using PaletteLine = std::array<uint16_t, 16>;

// A line as a ROM image or a palette file holds it: 32 bytes, each word high byte first.
inline constexpr int64_t PaletteLineSize = 32;
std::array<uint8_t, PaletteLineSize> BytesOfPaletteLine(const PaletteLine& line);
// The line that the first 32 bytes hold. Throws Error(Assertion) for fewer bytes.
PaletteLine PaletteLineOfBytes(std::span<const uint8_t> bytes);

// The 64 bytes of the intro's palette area, which palette files carry: line 0's bytes and
// the 32 behind them.
inline constexpr int64_t PaletteAreaBytes = 64;
using PaletteArea = std::array<uint8_t, PaletteAreaBytes>;
// The palette file of a line: its 32 bytes, then 32 zero bytes.
PaletteArea PaletteFileOf(const PaletteLine& line);

// The output level of each of the eight steps a colour-word component takes (nibbles 0,
// 2, ..., E); an odd nibble shows as the even one below it, since the console ignores the
// lowest bit.
using ColorSteps = std::array<uint8_t, 8>;
// What the console puts out for each step (measured).
inline constexpr ColorSteps ConsoleLevels = {0, 52, 87, 116, 144, 172, 206, 255};

// The console's 512 colours, numbered by their three level steps (0 to 7 each): red + 8
// green + 64 blue. Every front end and search that lists them counts them so.
inline constexpr int ConsoleColorCount = 512;
struct ConsoleSteps {
    int red = 0, green = 0, blue = 0;
};
inline constexpr int ConsoleIndexOfSteps(const ConsoleSteps& steps) {
    return steps.red | steps.green << 3 | steps.blue << 6;
}
inline constexpr ConsoleSteps StepsOfConsoleIndex(int index) {
    return {index & 7, (index >> 3) & 7, (index >> 6) & 7};
}
// The colour word of the steps: each step doubled into its nibble (0000 BBB0 GGG0 RRR0).
inline constexpr uint16_t WordOfSteps(const ConsoleSteps& steps) {
    return static_cast<uint16_t>(steps.blue * 2 << 8 | steps.green * 2 << 4 | steps.red * 2);
}
inline constexpr uint16_t WordOfConsoleIndex(int index) {
    return WordOfSteps(StepsOfConsoleIndex(index));
}
// The number of the colour a word shows: each nibble's lowest bit and the top nibble ignored.
inline constexpr int ConsoleIndexOfWord(uint16_t word) {
    return ConsoleIndexOfSteps({(word >> 1) & 7, (word >> 5) & 7, (word >> 9) & 7});
}

// The colour the console shows for a colour word: each nibble's upper three bits pick a
// level; the nibble's lowest bit and the word's top nibble are ignored. Other steps (an
// emulator's) give what that shows.
Rgb ConsoleColorOfWord(uint16_t word, const ColorSteps& steps = ConsoleLevels);

}  // namespace kestrane
