#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/PictureArgs.h"
#include "picture/AutoPalette.h"
#include "picture/LineExtension.h"

namespace kestrane::cli {

// The auto palette options shared by "convert" and "install".
struct AutoPaletteArgs {
    bool enabled = false;      // --auto-palette given
    DitherOptions dither;      // --dither and --dither-strength
    bool ditherGiven = false;  // either of them given
    int lines = 1;             // --lines: palette lines to choose, 1 to 4
    bool linesGiven = false;
};

// The lines the help texts list for the dithering options and --lines.
extern const char* const DitherOptionsHelp;

// Tries to take "--dither MODE", "--dither-strength N" or "--lines N" (also "--name=VALUE") at args[i]:
// returns how many arguments it used (1 or 2), or 0 when args[i] is neither. Throws
// PictureUsageError for a bad or missing value.
std::size_t ConsumeDitherOption(const std::vector<std::string>& args, std::size_t i,
                                AutoPaletteArgs& autoPalette);

// Refuses option mixes that make no sense with PictureUsageError: dithering without the
// auto palette, --lines without it, and the fixed table's own options (--transparent, --depth, --invert)
// with it. --greyscale works with both.
void CheckAutoPaletteOptions(const AutoPaletteArgs& autoPalette, const PictureArgs& picture);

// Loads an image (BMP through our own reader, other formats through Qt's), refuses any size
// but 320x224 with Error(WrongInput), turns it grey when asked, and gives it its own palette.
AutoPalettePicture LoadAutoPalettePicture(const std::filesystem::path& image,
                                          const AutoPaletteArgs& autoPalette, const PictureArgs& picture);

// The picture that install and edit put in from --picture IMAGE: its pixel map, and with
// --auto-palette line 0's words and the texts of its other lines (PaletteLinesText).
struct IntroPicture {
    std::vector<uint8_t> pixelMap;
    std::optional<ConsolePalette> words;
    std::string lineTexts;
};
IntroPicture LoadIntroPicture(const std::filesystem::path& image, const AutoPaletteArgs& autoPalette,
                              const PictureArgs& picture);

// The 16 words as the window's palette cells write them ("000 222 ... EEE").
std::string PaletteWordsText(const ConsolePalette& words);

// For a picture of several lines, one text line for each of lines 1 to 3 that a tile
// uses ("Palette line 1: ..."); nothing for a picture of one line.
std::string PaletteLinesText(const AutoPalettePicture& picture);

}  // namespace kestrane::cli
