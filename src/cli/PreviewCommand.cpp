#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/AutoPaletteArgs.h"
#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/IntroLocation.h"
#include "cli/IntroOptions.h"
#include "cli/PictureArgs.h"
#include "imageio/PngEncoder.h"
#include "ops/IntroOperations.h"
#include "picture/BmpFile.h"
#include "rom/intro/IntroLayout.h"
#include "rom/intro/Preview.h"
#include "rom/RomInputs.h"
#include "util/Error.h"
#include "util/ErrorOfFile.h"
#include "util/FileIo.h"
#include "util/HexText.h"
#include "util/WritePlan.h"

namespace kestrane::cli {

namespace {

namespace fs = std::filesystem;

const char* const PreviewUsage =
    "Usage: kestrane-cli preview ROM --output FILE [--scale N] [--intro-at OFFSET]\n"
    "                            [--pixel-map FILE | --picture IMAGE [picture options]]\n"
    "                            [--palette FILE | --auto-palette [--lines N] [--dither MODE]\n"
    "                            [--closeness MEASURE] [--shadow] [--row-palettes]]\n"
    "\n"
    "Draws the intro screen as the console shows it once the picture has faded in: the tiles and\n"
    "the palette of the installed intro (every palette line the picture uses), through the\n"
    "console's colour levels. The picture is 320x224 (times the scale); FILE ending in .bmp gets a\n"
    "Windows bitmap, anything else PNG. A pixel map, picture or palette given, and the auto\n"
    "palette of a picture, are shown instead of the ROM image's own, as \"install\" and \"edit\"\n"
    "would put them in; the ROM image is only read.\n";

const char* const PreviewExamples =
    "Examples:\n"
    "  kestrane-cli preview game-intro.bin --output intro.png --scale 2\n"
    "  kestrane-cli preview game-intro.bin --output try.png --picture photo.jpg --auto-palette --lines 4\n";

struct PreviewArgs : IntroContentArgs {
    fs::path rom;
    std::optional<fs::path> output;
    int scale = 1;
    std::optional<int64_t> introAt;
    AutoPaletteArgs autoPalette;
};

void CheckArgs(const PreviewArgs& parsed) {
    if (!parsed.output) throw UsageError("no picture to write given: add --output FILE.png");
    CheckIntroContent(parsed);
    CheckIntroAutoPalette(parsed, parsed.autoPalette);
}

bool HasBmpExtension(const fs::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".bmp";
}

int RunPreview(const PreviewArgs& parsed, Streams& streams) {
    // Every file is declared and checked before the first is read: the preview can never
    // be written over one of them.
    WritePlan plan;
    const WritePlan::Input romInput = plan.AddInput(parsed.rom, RomImageRole);
    const PictureInputs pictureInputs =
        AddPictureInputs(plan, parsed.pixelMap, parsed.picture, parsed.palette);
    const WritePlan::Output output = plan.AddOutput(*parsed.output);
    plan.Check();
    const PictureBytes given = ReadPictureInputs(plan, pictureInputs, parsed.pictureArgs, parsed.autoPalette);

    const std::string romName = PathText(parsed.rom);
    const Bytes& rom = plan.Read(romInput);
    // What is about to be written shows as install and edit put it in; the ROM image stays as
    // it is.
    PreviewResult shown;
    try {
        shown = PreviewIntro(rom, {.changes = IntroChangesOf(given, PlaybackArgs{}),
                                   .introAt = parsed.introAt,
                                   .scale = parsed.scale});
    } catch (const Error& error) {
        throw ErrorOfFile(error, ErrorAction::Preview, romName);
    }
    const Bitmap& screen = shown.screen;
    const int64_t at = shown.introStart;
    plan.Set(output, HasBmpExtension(*parsed.output) ? WriteBmp(screen) : EncodePng(screen));
    plan.Commit();
    const int lineCount = shown.linesInUse;
    streams.out << "Preview of the intro at " << IntToHexText(static_cast<int32_t>(at)) << " in " << romName
                << " written to " << PathText(*parsed.output) << " (" << screen.Width() << "x"
                << screen.Height() << ", " << lineCount
                << (lineCount == 1 ? " palette line" : " palette lines") << ").\n";
    return ExitOk;
}

CommandRunner DeclarePreview(CLI::App& command) {
    auto parsed = std::make_shared<PreviewArgs>();
    AddPathOption(command, "-o,--output", "FILE", "the picture to write (.png or .bmp)", parsed->output);
    AddValueOption(command, "--scale", "N", "make every pixel N x N (1 to 8, default 1)",
                   [&scale = parsed->scale](const std::string& value) {
                       scale = ParseDecimal(value, "--scale");
                       if (scale < 1 || scale > 8)
                           throw UsageError("--scale must be 1 to 8, not \"" + value + "\"");
                   });
    AddIntroAtOption(command, parsed->introAt);
    AddIntroContentOptions(command, *parsed);
    AddAutoPaletteOptions(command, parsed->autoPalette);
    return [parsed](const std::vector<std::string>& operands, Streams& streams) {
        parsed->rom = OneFileOperand(operands, "ROM image");
        CheckArgs(*parsed);
        return RunPreview(*parsed, streams);
    };
}

}  // namespace

Command PreviewCommand() {
    return {"preview", "draw the installed intro's screen as the console shows it, to a PNG or BMP file",
            PreviewUsage, PreviewExamples, &DeclarePreview};
}

}  // namespace kestrane::cli
