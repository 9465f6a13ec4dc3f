#pragma once

#include <array>
#include <cstdint>

#include "rom/intro/IntroLayout.h"

namespace kestrane {

// The more-colours part of the intro block (from version 2.0): what a picture of shadowed
// tiles and of palette words that change between tile rows adds to its tiles and its line
// extension (the picture itself: picture/MoreColours.h). It lies right behind the picture
// area, IntroField::MoreColours; a pixel map file of such a picture carries the same 640
// bytes behind its tiles and its line extension.
//
// Layout, offsets from the part's first byte:
//   0    4  mark "KMCP"
//   4    1  version 1
//   5    1  flags: bit 0 shadowed tiles (shadow/highlight on), bit 1 row palettes; others 0
//   6  140  each tile's priority, one bit a tile, tiles row by row: tile 8k+j in bit 7-j of
//           byte k; 1 shows the tile's line as it is, 0 shows it shadowed (with bit 0 set;
//           without it every bit is 1)
//   146 486 the writes below each tile row r (0 to 26), 18 bytes a row: the line written
//           (1 to 3, or 0 for none), 0, then 8 big-endian words, word i written in the
//           horizontal blank after scan line 8r+i: the entry (1 to 15) in bits 15-12 and
//           the colour word's bits 11-0 (0000 BBB0 GGG0 RRR0); a word of 0 writes nothing
//   632   8 zero
//
// The part is on only while the line extension's version is MoreColoursExtensionVersion and
// the part holds its mark and version: a program that writes a picture with the extension's
// version 1, or clears the extension, turns the part off with it, and the picture then shows
// with its four fixed lines.
inline constexpr std::array<uint8_t, 4> MoreColoursPartMark = {'K', 'M', 'C', 'P'};
inline constexpr uint8_t MoreColoursPartVersion = 1;
inline constexpr uint8_t MoreColoursExtensionVersion = 2;  // the line extension's version byte
inline constexpr uint8_t MoreColoursShadowFlag = 0x01;
inline constexpr uint8_t MoreColoursRowsFlag = 0x02;
inline constexpr int64_t MoreColoursFlagsOffset = 5;
inline constexpr int64_t MoreColoursPriorityOffset = 6;
inline constexpr int64_t MoreColoursRowsOffset = 146;
inline constexpr int64_t MoreColoursRowSize = 18;
static_assert(MoreColoursRowsOffset + 27 * MoreColoursRowSize + 8 == MoreColoursPartSize);

}  // namespace kestrane
