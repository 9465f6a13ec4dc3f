#pragma once

#include <filesystem>
#include <optional>
#include <span>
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

// Declares --dither MODE, --dither-strength N and --lines N on a command.
void AddDitherOptions(CLI::App& command, AutoPaletteArgs& autoPalette);

// Declares the flag --auto-palette and the options above, under their heading: the auto
// palette of "install" and "edit".
void AddAutoPaletteOptions(CLI::App& command, AutoPaletteArgs& autoPalette);

// Refuses option mixes that make no sense with UsageError: dithering without the
// auto palette, --lines without it, and the fixed table's own options (--transparent, --depth, --invert)
// with it. --greyscale works with both.
void CheckAutoPaletteOptions(const AutoPaletteArgs& autoPalette, const PictureArgs& picture);

// Loads an image (BMP through our own reader, other formats through Qt's), refuses any size
// but 320x224 with Error(WrongInput), turns it grey when asked, and gives it its own palette.
AutoPalettePicture LoadAutoPalettePicture(const std::filesystem::path& image,
                                          const AutoPaletteArgs& autoPalette, const PictureArgs& picture);
// The same for a picture file already read (through a write plan); name is its file name.
AutoPalettePicture AutoPaletteOfLoaded(std::span<const uint8_t> bytes, const std::string& name,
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
IntroPicture IntroPictureOfLoaded(std::span<const uint8_t> bytes, const std::string& name,
                                  const AutoPaletteArgs& autoPalette, const PictureArgs& picture);

// The 16 words as the window's palette cells write them ("000 222 ... EEE").
std::string PaletteWordsText(const ConsolePalette& words);

// For a picture of several lines, one text line for each of lines 1 to 3 that a tile
// uses ("Palette line 1: ..."); nothing for a picture of one line.
std::string PaletteLinesText(const AutoPalettePicture& picture);

}  // namespace kestrane::cli
