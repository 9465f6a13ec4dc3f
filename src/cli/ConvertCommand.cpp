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
#include "picture/PixelMap.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/WritePlan.h"

namespace kestrane::cli {

namespace {

const char* const ConvertUsage =
    "Usage: kestrane-cli convert IMAGE --output MAP.bin [--working-copy FILE] [--save-bmp FILE]\n"
    "                            [--transparent N] [--greyscale] [--depth 32|24|16|15|8]... [--invert]\n"
    "       kestrane-cli convert IMAGE --output MAP.bin --auto-palette PALETTE.kstpal [--greyscale]\n"
    "                            [--dither none|floyd-steinberg|bayer|pattern]\n"
    "                            [--dither-strength 0..100]\n"
    "                            [--lines 1..4]\n"
    "\n"
    "Reduces a 320x224 picture (BMP, PNG, GIF or JPEG) to 16 colours and writes its Genesis pixel map\n"
    "(35840 bytes of 8x8 tiles; 36352 with the palette lines 1 to 3 of --lines 2 to 4).\n";

struct ConvertArgs {
    std::filesystem::path image;
    std::optional<std::filesystem::path> output;
    std::optional<std::filesystem::path> workingCopy;
    std::optional<std::filesystem::path> savedBitmap;
    PictureArgs picture;
    std::optional<std::filesystem::path> autoPaletteFile;
    AutoPaletteArgs autoPalette;
};

void CheckArgs(ConvertArgs& parsed) {
    if (!parsed.output) throw UsageError("no --output file given");
    parsed.autoPalette.enabled = parsed.autoPaletteFile.has_value();
    CheckAutoPaletteOptions(parsed.autoPalette, parsed.picture);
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
        plan.Check();

        const std::string name = PathText(parsed.image);
        Bitmap picture;
        std::vector<uint8_t> map;
        std::optional<PaletteLine> words;
        std::string lineTexts;
        if (parsed.autoPaletteFile) {
            const AutoPalettePicture prepared =
                AutoPaletteOfLoaded(plan.Read(imageInput), name, parsed.autoPalette, parsed.picture);
            picture = prepared.bitmap;
            map = AutoPalettePixelMap(prepared);
            words = prepared.words;
            lineTexts = PaletteLinesText(prepared);
        } else {
            picture = PrepareLoadedPicture(plan.Read(imageInput), name, parsed.picture).bitmap;
            map = PictureToPixelMap(picture, parsed.picture.invert);
        }
        if (savedOutput) plan.Set(*savedOutput, EncodeSavedPicture(picture));
        if (workingCopyOutput) plan.Set(*workingCopyOutput, EncodeWorkingCopy(picture));
        if (words) {
            const auto paletteFile = PaletteFileOf(*words);
            plan.Set(*paletteOutput, Bytes(paletteFile.begin(), paletteFile.end()));
        }
        plan.Set(mapOutput, std::move(map));
        plan.Commit();
        if (words) {
            streams.out << "Palette file " << PathText(*parsed.autoPaletteFile)
                        << " saved: " << PaletteWordsText(*words) << "\n";
        }
        streams.out << lineTexts;
        streams.out << "Pixel Map " << PathText(*parsed.output) << " saved!\n";
        return ExitOk;
    } catch (const Error& e) {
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
