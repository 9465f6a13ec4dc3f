#pragma once

#include <cstdint>
#include <vector>

#include "picture/Bitmap.h"

namespace kestrane {

enum class DitherMode {
    None,            // every pixel takes its nearest palette colour
    FloydSteinberg,  // error diffusion, rows scanned in alternating directions
    Bayer,           // ordered 4x4 pattern mixing two palette colours
    Pattern,         // ordered 4x4 pattern of up to 16 colours, each pixel on its own
};

// How much error diffusion's choice weighs the plain RGB error at the least: by the
// perceptual measure alone it picks colours whose mean over neighbouring pixels strays
// further from the picture's.
inline constexpr float DiffusionRgbWeight = 3;

struct DitherOptions {
    DitherMode mode = DitherMode::None;
    int strength = 100;  // 0 (the same as no dithering) to 100 (full)
    // How much a pixel's plain RGB error (components scaled to 0..100) counts beside its
    // perceptual one when its colour is chosen: 0 is the perceptual measure alone.
    float rgbWeight = 0;
    // The least RGB weight of error diffusion's choice with several lines, whatever rgbWeight is.
    float diffusionRgbWeight = DiffusionRgbWeight;
};

// How much a mix's visible noise counts against it at a dithering strength of 0..1: at
// full strength a tenth of it; at none all of it, so that a mix never beats the nearest
// single colour. Bayer's mixes and the lines' choice for dithering weigh it alike.
inline float MixNoiseWeight(float strength) {
    return 1.0f - 0.9f * strength;
}

// The weight of the RGB closeness that front ends offer by name: the picture's RGB error
// falls to about that of RGB-based quantisers while its perceptual error stays low.
inline constexpr float RgbClosenessWeight = 2;

// Maps every pixel of source to one of the palette's colours (at most 16; distances in
// the space of PerceptualOf, ties to the lowest index) and returns a 4-bit picture of the
// same size whose pixel values are those indices and whose colour table is the palette.
// With an RGB weight, a pixel's last choice of colour also counts its plain RGB error
// (error diffusion's at least diffusionRgbWeight times; Bayer's choice of a mix that of
// the mix's mean RGB values). Throws Error(Assertion) for an
// empty or too long palette, a strength outside 0..100 or a negative RGB weight, and
// Error(WrongInput) for a picture without pixels.
Bitmap MapToPalette(const Bitmap& source, const std::vector<Rgb>& palette, const DitherOptions& dither);

// The same with up to four palette lines, every 8x8 tile taking its pixels from its own
// line: tileLine holds each tile's line, tiles numbered row by row (a picture whose size
// is no multiple of 8 has partial tiles at its right and bottom edges); empty means line
// 0 for all. Dithering carries error across tiles but picks each pixel's colour from its
// tile's line. The result's colour table is line 0. Throws as MapToPalette does, and
// Error(Assertion) for 0 or more than 4 lines or tile lines that do not fit.
Bitmap MapToPaletteLines(const Bitmap& source, const std::vector<std::vector<Rgb>>& lines,
                         const std::vector<uint8_t>& tileLine, const DitherOptions& dither);

// The same with up to 256 palettes of up to 16 colours, each tile taking its pixels from
// the palette tilePalette names (a palette stands for a line as one tile row sees it, or
// a line shadowed): error diffusion carries no error into a tile of another palette. The
// result's colour table is the first palette. Throws as MapToPaletteLines does, for 0 or
// more than 256 palettes.
Bitmap MapToTilePalettes(const Bitmap& source, const std::vector<std::vector<Rgb>>& palettes,
                         const std::vector<uint8_t>& tilePalette, const DitherOptions& dither);

}  // namespace kestrane
