#pragma once

#include <array>
#include <optional>
#include <vector>

#include "picture/AutoPalette.h"
#include "picture/Bitmap.h"
#include "picture/Dither.h"
#include "picture/ExactPicture.h"
#include "picture/MoreColours.h"
#include "picture/Picture.h"
#include "util/FileIo.h"

namespace kestrane {

// How a picture is made ready for the intro: reduced to the fixed 16 colours (options, and
// invert, which keeps the colour numbers as they are), or given a palette of its own
// (autoPalette: lines 1 to 4 with the chosen dithering; of options only greyscale counts).
// With autoPalette a picture that already fits the console is taken as drawn, with its own
// lines (FitAsDrawn); exact refuses one that does not fit instead of reducing it. shadow
// and rowPalettes (with autoPalette, four lines, not exact) make a picture of more colours
// (PrepareMoreColours): tiles that may show their line shadowed, lines 1 to 3 that may
// change between tile rows.
struct PictureChoices {
    PictureOptions options{};
    bool invert = false;
    bool autoPalette = false;
    DitherOptions dither{};
    int lines = 1;
    bool exact = false;
    bool shadow = false;
    bool rowPalettes = false;
    bool MoreColours() const { return shadow || rowPalettes; }
};

// A picture ready to be put into the intro.
struct IntroPicture {
    Bitmap bitmap;                       // 4 bits a pixel, as reduced (its colour table: what it shows)
    Bytes pixelMap;                      // 35840 bytes, or 36352 with the lines 1 to 3 its tiles use behind them
    std::optional<PaletteLine> palette;  // palette line 0, chosen with the auto palette
    std::vector<PaletteLine> usedLines;  // the lines 1 to 3 that its tiles use, line 1 first
    // What the picture looks like: the reduced picture itself, or with a palette of its own,
    // 24 bits a pixel, as the console shows it.
    Bitmap shown;
    // The entries of palette line 0 that no pixel shows (entry 0, the backdrop, shows in
    // every line): what an editor marks beside the palette.
    std::array<bool, 16> unusedEntries{};
    bool asDrawn = false;  // taken as drawn: its lines, tiles' lines and pixels kept
    // With a palette of its own: the picture as lines (LinesPicture), what Save writes as PNG.
    // Empty for a picture of more colours, which has no indexed form: Save writes shown.
    Bitmap lines;
    // A picture of more colours that shades a tile or writes between rows: what pixelMap
    // (36992 bytes, MoreColoursPart.h) carries; shown is its DrawMoreColoursScreen. Nothing
    // where the planner fell back to four fixed lines, which the fields above hold as
    // they hold any four-line picture.
    std::optional<MoreColoursPicture> moreColours;
};

// Prepares a decoded 320x224 picture (decoding stays with the caller: PictureLoader).
// Throws Error(WrongInput, PictureSizeWrong) naming no file for any other size,
// Error(WrongInput, PictureNotAsDrawn) under exact for a picture that does not fit the
// console as drawn, and what the reduction or the palette search throws; choices of more
// colours without autoPalette or with exact are an Error(Assertion).
IntroPicture PrepareIntroPicture(const Bitmap& picture, const PictureChoices& choices);

// The lines 1 to 3 of a picture given its own palette that its tiles use, line 1 first
// (the lines past the highest one a tile uses are zero: they are not the picture's).
std::vector<PaletteLine> ExtraLinesInUse(const AutoPalettePicture& picture);

}  // namespace kestrane
