#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "palette/PaletteLine.h"

namespace kestrane {

// A picture may use all four palette lines of the console. The 512 bytes behind the
// picture's 1120 tiles (the rest of the 36352-byte picture area) then carry lines 1 to 3
// and each tile's line; line 0 stays the intro's palette (intro block offset 864).
//
// Layout, offsets from the extension's first byte:
//   0    4  mark "KPL4"
//   4    1  version 1
//   5    1  0
//   6   96  lines 1, 2 and 3: 16 big-endian colour words each, line 1 first
//   102 280 each tile's line, 2 bits a tile, four tiles a byte: tile 4k in bits 7-6,
//           4k+1 in bits 5-4, 4k+2 in bits 3-2, 4k+3 in bits 1-0
//   382 130 zero
// Without the mark (or with another version) the picture shows with line 0 alone.
inline constexpr int PaletteLineCount = 4;
inline constexpr int PictureTileCount = 1120;          // 40 across, 28 down
inline constexpr int64_t LineExtensionOffset = 35840;  // behind the tiles, 32 bytes each (PixelMapSize)
inline constexpr int64_t LineExtensionSize = 512;
inline constexpr int64_t LinePixelMapSize = LineExtensionOffset + LineExtensionSize;  // 36352
inline constexpr std::array<uint8_t, 4> LineExtensionMark = {'K', 'P', 'L', '4'};
inline constexpr uint8_t LineExtensionVersion = 1;
inline constexpr int64_t LineExtensionLinesOffset = 6;
inline constexpr int64_t LineExtensionTilesOffset = 102;

// Lines 1 to 3 and the line of every tile (tile n at column n mod 40, row n div 40).
struct PaletteLines {
    std::array<PaletteLine, PaletteLineCount - 1> extra{};
    std::array<uint8_t, PictureTileCount> tileLine{};
    friend bool operator==(const PaletteLines&, const PaletteLines&) = default;
};

// The 512 bytes of the extension. Throws Error(Assertion) for a tile line above 3.
std::array<uint8_t, LineExtensionSize> EncodeLineExtension(const PaletteLines& lines);

// The lines the extension's bytes carry; nothing when they are fewer than 512 or lack the
// mark or the version. Bytes 382 to 511 are not looked at.
std::optional<PaletteLines> DecodeLineExtension(std::span<const uint8_t> extension);

// The lines of a pixel map file or picture area: the extension behind its 35840 bytes of
// tiles; nothing for a map of one line (no extension, or too short to hold one).
std::optional<PaletteLines> LinesOfPixelMap(std::span<const uint8_t> pixelMap);

// True when bytes hold the extension's mark at offset (whole mark inside bytes).
bool HasLineExtensionMark(std::span<const uint8_t> bytes, int64_t offset);

// How many lines a picture uses: one more than the highest line of any tile (1 to 4).
int LinesInUse(const PaletteLines& lines);

// The tiles followed by the extension: a pixel map of 36352 bytes. Throws
// Error(Assertion) for tiles other than 35840 bytes or a tile line above 3.
std::vector<uint8_t> PixelMapWithLines(std::span<const uint8_t> tiles, const PaletteLines& lines);

}  // namespace kestrane
