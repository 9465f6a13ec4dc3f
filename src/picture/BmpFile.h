#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "picture/Bitmap.h"

namespace kestrane {

// Reads a Windows bitmap: BITMAPCOREHEADER, BITMAPINFOHEADER, V4 and V5 headers;
// 1, 4, 8, 16, 24 and 32 bits; BI_RGB, BI_BITFIELDS, BI_RLE4, BI_RLE8; bottom-up and
// top-down. Every size, offset and count is checked against the data first; a file it
// cannot read throws Error(InvalidGraphic) with the reason. Pictures over 16384 pixels
// a side or 64 Mi pixels are refused.
Bitmap ReadBmp(std::span<const uint8_t> file);

// Writes a BITMAPINFOHEADER bitmap, bottom-up, uncompressed, in the bitmap's own format
// (15 bits as 16-bit BI_RGB, 16 bits as BI_BITFIELDS 5-6-5). Rows are padded to 4 bytes.
// Indexed formats store their colour table with "colours used" set to its length.
std::vector<uint8_t> WriteBmp(const Bitmap& bitmap);

}  // namespace kestrane
