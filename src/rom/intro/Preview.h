#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "palette/PaletteLine.h"
#include "picture/Bitmap.h"
#include "picture/MoreColours.h"  // ScreenWidth, ScreenHeight

namespace kestrane {

// The intro screen as the console shows it once faded in: tile n of the pixel map (32
// bytes, rows top to bottom, the left pixel in the high nibble) at column n mod 40, row
// n div 40, each pixel the palette entry its nibble names. A pixel map shorter than
// 35840 bytes shows entry 0 where it ends. A map that carries palette lines
// (LineExtension.h) shows each tile through its line, entry 0 of every line as line 0's
// entry 0 (the backdrop). A 320x224 picture of 24 bits.
Bitmap RenderIntroScreen(std::span<const uint8_t> pixelMap, const PaletteLine& palette,
                         const ColorSteps& steps = ConsoleLevels);

// The same from the tiles and palette words of the intro block at introStart in a ROM
// image: what the installed intro will show; with its more-colours part on
// (ReadMoreColoursPicture) as DrawMoreColoursScreen draws it, shadowed tiles at shadowSteps. Throws Error(WrongInput) when the image ends
// before the block's palette does.
Bitmap RenderInstalledIntro(std::span<const uint8_t> image, int64_t introStart,
                            const ColorSteps& steps = ConsoleLevels, const ColorSteps& shadowSteps = ShadowLevels);

// Every pixel repeated factor times across and down (factor 1 to 8).
Bitmap ScaleBitmap(const Bitmap& bitmap, int factor);

}  // namespace kestrane
