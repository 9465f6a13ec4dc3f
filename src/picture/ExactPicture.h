#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture/AutoPalette.h"
#include "picture/Bitmap.h"
#include "util/Error.h"

namespace kestrane {

// A picture already drawn for the console fits it as it is: every colour one of the 512
// the console shows (ConsoleLevels), every 8x8 tile within one palette line of 16
// entries, entry 0 of every line shown as line 0's entry 0 (the backdrop) or unused, and
// at most four lines. Such a picture is taken as drawn: its lines, its tiles' lines and
// its pixels, with no reduction.
//
// An indexed picture (a BMP, or a PNG with its file's indices, Bitmap::FileIndices) keeps
// its index order: line index / 16, entry index % 16. A true-colour one is split into
// lines: the backdrop is the colour the most tiles show (of those every tile of 16
// colours holds), tiles with the most colours are placed first, each in the line it adds
// the fewest colours to. Where that needs a fifth line, a search tries every way of
// placing the tiles, with each possible backdrop (the most tiles' first), until four
// lines fit, none can, or ExactPackingSteps tiles have been placed; a picture it has not
// placed by then is refused as TileLineSearchLimit. Line 0 holds the most tiles, entries 1
// to 15 run from dark to light, and unused entries are black. The same pixels always give
// the same lines, on every machine.

// How many placements of a tile's colours the search for four lines makes at most.
inline constexpr int64_t ExactPackingSteps = 200000;

// Where a picture does not fit: the first tile, by reading order, that cannot be placed.
struct TileMisfit {
    ErrorReason why;          // TileTooManyColours, TileColourOffLevel, TileLinesMixed, ...
    int column = 0;           // 0..39
    int row = 0;              // 0..27
    // The tile's colours in the order its pixels first show them (off-level ones first,
    // when that is the fault).
    std::vector<Rgb> colors;
};

struct ExactFit {
    std::optional<AutoPalettePicture> picture;  // the picture taken as drawn, when it fits
    std::optional<TileMisfit> misfit;           // otherwise why not
};

// Takes a picture as drawn when it fits the console. Throws Error(WrongInput) for a
// picture without pixels.
ExactFit FitAsDrawn(const Bitmap& picture);

// The misfit as Error(WrongInput, PictureNotAsDrawn): the tile's column, row and colours,
// the cause the reason why (with TileLineSearchLimit, number 3 is ExactPackingSteps).
Error MisfitError(const TileMisfit& misfit);

// Colours as a message names them: "#RRGGBB", separated by spaces; past 17, " ...".
std::string ColorsText(const std::vector<Rgb>& colors);

// The console's colour word of a colour at its levels; nothing for any other colour.
std::optional<uint16_t> WordOfLevelColor(Rgb color);

// A prepared picture of one or more lines as an 8-bit indexed bitmap: pixel value 16 L + N
// for entry N of line L, its colour table the lines in use in order, each colour as the
// console shows it. What a paint program edits and FitAsDrawn takes back unchanged.
Bitmap LinesPicture(const AutoPalettePicture& picture);

}  // namespace kestrane
