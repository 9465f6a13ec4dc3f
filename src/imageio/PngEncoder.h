#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "picture/Bitmap.h"

namespace kestrane {

// The picture as a PNG file: an indexed one (1, 4 or 8 bits) as a palette PNG of 8 bits a
// pixel whose palette is its colour table (indices past it black), so that a paint program
// keeps the indices; any other as 8-bit RGB. Throws Error(Io) when the encoder cannot make it.
std::vector<uint8_t> EncodePng(const Bitmap& bitmap);

// The palette of an indexed bitmap's PNG: its colour table, lengthened with black to
// cover every pixel's index.
inline std::vector<Rgb> PngPaletteOf(const Bitmap& indexed) {
    std::vector<Rgb> palette = indexed.ColorTable();
    size_t used = 1;
    for (int y = 0; y < indexed.Height(); ++y)
        for (int x = 0; x < indexed.Width(); ++x) used = std::max<size_t>(used, indexed.RawPixel(x, y) + size_t{1});
    if (palette.size() < used) palette.resize(used);
    return palette;
}

}  // namespace kestrane
