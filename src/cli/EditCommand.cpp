#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "cli/AutoPaletteArgs.h"
#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "cli/PatchOutput.h"
#include "cli/PictureArgs.h"
#include "cli/RomCheckReport.h"
#include "rom/InstalledIntro.h"
#include "rom/IntroBlock.h"
#include "rom/RomChecks.h"
#include "rom/RomOperations.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/HexText.h"

namespace kestrane::cli {

namespace {

namespace fs = std::filesystem;

const char* const EditUsage =
    "Usage: kestrane-cli edit ROM [--output FILE]\n"
    "                         [--pixel-map FILE | --picture IMAGE [picture options]]\n"
    "                         [--palette FILE] [--speed N] [--auto-rewind | --no-auto-rewind]\n"
    "                         [--bps FILE] [--ips FILE]\n"
    "\n"
    "Changes the intro already installed in a ROM image (the one its reset vector points at):\n"
    "its picture, palette and parameters, in place, without appending a second intro. All of it\n"
    "is written at once: on any error the ROM image is unchanged.\n"
    "\n"
    "  --output FILE      write the result to FILE; the ROM image itself is only read\n"
    "  --pixel-map FILE   a pixel map (at most 36352 bytes, see \"convert\") for the intro's picture\n"
    "  --picture IMAGE    a 320x224 picture to convert and put in, with these options:\n"
    "%PICTURE%"
    "    --auto-palette   choose the 16 console colours that show the picture best and put them in\n"
    "                     as the intro's palette (instead of the fixed table; not with --palette);\n"
    "                     with --lines 2 to 4 the picture carries its other lines itself\n"
    "%DITHER%"
    "  --palette FILE     a palette file (.kstpal, at most 64 bytes) for the intro's palette\n"
    "  --speed N          speed of the picture's appearance: 0 to 256 in steps of 16\n"
    "  --auto-rewind      the picture rewinds by itself; --no-auto-rewind: it does not\n"
    "%PATCH%"
    "\n"
    "Examples:\n"
    "  kestrane-cli edit game-intro.bin --picture title.png --speed 48\n"
    "  kestrane-cli edit game-intro.bin --picture title.png --auto-palette --lines 4\n"
    "  kestrane-cli edit game-intro.bin --palette night.kstpal --bps night.bps\n";

std::string Indented(const std::string& lines) {
    std::string text;
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        text += "  " + lines.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return text;
}

std::string UsageText() {
    std::string text = EditUsage;
    const std::string picture = "%PICTURE%";
    text.replace(text.find(picture), picture.size(), Indented(PictureOptionsHelp));
    const std::string dither = "%DITHER%";
    text.replace(text.find(dither), dither.size(), Indented(DitherOptionsHelp));
    const std::string patch = "%PATCH%";
    text.replace(text.find(patch), patch.size(), PatchOptionsHelp);
    return text;
}

struct EditArgs {
    fs::path rom;
    std::optional<fs::path> output;
    std::optional<fs::path> pixelMap;
    std::optional<fs::path> picture;
    PictureArgs pictureArgs;
    bool pictureOptionGiven = false;
    AutoPaletteArgs autoPalette;
    std::optional<fs::path> palette;
    std::optional<int> speed;
    std::optional<bool> autoRewind;
    PatchRequest patches;
};

EditArgs ParseArgs(const std::vector<std::string>& args) {
    EditArgs parsed;
    bool haveRom = false;
    ArgReader reader(args);
    std::string value;
    while (!reader.AtEnd()) {
        if (reader.Option("--output", value) || reader.Option("-o", value)) {
            parsed.output = PathArgument(value);
        } else if (reader.Option("--pixel-map", value)) {
            parsed.pixelMap = PathArgument(value);
        } else if (reader.Option("--picture", value)) {
            parsed.picture = PathArgument(value);
        } else if (reader.Option("--palette", value)) {
            parsed.palette = PathArgument(value);
        } else if (reader.Option("--speed", value)) {
            parsed.speed = ParseSpeed(value);
        } else if (reader.Flag("--auto-rewind")) {
            parsed.autoRewind = true;
        } else if (reader.Flag("--no-auto-rewind")) {
            parsed.autoRewind = false;
        } else if (ConsumePatchOption(reader, parsed.patches)) {
        } else if (reader.Flag("--auto-palette")) {
            parsed.autoPalette.enabled = true;
        } else if (size_t ditherTaken = ConsumeDitherOption(args, reader.Index(), parsed.autoPalette)) {
            reader.Skip(ditherTaken);
        } else if (size_t taken = ConsumePictureOption(args, reader.Index(), parsed.pictureArgs)) {
            reader.Skip(taken);
            parsed.pictureOptionGiven = true;
        } else if (reader.AtUnknownOption()) {
            throw UsageError("unknown option " + args[reader.Index()]);
        } else {
            const std::optional<std::string> positional = reader.Positional();
            if (!positional) break;
            TakeRomName(*positional, parsed.rom, haveRom);
        }
    }
    if (!haveRom) throw UsageError("no ROM image given");
    if (parsed.pixelMap && parsed.picture) throw UsageError("give either --pixel-map or --picture, not both");
    if (parsed.autoPalette.enabled && !parsed.picture) {
        throw UsageError("--auto-palette needs a --picture IMAGE");
    }
    if (parsed.autoPalette.enabled && parsed.palette) {
        throw UsageError("give either --palette or --auto-palette, not both");
    }
    CheckAutoPaletteOptions(parsed.autoPalette, parsed.pictureArgs);
    if (parsed.pictureOptionGiven && !parsed.picture) {
        throw UsageError("picture options need a --picture IMAGE to apply to");
    }
    if (!parsed.pixelMap && !parsed.picture && !parsed.palette && !parsed.speed && !parsed.autoRewind) {
        throw UsageError("nothing to change: give a picture, a palette, --speed or an auto-rewind option");
    }
    CheckPatchTargets(parsed.patches, parsed.rom, parsed.output.value_or(parsed.rom));
    return parsed;
}

int RunEdit(const std::vector<std::string>& args, Streams& streams) {
    const EditArgs parsed = ParseArgs(args);
    const fs::path target = parsed.output.value_or(parsed.rom);
    // Every input is read and checked before the ROM image is touched.
    std::optional<Bytes> pixelMap;
    if (parsed.pixelMap) pixelMap = ReadPixelMapFile(*parsed.pixelMap);
    IntroPicture picture;
    if (parsed.picture) {
        picture = LoadIntroPicture(*parsed.picture, parsed.autoPalette, parsed.pictureArgs);
        pixelMap = picture.pixelMap;
    }
    const std::optional<PaletteWords>& autoWords = picture.words;
    std::optional<Bytes> palette;
    if (parsed.palette) palette = ReadPaletteFile(*parsed.palette);

    const std::string romName = FileNameText(parsed.rom);
    std::vector<std::string> warnings;
    {
        const Bytes image = ReadWholeFile(parsed.rom);
        const std::optional<int64_t> at = FindInstalledIntro(std::span<const uint8_t>(image));
        if (!at) {
            throw Error(ErrorKind::WrongInput, "No intro installed in \"" + romName +
                                                   "\": its reset vector does not point at a Kestrane intro. "
                                                   "Install one with \"kestrane-cli install\".");
        }
        warnings = CheckRomBeforeWrite(image, IntroExtentAt(*at, static_cast<int64_t>(image.size()) - *at),
                                       IntroWrite::Edit, parsed.rom);
    }

    int64_t at = 0;
    PreparedPatches patches;
    ModifyRomFileInto(parsed.rom, target, [&](Bytes& image) {
        // Found again in what is being edited, in case the file changed meanwhile.
        const std::optional<int64_t> found = FindInstalledIntro(std::span<const uint8_t>(image));
        if (!found) throw Error(ErrorKind::WrongInput, "it no longer carries an installed intro");
        at = *found;
        const Bytes original = parsed.patches.Any() ? image : Bytes{};
        if (pixelMap) ApplyPicture(image, at, *pixelMap);
        if (palette) ApplyPaletteFile(image, at, *palette);
        if (autoWords) ApplyPaletteWords(image, at, *autoWords);
        if (parsed.speed) ApplyIntroSpeed(image, at, *parsed.speed);
        if (parsed.autoRewind) ApplyAutoRewind(image, at, *parsed.autoRewind);
        if (parsed.patches.Any()) patches = PreparePatches(parsed.patches, original, image);
    });
    WritePatches(patches, streams.out);

    auto hex = [](int64_t value) { return IntToHexText(static_cast<int32_t>(value)); };
    std::ostream& out = streams.out;
    out << "Intro at " << hex(at) << " in " << FileNameText(target) << " edited.\n";
    if (pixelMap) {
        out << "Picture " << FileNameText(parsed.pixelMap ? *parsed.pixelMap : *parsed.picture)
            << " put in at " << hex(at + PictureOffset) << ".\n";
    }
    if (palette) out << "Palette file " << FileNameText(*parsed.palette) << " imported!\n";
    if (autoWords) out << "Palette chosen for the picture: " << PaletteWordsText(*autoWords) << ".\n";
    out << picture.lineTexts;
    if (parsed.speed) out << "Speed: " << *parsed.speed << ".\n";
    if (parsed.autoRewind) out << "Auto-rewind: " << (*parsed.autoRewind ? "on" : "off") << ".\n";
    PrintRomWarnings(warnings, streams.err);
    return ExitOk;
}

}  // namespace

Command EditCommand() {
    return {"edit", "change the picture, palette or parameters of the intro installed in a ROM image",
            UsageText(), &RunEdit};
}

}  // namespace kestrane::cli
