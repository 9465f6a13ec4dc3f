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
#include "util/AppPaths.h"
#include "util/ByteAccess.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/HexText.h"

namespace kestrane::cli {

namespace {

namespace fs = std::filesystem;

const char* const InstallUsage =
    "Usage: kestrane-cli install ROM [--output FILE] [--payload FILE]\n"
    "                            [--pixel-map FILE | --picture IMAGE [picture options]]\n"
    "                            [--palette FILE] [--speed N] [--auto-rewind | --no-auto-rewind] [--force]\n"
    "                            [--bps FILE] [--ips FILE]\n"
    "\n"
    "Appends the intro to a Genesis / Mega Drive ROM image, keeps the game's reset vector in it and\n"
    "points the reset vector at the intro; then puts in the picture, the palette and the intro\n"
    "parameters that are given. All of it is written at once: on any error the ROM image is unchanged.\n"
    "\n"
    "  --output FILE      write the result to FILE; the ROM image itself is only read\n"
    "  --payload FILE     the intro payload to append (default: int.dll beside kestrane-cli,\n"
    "                     then in the installed data folder)\n"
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
    "                     (without these options the payload's own settings stay)\n"
    "  --force            install even when the ROM image already carries the intro\n"
    "%PATCH%"
    "\n"
    "Examples:\n"
    "  kestrane-cli install game.bin --output game-intro.bin\n"
    "  kestrane-cli install game.bin --picture title.png --palette title.kstpal --speed 32 --auto-rewind\n"
    "  kestrane-cli install game.bin --picture title.png --auto-palette --lines 4\n";

std::string UsageText() {
    std::string text = InstallUsage;
    const std::string marker = "%PICTURE%";
    std::string pictureHelp;
    // The picture options, indented under --picture.
    std::string lines = PictureOptionsHelp;
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        pictureHelp += "  " + lines.substr(start, end - start) + "\n";
        start = end + 1;
    }
    text.replace(text.find(marker), marker.size(), pictureHelp);
    const std::string ditherMarker = "%DITHER%";
    std::string ditherHelp;
    const std::string ditherLines = DitherOptionsHelp;
    for (size_t from = 0; from < ditherLines.size();) {
        size_t end = ditherLines.find('\n', from);
        if (end == std::string::npos) end = ditherLines.size();
        ditherHelp += "  " + ditherLines.substr(from, end - from) + "\n";
        from = end + 1;
    }
    text.replace(text.find(ditherMarker), ditherMarker.size(), ditherHelp);
    const std::string patchMarker = "%PATCH%";
    text.replace(text.find(patchMarker), patchMarker.size(), PatchOptionsHelp);
    return text;
}

struct InstallArgs {
    fs::path rom;
    std::optional<fs::path> output;
    std::optional<fs::path> payload;
    std::optional<fs::path> pixelMap;
    std::optional<fs::path> picture;
    PictureArgs pictureArgs;
    bool pictureOptionGiven = false;
    AutoPaletteArgs autoPalette;
    std::optional<fs::path> palette;
    std::optional<int> speed;
    std::optional<bool> autoRewind;
    bool force = false;
    PatchRequest patches;
};

InstallArgs ParseArgs(const std::vector<std::string>& args) {
    InstallArgs parsed;
    bool haveRom = false;
    ArgReader reader(args);
    std::string value;
    while (!reader.AtEnd()) {
        if (reader.Option("--output", value) || reader.Option("-o", value)) {
            parsed.output = PathArgument(value);
        } else if (reader.Option("--payload", value)) {
            parsed.payload = PathArgument(value);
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
        } else if (reader.Flag("--force")) {
            parsed.force = true;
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
    CheckPatchTargets(parsed.patches, parsed.rom, parsed.output.value_or(parsed.rom));
    return parsed;
}

fs::path PayloadPath(const InstallArgs& parsed) {
    if (parsed.payload) return *parsed.payload;
    if (auto found = FindPayload()) return *found;
    throw Error(
        ErrorKind::Io,
        "The intro payload \"int.dll\" was not found beside kestrane-cli or in the installed data folder; "
        "give one with --payload FILE.");
}

int RunInstall(const std::vector<std::string>& args, Streams& streams) {
    const InstallArgs parsed = ParseArgs(args);
    const OpenedRom rom = OpenRom(parsed.rom);
    if (rom.RomSize < 0) {
        throw Error(ErrorKind::Io, "Cannot read \"" + rom.RomFileName + "\": the file does not exist.");
    }
    const fs::path target = parsed.output.value_or(parsed.rom);
    // Every input is read and checked before the ROM image is touched.
    const fs::path payloadPath = PayloadPath(parsed);
    const Bytes payload = ReadPayloadFile(payloadPath);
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

    const int64_t at = rom.RomSize;
    // The checks come before the first write: an error stops here, warnings follow success.
    const IntroExtent extent = IntroExtentAt(at, static_cast<int64_t>(payload.size()));
    const std::vector<std::string> warnings =
        CheckRomBeforeWrite(ReadWholeFile(parsed.rom), extent, IntroWrite::Install, parsed.rom);
    uint32_t gameVector = 0;
    PreparedPatches patches;
    ModifyRomFileInto(parsed.rom, target, [&](Bytes& image) {
        const Bytes original = parsed.patches.Any() ? image : Bytes{};
        if (!parsed.force) {
            if (auto installed = FindInstalledIntro(std::span<const uint8_t>(image))) {
                throw Error(ErrorKind::AlreadyApplied, "it already carries the intro at " +
                                                           HexAddress(*installed) +
                                                           " (use --force to add another)");
            }
        }
        ApplyInsertIntro(image, at, payload);
        gameVector = ReadBE32(image, at + VectorCopyOffset);
        ApplyIntroPointer(image, at);
        if (pixelMap) ApplyPicture(image, at, *pixelMap);
        if (palette) ApplyPaletteFile(image, at, *palette);
        if (autoWords) ApplyPaletteWords(image, at, *autoWords);
        if (parsed.speed) ApplyIntroSpeed(image, at, *parsed.speed);
        if (parsed.autoRewind) ApplyAutoRewind(image, at, *parsed.autoRewind);
        // Made before the ROM image is written, so a change a format cannot hold stops it all.
        if (parsed.patches.Any()) patches = PreparePatches(parsed.patches, original, image);
    });

    auto hex = [](int64_t value) { return IntToHexText(static_cast<int32_t>(value)); };
    std::ostream& out = streams.out;
    out << "Intro inserted into " << FileNameText(target) << " at " << hex(at) << " from "
        << FileNameText(payloadPath) << "; the game's reset vector "
        << IntToHexText(static_cast<int32_t>(gameVector)) << " is kept at " << hex(at + VectorCopyOffset)
        << ".\n";
    out << "Intro pointer: " << hex(at) << ", palette address: " << hex(at + PaletteOffset)
        << ", logo address: " << hex(at + LogoOffset) << ".\n";
    if (pixelMap) {
        out << "Picture " << FileNameText(parsed.pixelMap ? *parsed.pixelMap : *parsed.picture)
            << " put in at " << hex(at + PictureOffset) << ".\n";
    }
    if (palette) out << "Palette file " << FileNameText(*parsed.palette) << " imported!\n";
    if (autoWords) out << "Palette chosen for the picture: " << PaletteWordsText(*autoWords) << ".\n";
    out << picture.lineTexts;
    if (parsed.speed) out << "Speed: " << *parsed.speed << ".\n";
    if (parsed.autoRewind) out << "Auto-rewind: " << (*parsed.autoRewind ? "on" : "off") << ".\n";
    WritePatches(patches, out);
    PrintRomWarnings(warnings, streams.err);
    return ExitOk;
}

}  // namespace

Command InstallCommand() {
    return {"install", "put the intro into a ROM image, with a picture, palette and parameters", UsageText(),
            &RunInstall};
}

}  // namespace kestrane::cli
