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

// Convert bmp to bin on files: reads the working copy (which must be an uncompressed
// 4-bit 320x224 bitmap of at least 35958 bytes, its pixels at byte 118), writes the pixel
// map atomically, with trailer behind its tiles (a picture's palette lines), then deletes
// the working copy. On any failure the output file is as it was and the working copy is
// kept. The output may be neither the working copy nor openRom, a ROM image the caller
// keeps open (when given). Throws Error.
void ConvertWorkingCopy(const std::filesystem::path& workingCopy, const std::filesystem::path& output,
                        bool keepColorNumbers, std::span<const uint8_t> trailer = {},
                        const std::filesystem::path& openRom = {});

// A prepared 4-bit 320x224 picture straight to its pixel map (what the conversion of
// its working copy gives).
std::vector<uint8_t> PictureToPixelMap(const Bitmap& picture, bool keepColorNumbers);

}  // namespace kestrane
