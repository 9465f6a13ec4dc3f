#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "picture/Bitmap.h"

namespace kestrane {

inline constexpr int64_t WorkingCopyPixelOffset = 118;
inline constexpr int64_t PixelDataSize = 35840;  // 224 rows of 160 bytes
inline constexpr int64_t PixelMapSize = 35840;   // 1120 tiles of 32 bytes

// Rearranges the working copy's 35840 pixel bytes (stored rows top row first) into
// Genesis tiles. Unless keepColorNumbers (the default is false) every byte is
// complemented, so index n becomes palette entry 15 - n.
std::vector<uint8_t> PixelDataToPixelMap(std::span<const uint8_t> pixelData, bool keepColorNumbers);

// A prepared 4-bit 320x224 picture straight to its pixel map (what the conversion of
// its working copy gives).
std::vector<uint8_t> PictureToPixelMap(const Bitmap& picture, bool keepColorNumbers);

}  // namespace kestrane
