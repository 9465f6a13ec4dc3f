#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "cli/IntroLocation.h"
#include "cli/PictureArgs.h"
#include "imageio/PngEncoder.h"
#include "picture/BmpFile.h"
#include "rom/IntroBlock.h"
#include "rom/Preview.h"
#include "rom/RomOperations.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/HexText.h"

namespace kestrane::cli {

namespace {

namespace fs = std::filesystem;

const char* const PreviewUsage =
    "Usage: kestrane-cli preview ROM --output FILE [--scale N] [--intro-at OFFSET]\n"
    "                            [--pixel-map FILE | --picture IMAGE [picture options]]\n"
    "                            [--palette FILE]\n"
    "\n"
    "Draws the intro screen as the console shows it once the picture has faded in: the tiles and\n"
    "the palette of the installed intro (every palette line the picture uses), through the\n"
    "console's colour levels. The picture is 320x224 (times the scale); FILE ending in .bmp gets a\n"
    "Windows bitmap, anything else PNG.\n"
    "\n"
    "  --output FILE      the picture to write (.png or .bmp)\n"
    "  --scale N          make every pixel N x N (1 to 8, default 1)\n"
    "  --intro-at OFFSET  the intro block is there (hex with 0x, or decimal), not where the\n"
    "                     reset vector points\n"
    "  --pixel-map FILE   show this pixel map instead of the one in the ROM image\n"
    "  --picture IMAGE    show this 320x224 picture as \"install\" and \"edit\" would put it in, with\n"
    "                     their picture options\n"
    "  --palette FILE     show this palette file instead of the ROM image's palette\n"
    "\n"
    "Example:\n"
    "  kestrane-cli preview game-intro.bin --output intro.png --scale 2\n";

struct PreviewArgs {
    fs::path rom;
    std::optional<fs::path> output;
    int scale = 1;
    std::optional<int64_t> introAt;
    std::optional<fs::path> pixelMap;
    std::optional<fs::path> picture;
    PictureArgs pictureArgs;
    bool pictureOptionGiven = false;
    std::optional<fs::path> palette;
};

PreviewArgs ParseArgs(const std::vector<std::string>& args) {
    PreviewArgs parsed;
    bool haveRom = false;
    ArgReader reader(args);
    std::string value;
    while (!reader.AtEnd()) {
        if (reader.Option("--output", value) || reader.Option("-o", value)) {
            if (value.empty()) throw UsageError("--output needs a file name");
            parsed.output = PathArgument(value);
        } else if (reader.Option("--scale", value)) {
            parsed.scale = ParseDecimal(value, "--scale");
            if (parsed.scale < 1 || parsed.scale > 8) {
                throw UsageError("--scale must be 1 to 8, not \"" + value + "\"");
            }
        } else if (reader.Option("--intro-at", value)) {
            parsed.introAt = ParseOffset(value, "--intro-at");
        } else if (reader.Option("--pixel-map", value)) {
            parsed.pixelMap = PathArgument(value);
        } else if (reader.Option("--picture", value)) {
            parsed.picture = PathArgument(value);
        } else if (reader.Option("--palette", value)) {
            parsed.palette = PathArgument(value);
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
    if (!parsed.output) throw UsageError("no picture to write given: add --output FILE.png");
    if (parsed.pixelMap && parsed.picture) throw UsageError("give either --pixel-map or --picture, not both");
    if (parsed.pictureOptionGiven && !parsed.picture) {
        throw UsageError("picture options need a --picture IMAGE to apply to");
    }
    return parsed;
}

bool HasBmpExtension(const fs::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".bmp";
}

int RunPreview(const std::vector<std::string>& args, Streams& streams) {
    const PreviewArgs parsed = ParseArgs(args);
    std::optional<Bytes> pixelMap;
    if (parsed.pixelMap) pixelMap = ReadPixelMapFile(*parsed.pixelMap);
    if (parsed.picture) pixelMap = LoadPixelMap(*parsed.picture, parsed.pictureArgs);
    std::optional<Bytes> palette;
    if (parsed.palette) palette = ReadPaletteFile(*parsed.palette);

    Bytes image = ReadWholeFile(parsed.rom);
    const std::string romName = FileNameText(parsed.rom);
    const int64_t at = LocateIntro(image, romName, parsed.introAt);
    // What is about to be written shows on a copy; the ROM image stays as it is.
    try {
        if (pixelMap) ApplyPicture(image, at, *pixelMap);
        if (palette) ApplyPaletteFile(image, at, *palette);
    } catch (const Error& error) {
        throw Error(error.kind(), "Cannot preview \"" + romName + "\": " + error.what() + ".");
    }
    const Bitmap screen = ScaleBitmap(RenderInstalledIntro(image, at), parsed.scale);
    const Bytes encoded = HasBmpExtension(*parsed.output) ? WriteBmp(screen) : EncodePng(screen);
    WriteFileAtomically(*parsed.output, encoded);
    const std::optional<PaletteLines> lines = ReadPictureLines(image, at);
    const int lineCount = lines ? LinesInUse(*lines) : 1;
    streams.out << "Preview of the intro at " << IntToHexText(static_cast<int32_t>(at)) << " in " << romName
                << " written to " << FileNameText(*parsed.output) << " (" << screen.Width() << "x"
                << screen.Height() << ", " << lineCount
                << (lineCount == 1 ? " palette line" : " palette lines") << ").\n";
    return ExitOk;
}

}  // namespace

Command PreviewCommand() {
    return {"preview", "draw the installed intro's screen as the console shows it, to a PNG or BMP file",
            PreviewUsage, &RunPreview};
}

}  // namespace kestrane::cli
