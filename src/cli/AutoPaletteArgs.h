#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/PictureArgs.h"
#include "picture/AutoPalette.h"

namespace kestrane::cli {

// The auto palette options shared by "convert" and "install".
struct AutoPaletteArgs {
    bool enabled = false;      // --auto-palette given
    DitherOptions dither;      // --dither and --dither-strength
    bool ditherGiven = false;  // either of them given
};

// The lines the help texts list for the dithering options.
extern const char* const DitherOptionsHelp;

// Tries to take "--dither MODE" or "--dither-strength N" (also "--name=VALUE") at args[i]:
// returns how many arguments it used (1 or 2), or 0 when args[i] is neither. Throws
// PictureUsageError for a bad or missing value.
std::size_t ConsumeDitherOption(const std::vector<std::string>& args, std::size_t i,
                                AutoPaletteArgs& autoPalette);

// Refuses option mixes that make no sense with PictureUsageError: dithering without the
// auto palette, and the fixed table's own options (--transparent, --depth, --invert)
// with it. --greyscale works with both.
void CheckAutoPaletteOptions(const AutoPaletteArgs& autoPalette, const PictureArgs& picture);

// Loads an image (BMP through our own reader, other formats through Qt's), refuses any size
// but 320x224 with Error(WrongInput), turns it grey when asked, and gives it its own palette.
AutoPalettePicture LoadAutoPalettePicture(const std::filesystem::path& image,
                                          const AutoPaletteArgs& autoPalette, const PictureArgs& picture);

// The pixel map of such a picture: its values are the palette entries themselves.
std::vector<uint8_t> AutoPalettePixelMap(const AutoPalettePicture& picture);

// The 16 words as the window's palette cells write them ("000 222 ... EEE").
std::string PaletteWordsText(const ConsolePalette& words);

}  // namespace kestrane::cli
