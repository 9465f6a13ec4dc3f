#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/AutoPaletteArgs.h"
#include "cli/CliErrorText.h"
#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/PictureArgs.h"
#include "imageio/ImageDecoders.h"
#include "imageio/PngEncoder.h"
#include "ops/IntroPicture.h"
#include "picture/PixelMap.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/WritePlan.h"

namespace kestrane::cli {

namespace {

const char* const ConvertUsage =
    "Usage: kestrane-cli convert IMAGE --output MAP.bin [--working-copy FILE] [--save-bmp FILE]\n"
    "                            [--save-png FILE] [--transparent N] [--greyscale]\n"
    "                            [--depth 32|24|16|15|8]... [--invert]\n"
    "       kestrane-cli convert IMAGE --output MAP.bin --auto-palette PALETTE.kstpal [--greyscale]\n"
    "                            [--dither none|floyd-steinberg|bayer|pattern]\n"
    "                            [--dither-strength 0..100] [--closeness perceptual|rgb] [--lines 1..4]\n"
    "                            [--exact] [--shadow] [--row-palettes] [--save-png FILE]\n"
    "\n"
    "Reduces a 320x224 picture (BMP, PNG, GIF or JPEG) to 16 colours and writes its Genesis pixel map\n"
    "(35840 bytes of 8x8 tiles; 36352 with the palette lines 1 to 3 of --lines 2 to 4). With\n"
    "--auto-palette a picture that already fits the console is taken as drawn, with its own lines;\n"
    "--save-png writes the result as an indexed PNG (line L's entry N at index 16L+N) that comes back\n"
    "unchanged with --exact. --shadow and --row-palettes make a picture of more colours (four lines, its\n"
    "pixel map 36992 bytes, for an intro of version 2.0 or later) unless four fixed lines show it better;\n"
    "its --save-png is a true-colour PNG of the screen as the console shows it.\n";

struct ConvertArgs {
    std::filesystem::path image;
    std::optional<std::filesystem::path> output;
    std::optional<std::filesystem::path> workingCopy;
    std::optional<std::filesystem::path> savedBitmap;
    std::optional<std::filesystem::path> savedPng;
    PictureArgs picture;
    std::optional<std::filesystem::path> autoPaletteFile;
    AutoPaletteArgs autoPalette;
};

void CheckArgs(ConvertArgs& parsed) {
    if (!parsed.output) throw UsageError("no --output file given");
    parsed.autoPalette.enabled = parsed.autoPaletteFile.has_value();
    CheckAutoPaletteOptions(parsed.autoPalette, parsed.picture);
    if (parsed.autoPalette.MoreColours() && (parsed.workingCopy || parsed.savedBitmap)) {
        throw UsageError("--working-copy and --save-bmp hold one palette line; not with --shadow or --row-palettes");
    }
    if (parsed.autoPalette.lines > 1 && (parsed.workingCopy || parsed.savedBitmap)) {
        // Both are 4-bit bitmaps with one colour table: they cannot hold several lines.
        throw UsageError("--working-copy and --save-bmp hold one palette line; not with --lines 2 to 4");
    }
    if (parsed.autoPaletteFile &&
        parsed.autoPaletteFile->lexically_normal() == parsed.output->lexically_normal()) {
        throw UsageError("the pixel map and the palette file must be different files");
    }
}

int RunConvert(const ConvertArgs& parsed, Streams& streams) {
    try {
        // Every file is declared and checked before the picture is read: no output may be
        // the picture or another output, and a refused one stops the command before it
        // has changed anything. All outputs are then written together.
        WritePlan plan;
        const WritePlan::Input imageInput = plan.AddInput(parsed.image, PictureFileRole);
        const WritePlan::Output mapOutput = plan.AddOutput(*parsed.output);
        std::optional<WritePlan::Output> paletteOutput;
        std::optional<WritePlan::Output> workingCopyOutput;
        std::optional<WritePlan::Output> savedOutput;
        if (parsed.autoPaletteFile) paletteOutput = plan.AddOutput(*parsed.autoPaletteFile);
        if (parsed.workingCopy) workingCopyOutput = plan.AddOutput(*parsed.workingCopy);
        if (parsed.savedBitmap) savedOutput = plan.AddOutput(*parsed.savedBitmap);
        std::optional<WritePlan::Output> pngOutput;
        if (parsed.savedPng) pngOutput = plan.AddOutput(*parsed.savedPng);
        plan.Check();

        const Bitmap screen = FilePictureLoader().DecodeScreen(plan.Read(imageInput), PathText(parsed.image));
        IntroPicture prepared = PrepareNamedPicture(screen, PictureChoicesOf(parsed.autoPalette, parsed.picture),
                                                    PathText(parsed.image));
        const std::optional<PaletteLine>& words = prepared.palette;
        if (!prepared.usedLines.empty() && (workingCopyOutput || savedOutput)) {
            throw UsageError(
                "--working-copy and --save-bmp hold one palette line; this picture, taken as drawn, has " +
                std::to_string(prepared.usedLines.size() + 1) + " (--save-png holds them all)");
        }
        if (savedOutput) plan.Set(*savedOutput, EncodeSavedPicture(prepared.bitmap));
        if (workingCopyOutput) plan.Set(*workingCopyOutput, EncodeWorkingCopy(prepared.bitmap));
        // A picture of more colours has no indexed form: its PNG is the screen as shown.
        const bool trueColourPng = pngOutput && prepared.moreColours.has_value();
        if (pngOutput) {
            plan.Set(*pngOutput, EncodePng(trueColourPng ? prepared.shown : words ? prepared.lines : prepared.bitmap));
        }
        if (words) {
            const auto paletteFile = PaletteFileOf(*words);
            plan.Set(*paletteOutput, Bytes(paletteFile.begin(), paletteFile.end()));
        }
        plan.Set(mapOutput, std::move(prepared.pixelMap));
        plan.Commit();
        if (prepared.asDrawn) {
            const size_t lines = prepared.usedLines.size() + 1;
            streams.out << "Picture taken as drawn: " << lines
                        << (lines == 1 ? " palette line" : " palette lines") << ", no reduction\n";
        }
        if (words) {
            streams.out << "Palette file " << PathText(*parsed.autoPaletteFile)
                        << " saved: " << PaletteWordsText(*words) << "\n";
        }
        streams.out << PaletteLinesText(prepared.usedLines);
        if (parsed.autoPalette.MoreColours()) streams.out << MoreColoursText(prepared.moreColours) << "\n";
        if (trueColourPng) {
            streams.out << "PNG " << PathText(*parsed.savedPng)
                        << " is a true-colour picture of the screen as shown: a picture of more colours has no "
                           "indexed form, so it does not come back with --exact\n";
        }
        streams.out << "Pixel Map " << PathText(*parsed.output) << " saved!\n";
        return ExitOk;
    } catch (const Error& e) {
        // A name another run took or moved meanwhile starts the command again, as every
        // command does, with what it said unsaid.
        if (e.reason() == UtilReason::NameMoved) throw;
        if (e.kind() == ErrorKind::Usage) {
            streams.err << "kestrane-cli convert: " << OneLine(CliErrorText(e)) << "\n"
                        << "Try 'kestrane-cli convert --help'.\n";
            return ExitUsage;
        }
        streams.err << "kestrane-cli: " << OneLine(CliErrorText(e)) << "\n";
        return ExitError;
    } catch (const std::exception& e) {
        streams.err << "kestrane-cli: " << OneLine(e.what()) << "\n";
        return ExitError;
    }
}

CommandRunner DeclareConvert(CLI::App& command) {
    auto parsed = std::make_shared<ConvertArgs>();
    AddPathOption(command, "-o,--output", "MAP.bin", "the pixel map to write", parsed->output);
    AddPathOption(command, "--working-copy", "FILE",
                  "also write the 16-colour working copy (the picture upside down, 4-bit BMP)",
                  parsed->workingCopy);
    AddPathOption(command, "--save-bmp", "FILE", "also write the 16-colour picture as a 4-bit BMP",
                  parsed->savedBitmap);
    AddPathOption(
        command, "--save-png", "FILE",
        "also write the picture as an indexed PNG: with --auto-palette its lines in order (line L's "
        "entry N at index 16L+N, as the console shows them), which a paint program keeps; with --shadow "
        "or --row-palettes a true-colour PNG of the screen as shown",
        parsed->savedPng);
    StartOptionGroup(command, "Picture options");
    AddPictureOptions(command, parsed->picture);
    StartOptionGroup(command, "Auto palette");
    AddPathOption(
        command, "--auto-palette", "PALETTE.kstpal",
        "choose the 16 console colours that show this picture best instead of the fixed table, and "
        "write them as a palette file; the pixel map's values are then the palette entries themselves",
        parsed->autoPaletteFile);
    AddDitherOptions(command, parsed->autoPalette);
    return [parsed](const std::vector<std::string>& operands, Streams& streams) {
        parsed->image = OneFileOperand(operands, "image");
        CheckArgs(*parsed);
        return RunConvert(*parsed, streams);
    };
}

}  // namespace

Command ConvertCommand() {
    return {"convert", "turn a 320x224 picture into a Genesis pixel map", ConvertUsage, "", &DeclareConvert};
}

}  // namespace kestrane::cli
