#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "palette/PaletteLines.h"
#include "rom/intro/IntroLayout.h"

namespace kestrane {

// The lines part of the intro block: a picture of several palette lines carries lines 1 to 3
// and each tile's line in the 512 bytes behind its 1120 tiles (the rest of the 36352-byte
// picture area, IntroField::LineExtension); line 0 stays the intro's palette.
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
inline constexpr int64_t LinePixelMapSize = LineExtensionOffset + LineExtensionSize;  // 36352
inline constexpr std::array<uint8_t, 4> LineExtensionMark = {'K', 'P', 'L', '4'};
inline constexpr uint8_t LineExtensionVersion = 1;
inline constexpr int64_t LineExtensionLinesOffset = 6;
inline constexpr int64_t LineExtensionTilesOffset = 102;
static_assert(LineExtensionOffset == PictureTileCount * 32, "the extension lies right behind the tiles");

// The 512 bytes of the extension. Throws Error(Assertion) for a tile line above 3.
std::array<uint8_t, LineExtensionSize> EncodeLineExtension(const PaletteLines& lines);

// The lines the extension's bytes carry; nothing when they are fewer than 512 or lack the
// mark or the version. Bytes 382 to 511 are not looked at.
std::optional<PaletteLines> DecodeLineExtension(std::span<const uint8_t> extension);

// The lines of the extension of a picture of more colours (MoreColoursPart.h): the same
// layout with version 2, lines 1 to 3 as they stand at the top of the screen; nothing as
// DecodeLineExtension for any other version.
inline constexpr uint8_t MoreColoursLinesVersion = 2;
std::optional<PaletteLines> DecodeMoreColoursLines(std::span<const uint8_t> extension);

// The lines of a pixel map file or picture area: the extension behind its 35840 bytes of
// tiles; nothing for a map of one line (no extension, or too short to hold one).
std::optional<PaletteLines> LinesOfPixelMap(std::span<const uint8_t> pixelMap);

// True when bytes hold the extension's mark at offset (whole mark inside bytes).
bool HasLineExtensionMark(std::span<const uint8_t> bytes, int64_t offset);

// The tiles followed by the extension: a pixel map of 36352 bytes. Throws
// Error(Assertion) for tiles other than 35840 bytes or a tile line above 3.
std::vector<uint8_t> PixelMapWithLines(std::span<const uint8_t> tiles, const PaletteLines& lines);

// The palette lines 1 to 3 that the picture of the intro block at introStart carries (for a
// picture of more colours whose part holds its mark, lines 1 to 3 at the top of the screen
// and each tile's line); nothing for a picture of one line or an image that ends before them.
std::optional<PaletteLines> ReadPictureLines(std::span<const uint8_t> image, int64_t introStart);

// How many palette lines the picture of the intro block at introStart shows with (1 to 4).
int PictureLinesInUse(std::span<const uint8_t> image, int64_t introStart);

}  // namespace kestrane
