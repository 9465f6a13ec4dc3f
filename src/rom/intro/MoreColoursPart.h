#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "picture/MoreColours.h"
#include "rom/intro/IntroLayout.h"
#include "rom/intro/LineExtension.h"
#include "util/Bytes.h"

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
static_assert(MoreColoursExtensionVersion == MoreColoursLinesVersion);
inline constexpr uint8_t MoreColoursShadowFlag = 0x01;
inline constexpr uint8_t MoreColoursRowsFlag = 0x02;
inline constexpr int64_t MoreColoursFlagsOffset = 5;
inline constexpr int64_t MoreColoursPriorityOffset = 6;
inline constexpr int64_t MoreColoursRowsOffset = 146;
inline constexpr int64_t MoreColoursRowSize = 18;
static_assert(MoreColoursRowsOffset + 27 * MoreColoursRowSize + 8 == MoreColoursPartSize);

// A pixel map file of such a picture: its 35840 bytes of tiles, the line extension of
// version 2 (lines 1 to 3 at the top of the screen and each tile's line), then the part: the
// bytes the intro block holds from PictureOffset on, so that the map goes in as one piece.
inline constexpr int64_t MoreColoursPixelMapSize = LinePixelMapSize + MoreColoursPartSize;  // 36992
static_assert(PictureOffset + MoreColoursPixelMapSize == MoreColoursOffset + MoreColoursPartSize,
              "the part follows the picture area in the block as in the map");

// The part's 640 bytes for a picture: the flags of the techniques it uses, the tiles'
// priorities and each boundary's writes. Throws Error(Assertion) for a picture that breaks
// KeepsScreenRules.
std::array<uint8_t, MoreColoursPartSize> EncodeMoreColoursPart(const MoreColoursPicture& picture);

// The line extension of such a picture: the four-line layout (LineExtension.h) with
// version MoreColoursExtensionVersion, lines 1 to 3 as they stand at the top of the screen.
// Throws Error(Assertion) as EncodeMoreColoursPart does.
std::array<uint8_t, LineExtensionSize> EncodeMoreColoursExtension(const MoreColoursPicture& picture);

// True when bytes hold the part's mark at offset (whole mark inside bytes).
bool HasMoreColoursPartMark(std::span<const uint8_t> bytes, int64_t offset);

// The picture that the tiles (35840 bytes), the line extension (512) and the part (640)
// carry, line 0 (the intro's palette) beside them; nothing when any is too short, the
// extension lacks its mark or version 2, the part its mark or version, the flags name a
// technique unknown here, or what they hold breaks KeepsScreenRules (reason in *broken).
std::optional<MoreColoursPicture> DecodeMoreColours(std::span<const uint8_t> tiles,
                                                    std::span<const uint8_t> extension,
                                                    std::span<const uint8_t> part, const PaletteLine& line0,
                                                    std::string* broken = nullptr);

// The pixel map file of a picture: for one that shades a tile or writes between rows,
// MoreColoursPixelMapSize bytes (tiles, extension version 2, part); for one that does
// neither (the planner fell back to four fixed lines) the four-line picture's map as it is
// made without these techniques: 36352 bytes with extension version 1, lines no tile uses
// zero, or the 35840 bytes of tiles alone when every tile is on line 0. Throws
// Error(Assertion) for a picture that breaks KeepsScreenRules.
Bytes MoreColoursPixelMap(const MoreColoursPicture& picture);

// True when a pixel map carries the part's mark behind its tiles and line extension: a map
// of this kind, whole or not.
bool CarriesMoreColoursPart(std::span<const uint8_t> pixelMap);

// The picture of a pixel map of MoreColoursPixelMapSize bytes, with line 0 beside it;
// nothing for a map of another size or kind, or bytes DecodeMoreColours refuses.
std::optional<MoreColoursPicture> MoreColoursOfPixelMap(std::span<const uint8_t> pixelMap,
                                                        const PaletteLine& line0,
                                                        std::string* broken = nullptr);

// The picture of the intro block at introStart when its part is on (the block holds the
// whole part, the extension has version 2 and the part its mark), line 0 the block's
// palette; nothing otherwise, or for bytes DecodeMoreColours refuses.
std::optional<MoreColoursPicture> ReadMoreColoursPicture(std::span<const uint8_t> image, int64_t introStart);

// True when the intro block at introStart has room for the part: it carries our mark, one
// of Kestrane's own versions has a block of at least MoreColoursBlockLength (2.0 on), and the
// image holds that much of it; an intro of another version needs that many bytes of its own
// (InstalledIntroLength). Kestrane's versions before 2.0 have none.
bool HasMoreColoursRoom(std::span<const uint8_t> image, int64_t introStart);

}  // namespace kestrane
