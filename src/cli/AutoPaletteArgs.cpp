#include "cli/AutoPaletteArgs.h"

#include <algorithm>

#include "cli/CliSupport.h"
#include "cli/CommandLine.h"
#include "imageio/ImageDecoders.h"
#include "palette/ColorWord.h"
#include "picture/PixelMap.h"
#include "rom/RomInputs.h"
#include "util/Error.h"
#include "util/ErrorText.h"
#include "util/FileIo.h"

namespace kestrane::cli {

void AddDitherOptions(CLI::App& command, AutoPaletteArgs& autoPalette) {
    AddValueOption(
        command, "--dither", "MODE",
        "none (default), floyd-steinberg, bayer or pattern: mixes palette colours in fine patterns "
        "where the picture has shades between them (pattern keeps each 8x8 tile to itself)",
        [&autoPalette](const std::string& value) {
            if (value == "none") {
                autoPalette.dither.mode = DitherMode::None;
            } else if (value == "floyd-steinberg") {
                autoPalette.dither.mode = DitherMode::FloydSteinberg;
            } else if (value == "bayer") {
                autoPalette.dither.mode = DitherMode::Bayer;
            } else if (value == "pattern") {
                autoPalette.dither.mode = DitherMode::Pattern;
            } else {
                throw UsageError("--dither must be none, floyd-steinberg, bayer or pattern, not \"" + value +
                                 "\"");
            }
            autoPalette.ditherGiven = true;
        });
    AddValueOption(
        command, "--dither-strength", "N", "0 (the same as none) to 100 (default)",
        [&autoPalette](const std::string& value) {
            bool valid = value.size() <= 3;
            for (char c : value) {
                if (c < '0' || c > '9') valid = false;
            }
            const int strength = valid ? std::stoi(value) : 0;
            if (!valid || strength > 100) {
                throw UsageError("--dither-strength must be a number from 0 to 100, not \"" + value + "\"");
            }
            autoPalette.dither.strength = strength;
            autoPalette.ditherGiven = true;
        });
    AddValueOption(
        command, "--closeness", "MEASURE",
        "perceptual (default) or rgb: what each pixel's colour is chosen to be close to; rgb also "
        "weighs the plain RGB error, for a picture nearer its pixels' values at a little perceptual cost",
        [&autoPalette](const std::string& value) {
            if (value == "perceptual") {
                autoPalette.dither.rgbWeight = 0;
            } else if (value == "rgb") {
                autoPalette.dither.rgbWeight = RgbClosenessWeight;
            } else {
                throw UsageError("--closeness must be perceptual or rgb, not \"" + value + "\"");
            }
            autoPalette.ditherGiven = true;
        });
    AddValueOption(
        command, "--lines", "N",
        "1 (default) to 4 palette lines of 16 colours, each 8x8 tile showing one of them: up to 61 "
        "colours; line 0 is the palette, the others go into the pixel map (36352 bytes) behind its "
        "tiles",
        [&autoPalette](const std::string& value) {
            if (value.size() != 1 || value[0] < '1' || value[0] > '4') {
                throw UsageError("--lines must be 1, 2, 3 or 4, not \"" + value + "\"");
            }
            autoPalette.lines = value[0] - '0';
            autoPalette.linesGiven = true;
        });
    AddFlag(command, "--exact",
            "take the picture exactly as drawn (every colour one of the console's 512, every 8x8 tile within "
            "one line of 16 colours, at most 4 lines; an indexed picture's index 16L+N is line L's entry N) "
            "or refuse it, naming the first tile that does not fit; without it such a picture is taken as "
            "drawn and any other reduced",
            autoPalette.exact);
    AddFlag(command, "--shadow",
            "more colours: tiles may show their palette line shadowed (at half brightness), up to 122 colours; "
            "implies --lines 4, and the pixel map (36992 bytes) carries the tiles' shadows behind its lines; "
            "only for an intro of version 2.0 or later",
            autoPalette.shadow);
    AddFlag(command, "--row-palettes",
            "more colours: palette lines 1 to 3 may change between tile rows, a few hundred colours on screen; "
            "implies --lines 4, and the pixel map (36992 bytes) carries the rows' colours behind its lines; "
            "only for an intro of version 2.0 or later",
            autoPalette.rowPalettes);
}

void AddAutoPaletteOptions(CLI::App& command, AutoPaletteArgs& autoPalette) {
    StartOptionGroup(command, "Auto palette, with --picture");
    AddFlag(command, "--auto-palette",
            "choose the 16 console colours that show the picture best and put them in as the intro's palette "
            "(instead of the fixed table; not with --palette); with --lines 2 to 4 the picture carries its "
            "other lines itself",
            autoPalette.enabled);
    AddDitherOptions(command, autoPalette);
}

void CheckAutoPaletteOptions(const AutoPaletteArgs& autoPalette, const PictureArgs& picture) {
    if (!autoPalette.enabled) {
        if (autoPalette.ditherGiven)
            throw UsageError("--dither, --dither-strength and --closeness need --auto-palette");
        if (autoPalette.linesGiven) throw UsageError("--lines needs --auto-palette");
        if (autoPalette.exact) throw UsageError("--exact needs --auto-palette");
        if (autoPalette.MoreColours()) throw UsageError("--shadow and --row-palettes need --auto-palette");
        return;
    }
    if (autoPalette.MoreColours()) {
        // Both techniques build on four palette lines, and a picture of more colours is no
        // picture taken as drawn.
        if (autoPalette.exact) throw UsageError("--shadow and --row-palettes cannot be used with --exact");
        if (autoPalette.linesGiven && autoPalette.lines != 4) {
            throw UsageError("--shadow and --row-palettes use 4 palette lines; not with --lines " +
                             std::to_string(autoPalette.lines));
        }
    }
    // The strength weighs a dither's mixes; without one it would be dropped unseen.
    if (autoPalette.dither.mode == DitherMode::None && autoPalette.dither.strength != DitherOptions{}.strength) {
        throw UsageError("--dither-strength needs a dither: give --dither floyd-steinberg, bayer or pattern");
    }
    const PictureOptions& o = picture.options;
    // The fixed table's recolouring, depth chain and complement have no meaning for a
    // palette of the picture's own.
    if (o.transparentNumber != PictureOptions{}.transparentNumber) {
        throw UsageError("--transparent cannot be used with --auto-palette");
    }
    if (o.depth32 || o.depth24 || o.depth16 || o.depth15 || o.depth8) {
        throw UsageError("--depth cannot be used with --auto-palette");
    }
    if (picture.invert) throw UsageError("--invert cannot be used with --auto-palette");
}

PictureChoices PictureChoicesOf(const AutoPaletteArgs& autoPalette, const PictureArgs& picture) {
    return {.options = picture.options,
            .invert = picture.invert,
            .autoPalette = autoPalette.enabled,
            .dither = autoPalette.dither,
            .lines = autoPalette.MoreColours() ? 4 : autoPalette.lines,
            .exact = autoPalette.exact,
            .shadow = autoPalette.shadow,
            .rowPalettes = autoPalette.rowPalettes};
}

IntroPicture PrepareNamedPicture(const Bitmap& screen, const PictureChoices& choices, const std::string& name) {
    try {
        return PrepareIntroPicture(screen, choices);
    } catch (const Error& error) {
        if (!error.facts().file.empty() || !error.reason().Words().namesFile) throw;
        ErrorFacts facts = error.facts();
        facts.file = name;
        throw Error(error.kind(), error.action(), error.reason(), std::move(facts));
    }
}

LoadedPicture IntroPictureOfLoaded(std::span<const uint8_t> bytes, const std::string& name,
                                   const AutoPaletteArgs& autoPalette, const PictureArgs& picture) {
    const Bitmap screen = FilePictureLoader().DecodeScreen(bytes, name);
    IntroPicture prepared = PrepareNamedPicture(screen, PictureChoicesOf(autoPalette, picture), name);
    std::string lineTexts = PaletteLinesText(prepared.usedLines);
    if (autoPalette.MoreColours()) lineTexts += MoreColoursText(prepared.moreColours) + "\n";
    return {std::move(prepared.pixelMap), prepared.palette, std::move(lineTexts)};
}

PictureBytes ReadPictureInputs(WritePlan& plan, const PictureInputs& inputs, const PictureArgs& options,
                               const AutoPaletteArgs& autoPalette) {
    PictureBytes bytes;
    if (inputs.pixelMap) {
        try {
            bytes.pixelMap = plan.Read(inputs.pixelMap->input);
        } catch (const Error& error) {
            // The role's limit lets a map of more colours in; any map longer than that is
            // refused, as any other, by the picture area's limit.
            throw PixelMapLimitError(error);
        }
        CheckPixelMapFile(*bytes.pixelMap, inputs.pixelMap->path);
    }
    if (inputs.picture) {
        bytes.picture = IntroPictureOfLoaded(plan.Read(inputs.picture->input), PathText(inputs.picture->path),
                                             autoPalette, options);
        bytes.pixelMap = bytes.picture.pixelMap;
    }
    if (inputs.palette) {
        bytes.palette = plan.Read(inputs.palette->input);
        CheckPaletteFile(*bytes.palette, inputs.palette->path);
    }
    return bytes;
}

std::string PaletteLinesText(const std::vector<PaletteLine>& linesInUse) {
    std::string text;
    for (size_t line = 0; line < linesInUse.size(); ++line) {
        text += "Palette line " + std::to_string(line + 1) + ": " + PaletteWordsText(linesInUse[line]) + "\n";
    }
    return text;
}

std::string MoreColoursText(const std::optional<MoreColoursPicture>& picture) {
    if (!picture) return "More colours: four fixed palette lines show this picture best";
    std::string text = "More colours: ";
    if (picture->UsesShadow()) text += "shadowed tiles";
    if (picture->UsesShadow() && picture->UsesRows()) text += " and ";
    if (picture->UsesRows()) text += "row palettes";
    return text + ", " + std::to_string(ColoursOnScreen(DrawMoreColoursScreen(*picture))) + " colours on screen";
}

std::string PaletteWordsText(const PaletteLine& words) {
    std::string text;
    for (uint16_t word : words) {
        if (!text.empty()) text += ' ';
        text += ColorWordToText(word);
    }
    return text;
}

}  // namespace kestrane::cli
