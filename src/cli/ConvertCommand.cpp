#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "cli/AutoPaletteArgs.h"
#include "cli/Command.h"
#include "cli/PictureArgs.h"
#include "picture/PixelMap.h"
#include "util/Error.h"
#include "util/FileIo.h"

namespace kestrane::cli {

namespace {

const char* const ConvertUsage =
    "Usage: kestrane-cli convert IMAGE --output MAP.bin [--working-copy FILE] [--save-bmp FILE]\n"
    "                            [--transparent N] [--greyscale] [--depth 32|24|16|15|8]... [--invert]\n"
    "       kestrane-cli convert IMAGE --output MAP.bin --auto-palette PALETTE.kstpal [--greyscale]\n"
    "                            [--dither none|floyd-steinberg|bayer] [--dither-strength 0..100]\n"
    "                            [--lines 1..4]\n"
    "\n"
    "Reduces a 320x224 picture (BMP, PNG, GIF or JPEG) to 16 colours and writes its Genesis pixel map\n"
    "(35840 bytes of 8x8 tiles; 36352 with the palette lines 1 to 3 of --lines 2 to 4).\n"
    "\n"
    "  --output MAP.bin     the pixel map to write\n"
    "  --working-copy FILE  also write the 16-colour working copy (the picture upside down, 4-bit BMP)\n"
    "  --save-bmp FILE      also write the 16-colour picture as a 4-bit BMP\n"
    "  --auto-palette PALETTE.kstpal\n"
    "                       choose the 16 console colours that show this picture best instead of the\n"
    "                       fixed table, and write them as a palette file; the pixel map's values are\n"
    "                       then the palette entries themselves\n";

struct ConvertArgs {
    std::filesystem::path image;
    std::filesystem::path output;
    std::optional<std::filesystem::path> workingCopy;
    std::optional<std::filesystem::path> savedBitmap;
    PictureArgs picture;
    std::optional<std::filesystem::path> autoPaletteFile;
    AutoPaletteArgs autoPalette;
    bool help = false;
};

class UsageProblem : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::filesystem::path PathArgument(const std::vector<std::string>& args, size_t i) {
    if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageProblem(args[i] + " needs a file name");
    return std::filesystem::path(std::u8string(args[i + 1].begin(), args[i + 1].end()));
}

ConvertArgs ParseArgs(const std::vector<std::string>& args) {
    ConvertArgs parsed;
    bool haveImage = false;
    bool haveOutput = false;
    for (size_t i = 0; i < args.size();) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            return parsed;
        }
        if (size_t taken = ConsumePictureOption(args, i, parsed.picture)) {
            i += taken;
        } else if (size_t ditherTaken = ConsumeDitherOption(args, i, parsed.autoPalette)) {
            i += ditherTaken;
        } else if (arg == "--auto-palette") {
            parsed.autoPaletteFile = PathArgument(args, i);
            parsed.autoPalette.enabled = true;
            i += 2;
        } else if (arg == "--output" || arg == "-o") {
            parsed.output = PathArgument(args, i);
            haveOutput = true;
            i += 2;
        } else if (arg == "--working-copy") {
            parsed.workingCopy = PathArgument(args, i);
            i += 2;
        } else if (arg == "--save-bmp") {
            parsed.savedBitmap = PathArgument(args, i);
            i += 2;
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageProblem("unknown option " + arg);
        } else if (!haveImage) {
            parsed.image = std::filesystem::path(std::u8string(arg.begin(), arg.end()));
            haveImage = true;
            ++i;
        } else {
            throw UsageProblem("more than one image given (" + arg + ")");
        }
    }
    if (!haveImage) throw UsageProblem("no image given");
    if (!haveOutput) throw UsageProblem("no --output file given");
    CheckAutoPaletteOptions(parsed.autoPalette, parsed.picture);
    if (parsed.autoPalette.lines > 1 && (parsed.workingCopy || parsed.savedBitmap)) {
        // Both are 4-bit bitmaps with one colour table: they cannot hold several lines.
        throw UsageProblem("--working-copy and --save-bmp hold one palette line; not with --lines 2 to 4");
    }
    if (parsed.autoPaletteFile &&
        parsed.autoPaletteFile->lexically_normal() == parsed.output.lexically_normal()) {
        throw UsageProblem("the pixel map and the palette file must be different files");
    }
    return parsed;
}

void RequireReplaceable(const std::filesystem::path& path) {
    if (std::filesystem::exists(path)) RequireWritableFile(path);
}

int RunConvert(const std::vector<std::string>& args, Streams& streams) {
    ConvertArgs parsed;
    try {
        parsed = ParseArgs(args);
    } catch (const std::runtime_error& e) {  // UsageProblem and PictureUsageError
        streams.err << "kestrane-cli convert: " << e.what() << "\n"
                    << "Try 'kestrane-cli convert --help'.\n";
        return ExitUsage;
    }
    if (parsed.help) {
        streams.out << ConvertUsage << PictureOptionsHelp << DitherOptionsHelp;
        return ExitOk;
    }
    try {
        Bitmap picture;
        std::vector<uint8_t> map;
        std::optional<ConsolePalette> words;
        std::string lineTexts;
        if (parsed.autoPaletteFile) {
            const AutoPalettePicture prepared =
                LoadAutoPalettePicture(parsed.image, parsed.autoPalette, parsed.picture);
            picture = prepared.bitmap;
            map = AutoPalettePixelMap(prepared);
            words = prepared.words;
            lineTexts = PaletteLinesText(prepared);
        } else {
            picture = LoadPreparedPicture(parsed.image, parsed.picture).bitmap;
            map = PictureToPixelMap(picture, parsed.picture.invert);
        }
        // Every output is checked before the first is written, so a refused one stops the
        // command before it has changed anything.
        RequireReplaceable(parsed.output);
        if (parsed.autoPaletteFile) RequireReplaceable(*parsed.autoPaletteFile);
        if (parsed.workingCopy) RequireReplaceable(*parsed.workingCopy);
        if (parsed.savedBitmap) RequireReplaceable(*parsed.savedBitmap);
        if (parsed.savedBitmap) WriteFileAtomically(*parsed.savedBitmap, EncodeSavedPicture(picture));
        if (parsed.workingCopy) WriteWorkingCopy(picture, *parsed.workingCopy);
        if (words) WriteFileAtomically(*parsed.autoPaletteFile, PaletteFileOf(*words));
        WriteFileAtomically(parsed.output, map);
        if (words) {
            streams.out << "Palette file " << FileNameText(*parsed.autoPaletteFile)
                        << " saved: " << PaletteWordsText(*words) << "\n";
        }
        streams.out << lineTexts;
        streams.out << "Pixel Map " << FileNameText(parsed.output) << " saved!\n";
        return ExitOk;
    } catch (const Error& e) {
        streams.err << "kestrane-cli: " << e.what() << "\n";
        return ExitError;
    } catch (const std::exception& e) {
        streams.err << "kestrane-cli: " << e.what() << "\n";
        return ExitError;
    }
}

}  // namespace

Command ConvertCommand() {
    return {"convert", "turn a 320x224 picture into a Genesis pixel map",
            std::string(ConvertUsage) + PictureOptionsHelp + DitherOptionsHelp, &RunConvert};
}

}  // namespace kestrane::cli
