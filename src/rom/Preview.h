#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "picture/AutoPalette.h"
#include "picture/Bitmap.h"
#include "rom/RomOperations.h"

namespace kestrane {

// The output level of each of the eight steps a colour-word component takes on the
// console (nibbles 0, 2, ..., E); an odd nibble shows as the even one below it, since the
// console ignores the lowest bit.
using ColorSteps = std::array<uint8_t, 8>;
inline constexpr ColorSteps ConsoleSteps = ConsoleLevels;  // the measured levels

inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenHeight = 224;

// What a colour word (0000 BBBB GGGG RRRR) shows on screen.
Rgb ShownColor(uint16_t word, const ColorSteps& steps = ConsoleSteps);

// The intro screen as the console shows it once faded in: tile n of the pixel map (32
// bytes, rows top to bottom, the left pixel in the high nibble) at column n mod 40, row
// n div 40, each pixel the palette entry its nibble names. A pixel map shorter than
// 35840 bytes shows entry 0 where it ends. A map that carries palette lines
// (LineExtension.h) shows each tile through its line, entry 0 of every line as line 0's
// entry 0 (the backdrop). A 320x224 picture of 24 bits.
Bitmap RenderIntroScreen(std::span<const uint8_t> pixelMap, const PaletteWords& palette,
                         const ColorSteps& steps = ConsoleSteps);

// The same from the tiles and palette words of the intro block at introStart in a ROM
// image: what the installed intro will show. Throws Error(WrongInput) when the image ends
// before the block's palette does.
Bitmap RenderInstalledIntro(std::span<const uint8_t> image, int64_t introStart,
                            const ColorSteps& steps = ConsoleSteps);

// Every pixel repeated factor times across and down (factor 1 to 8).
Bitmap ScaleBitmap(const Bitmap& bitmap, int factor);

}  // namespace kestrane
