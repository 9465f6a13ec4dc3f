#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/PictureArgs.h"
#include "ops/IntroPicture.h"
#include "rom/intro/LineExtension.h"
#include "picture/AutoPalette.h"

namespace kestrane::cli {

// The auto palette options shared by "convert", "install", "edit" and "preview".
struct AutoPaletteArgs {
    bool enabled = false;      // --auto-palette given
    DitherOptions dither;      // --dither, --dither-strength and --closeness
    bool ditherGiven = false;  // either of them given
    int lines = 1;             // --lines: palette lines to choose, 1 to 4
    bool linesGiven = false;
    bool exact = false;  // --exact: the picture taken as drawn, or refused
    bool shadow = false;       // --shadow: tiles may show their line shadowed
    bool rowPalettes = false;  // --row-palettes: lines 1 to 3 may change between tile rows
    bool MoreColours() const { return shadow || rowPalettes; }
};

// Declares --dither MODE, --dither-strength N, --closeness MEASURE, --lines N, --exact,
// --shadow and --row-palettes on a command.
void AddDitherOptions(CLI::App& command, AutoPaletteArgs& autoPalette);

// Declares the flag --auto-palette and the options above, under their heading: the auto
// palette of "install", "edit" and "preview".
void AddAutoPaletteOptions(CLI::App& command, AutoPaletteArgs& autoPalette);

// Refuses option mixes that make no sense with UsageError: dithering without the
// auto palette, --lines, --exact, --shadow and --row-palettes without it, a --dither-strength
// other than 100 without a dither, --shadow or --row-palettes (which imply four lines) with
// --exact or another --lines, and the fixed table's own options (--transparent, --depth,
// --invert) with it.
// --greyscale works with both.
void CheckAutoPaletteOptions(const AutoPaletteArgs& autoPalette, const PictureArgs& picture);

// How the options ask a picture to be made ready for the intro.
PictureChoices PictureChoicesOf(const AutoPaletteArgs& autoPalette, const PictureArgs& picture);

// PrepareIntroPicture for the picture file name: an error whose words name a file and that
// names none (the refusal of --exact) names the picture.
IntroPicture PrepareNamedPicture(const Bitmap& screen, const PictureChoices& choices, const std::string& name);

// The picture that install and edit put in (and preview shows) from --picture IMAGE: its pixel map, and with
// --auto-palette line 0's words and the texts of its other lines (PaletteLinesText).
struct LoadedPicture {
    std::vector<uint8_t> pixelMap;
    std::optional<PaletteLine> words;
    std::string lineTexts;
};
LoadedPicture IntroPictureOfLoaded(std::span<const uint8_t> bytes, const std::string& name,
                                   const AutoPaletteArgs& autoPalette, const PictureArgs& picture);

// What the pixel map, picture and palette files of install, edit and preview give, each
// read once: the pixel map to put in (the file as read, or the picture made into one, with
// its own palette under --auto-palette) and the palette file's bytes. An empty pixel map
// and a palette file of no or half a colour word are refused (CheckPixelMapFile).
struct PictureBytes {
    std::optional<Bytes> pixelMap;
    std::optional<Bytes> palette;
    LoadedPicture picture;  // from --picture: its palette and line texts, under --auto-palette
};
PictureBytes ReadPictureInputs(WritePlan& plan, const PictureInputs& inputs, const PictureArgs& options,
                               const AutoPaletteArgs& autoPalette);

// What --shadow and --row-palettes made of a picture ("More colours: shadowed tiles and row
// palettes, 312 colours on screen"), or that four fixed lines show it best (nothing given).
std::string MoreColoursText(const std::optional<MoreColoursPicture>& picture);

// The 16 words as the window's palette cells write them ("000 222 ... EEE").
std::string PaletteWordsText(const PaletteLine& words);

// For a picture of several lines, one text line for each of lines 1 to 3 that a tile
// uses, line 1 first ("Palette line 1: ..."); nothing for a picture of one line.
std::string PaletteLinesText(const std::vector<PaletteLine>& linesInUse);

}  // namespace kestrane::cli
