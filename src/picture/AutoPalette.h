#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "picture/Bitmap.h"
#include "picture/Dither.h"

namespace kestrane {

// 16 colour words of one palette line, 0000 BBB0 GGG0 RRR0, entry 0 first.
using ConsolePalette = std::array<uint16_t, 16>;

// What the console puts out for the eight steps of a colour component (measured).
inline constexpr std::array<uint8_t, 8> ConsoleLevels = {0, 52, 87, 116, 144, 172, 206, 255};

// The colour the console shows for a colour word: each nibble's upper three bits pick a
// level; the nibble's lowest bit and the word's top nibble are ignored, as the console does.
Rgb ConsoleColorOfWord(uint16_t word);

// The 16 console colours (of the 512) that show the picture best: the smallest total
// squared error in the space of PerceptualOf (ColorSpace.h), each pixel taking its nearest
// entry. Entries run from dark to light; a picture needing fewer colours repeats its
// lightest one. Deterministic: the same pixels always give the same words. Throws
// Error(WrongInput) for a picture without pixels.
ConsolePalette ChooseConsolePalette(const Bitmap& source);

// A picture ready for the console: a 4-bit bitmap whose pixel values are palette entries
// (its colour table holds the colours the console shows for them), and the palette.
struct AutoPalettePicture {
    Bitmap bitmap;
    ConsolePalette words{};
};

// Chooses the palette and maps the picture to it. Throws Error(WrongInput) for a picture
// without pixels and Error(Assertion) for a dithering strength outside 0..100.
AutoPalettePicture PrepareAutoPalette(const Bitmap& source, const DitherOptions& dither = {});

// An indexed picture (pixel values 0..15 naming palette entries) as the console shows it
// with these words: a 24-bit bitmap. Throws Error(WrongInput) for a picture that is not indexed.
Bitmap RenderAsConsoleShows(const Bitmap& picture, const ConsolePalette& words);

// The 64-byte palette file of the words: each high byte first, then 32 zero bytes.
std::array<uint8_t, 64> PaletteFileOf(const ConsolePalette& words);

}  // namespace kestrane
