#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "palette/PaletteLine.h"
#include "palette/PaletteLines.h"
#include "picture/Bitmap.h"
#include "picture/Dither.h"

namespace kestrane {

// The 16 console colours (of the 512) that show the picture best: the smallest total
// squared error in the space of PerceptualOf (ColorSpace.h), each pixel taking its nearest
// entry. Entries run from dark to light; a picture needing fewer colours repeats its
// lightest one. Deterministic: the same pixels always give the same words. Throws
// Error(WrongInput) for a picture without pixels.
PaletteLine ChooseConsolePalette(const Bitmap& source);

// Up to four palette lines for a picture and each 8x8 tile's line (tiles numbered row by
// row, tilesAcross = width rounded up to 8, divided by 8).
struct PaletteLineChoice {
    std::vector<PaletteLine> lines;  // line 0 first
    std::vector<uint8_t> tileLine;
};

// The lines that show the picture best when every tile takes its colours from one of
// them: lines and tiles' lines are chosen together, alternating between giving each tile
// the line that shows it best and choosing each line's colours again from its tiles,
// starting from the tiles split by their colour, then a local search over whole lines
// (LineSearch.h). Entry 0 is the same colour in every line
// (the console shows entry 0 of any line as the backdrop, line 0's entry 0); the other
// entries run from dark to light. Line 0 holds the most tiles. One line gives
// ChooseConsolePalette's result with every tile on line 0; more lines never show the
// picture worse than one (they fall back to it, every tile on line 0 and the other lines
// zero). With dithering, a tile's fit to a line counts the mixes of the line's colours
// that dithering will show, and the search's lines are kept only when the dithered
// picture shows the source better. With an RGB weight, the tiles then take the lines that
// also keep their plain RGB error low. Deterministic. Throws Error(WrongInput) for a picture without
// pixels and Error(Assertion) for a line count outside 1..4.
PaletteLineChoice ChooseConsolePaletteLines(const Bitmap& source, int lineCount,
                                            const DitherOptions& dither = {});

// A picture ready for the console: a 4-bit bitmap whose pixel values are palette entries
// (its colour table holds the colours the console shows for line 0), the palette (line
// 0), and for a picture of several lines the others and each tile's line.
struct AutoPalettePicture {
    Bitmap bitmap;
    PaletteLine words{};
    std::vector<PaletteLine> extraLines;  // lines 1 and up; empty for one line
    std::vector<uint8_t> tileLine;        // each tile's line; empty for one line
};

// Chooses the palette (lineCount lines, 1 to 4) and maps the picture to it, each tile
// within its line. Throws Error(WrongInput) for a picture without pixels and
// Error(Assertion) for a dithering strength outside 0..100 or a line count outside 1..4.
AutoPalettePicture PrepareAutoPalette(const Bitmap& source, const DitherOptions& dither = {},
                                      int lineCount = 1);

// An indexed picture (pixel values 0..15 naming palette entries) as the console shows it
// with these words: a 24-bit bitmap. Throws Error(WrongInput) for a picture that is not indexed.
Bitmap RenderAsConsoleShows(const Bitmap& picture, const PaletteLine& words);

// A prepared picture of one or more lines as the console shows it: each tile through its
// line, entry 0 of every line as line 0's entry 0.
Bitmap RenderAsConsoleShows(const AutoPalettePicture& picture);

// The lines of a prepared 320x224 picture of several lines (lines it does not use are
// zero). Throws Error(WrongInput) for a picture of another size or of one line.
PaletteLines PaletteLinesOf(const AutoPalettePicture& picture);

}  // namespace kestrane
