#pragma once

// Pictures of more colours than four fixed palette lines give: tiles shown shadowed and
// palette words that change between tile rows. This header is the whole of what a picture
// of that kind is; the intro block's encoding and the intro program follow it.
//
// How the console shows such a picture (320x224, H40, plane A holding the 40 x 28 tiles,
// plane B blank, no sprite):
// - Shadow: with shadow/highlight on (register 12 = 0x89), a plane A tile of priority 1 shows
//   its line as it is, one of priority 0 shows it shadowed: every component at the shadow
//   level of its 3-bit step (ShadowLevels), the backdrop under its transparent pixels too.
//   The shadowed tiles of a picture are those marked in tileShadow (priority 0), every other
//   tile has priority 1; with none marked the picture needs no shadow/highlight at all.
// - Rows: line 0 never changes. Lines 1 to 3 hold topLines at the top of the screen (tile
//   row 0). Below tile row r (r = 0..26) the intro writes rowChanges[r].writes into
//   rowChanges[r].line, one word in each horizontal blank of row r's scan lines: write i
//   (0 to 7) in the blank after scan line 8r + i. Tile row r never uses that line, so no
//   pixel shows a half-written line; from tile row r + 1 on (until written again) the line
//   holds the new words. Each frame starts again from topLines.
// - A pixel of entry e (1 to 15) in a tile of line L shows word e of L as L stands at the
//   tile's row; entry 0 shows the backdrop, line 0's word 0, whatever the tile's line.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "palette/PaletteLine.h"
#include "picture/AutoPalette.h"
#include "picture/Bitmap.h"
#include "picture/Dither.h"

namespace kestrane {

inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenHeight = 224;
inline constexpr int ScreenTilesAcross = 40;
inline constexpr int ScreenTileRows = 28;
inline constexpr int ScreenTileCount = ScreenTilesAcross * ScreenTileRows;  // 1120
// A boundary lies below each tile row but the last.
inline constexpr int RowBoundaryCount = ScreenTileRows - 1;  // 27
// One word in each horizontal blank of a tile row's eight scan lines.
inline constexpr int MaxRowWrites = 8;

// What the console puts out for each 3-bit step of a shadowed pixel (measured; the normal
// steps are ConsoleLevels). Shadow shows step n of the console's 15-step ladder, where the
// normal colour shows step 2n.
inline constexpr ColorSteps ShadowLevels = {0, 29, 52, 70, 87, 101, 116, 130};

// The colour the console shows for a colour word in a shadowed tile.
Rgb ShadowedColorOfWord(uint16_t word);

// One colour word written into a palette line: its entry (1 to 15) and the word
// (0000 BBB0 GGG0 RRR0).
struct PaletteWrite {
    uint8_t entry = 0;
    uint16_t word = 0;
    friend bool operator==(const PaletteWrite&, const PaletteWrite&) = default;
};

// The writes below one tile row: the line (1 to 3) and up to MaxRowWrites words, in the
// order of the scan lines they are written in, each entry at most once. A boundary without
// writes has line 0 and no words.
struct RowChange {
    uint8_t line = 0;
    std::vector<PaletteWrite> writes;
    friend bool operator==(const RowChange&, const RowChange&) = default;
};

struct MoreColoursPicture {
    // 4-bit 320x224: each pixel's palette entry (0 to 15), as the pixel map holds it
    // (PictureToPixelMap(pixels, true) gives the 35840 bytes of tiles). Its colour table is
    // line 0 as the console shows it.
    Bitmap pixels;
    PaletteLine line0{};                   // the intro's palette; entry 0 the backdrop
    std::array<PaletteLine, 3> topLines{};  // lines 1 to 3 at tile row 0; their entry 0 is never shown
    std::vector<uint8_t> tileLine;          // ScreenTileCount entries, 0 to 3, tiles row by row
    std::vector<uint8_t> tileShadow;        // ScreenTileCount entries, 1 for a shadowed tile
    std::array<RowChange, RowBoundaryCount> rowChanges{};

    bool UsesShadow() const;  // some tile is shadowed
    bool UsesRows() const;    // some boundary has writes
    friend bool operator==(const MoreColoursPicture&, const MoreColoursPicture&) = default;
};

// Lines 1 to 3 as tile row `row` sees them (0 to 27): topLines with the writes of every
// boundary above it.
std::array<PaletteLine, 3> LinesAtRow(const MoreColoursPicture& picture, int row);

// Every rule the console and the intro set, or the first one broken, in words (for tests
// and the block's encoder): the sizes, tiles' lines 0 to 3 and shadows 0 or 1; for each boundary a line of 1 to 3 with 1 to MaxRowWrites writes, or line
// 0 and none, entries 1 to 15 each at most once, words of even nibbles (0000 BBB0 GGG0 RRR0),
// and no tile of the row above it on that line.
bool KeepsScreenRules(const MoreColoursPicture& picture, std::string* broken = nullptr);

// What the console shows for the picture: 24-bit, 320x224, each tile row through its lines'
// words as they stand there, shadowed tiles at ShadowLevels (an emulator's levels as
// steps and shadowSteps). Throws Error(Assertion) for a picture that breaks KeepsScreenRules.
Bitmap DrawMoreColoursScreen(const MoreColoursPicture& picture, const ColorSteps& steps = ConsoleLevels,
                             const ColorSteps& shadowSteps = ShadowLevels);

// A four-line picture (PrepareAutoPalette with 4 lines, 320x224) in this form: no tile
// shadowed, no writes, lines 1 to 3 the picture's (zero where it has none). Throws
// Error(WrongInput) for a picture of another size.
MoreColoursPicture MoreColoursOfFourLines(const AutoPalettePicture& picture);

struct MoreColoursOptions {
    bool shadow = false;       // tiles may show their line shadowed
    bool rowPalettes = false;  // lines 1 to 3 may change between tile rows
    DitherOptions dither{};
};

// Chooses the lines, each tile's line and shadow, and the writes between rows together for
// a 320x224 picture, and maps its pixels with the dithering asked for. The result never
// shows the source worse (ShownErrorCie76 of its screen) than the four-line picture
// PrepareAutoPalette(source, dither, 4) makes; where it would, that picture is returned (in
// this form). With neither technique the result is that four-line picture exactly.
// Deterministic. Throws Error(WrongInput) for a picture of another size, and as
// PrepareAutoPalette does.
MoreColoursPicture PrepareMoreColours(const Bitmap& source, const MoreColoursOptions& options);

// The measure the planner's fallback and its goals use: the mean CIE76 difference per pixel
// between a screen and its source (both of one size).
double ShownErrorCie76(const Bitmap& screen, const Bitmap& source);

// The distinct colours of a screen.
int ColoursOnScreen(const Bitmap& screen);

}  // namespace kestrane
