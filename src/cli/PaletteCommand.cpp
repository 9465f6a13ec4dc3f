#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "cli/IntroLocation.h"
#include "palette/ColorWord.h"
#include "rom/RomOperations.h"
#include "util/FileIo.h"

namespace kestrane::cli {

namespace {

namespace fs = std::filesystem;

const char* const PaletteUsage =
    "Usage: kestrane-cli palette export ROM FILE [--intro-at OFFSET]\n"
    "       kestrane-cli palette import ROM FILE [--intro-at OFFSET]\n"
    "\n"
    "Copies the intro's palette area (the 16 colour words and the 32 bytes behind them) between a\n"
    "ROM image and a 64-byte palette file (.kstpal). Import takes a file of at most 64 bytes; a\n"
    "shorter one replaces only as many bytes as it holds.\n"
    "\n"
    "  --intro-at OFFSET  where the intro block starts (hex with 0x, or decimal); by default the\n"
    "                     intro the reset vector points at\n"
    "\n"
    "Examples:\n"
    "  kestrane-cli palette export game.bin title.kstpal\n"
    "  kestrane-cli palette import other.bin title.kstpal\n";

struct PaletteArgs {
    std::string action;
    fs::path rom;
    fs::path file;
    std::optional<int64_t> introAt;
};

PaletteArgs ParseArgs(const std::vector<std::string>& args) {
    PaletteArgs parsed;
    std::vector<std::string> positionals;
    ArgReader reader(args);
    std::string value;
    while (!reader.AtEnd()) {
        if (reader.Option("--intro-at", value)) {
            parsed.introAt = ParseOffset(value, "--intro-at");
        } else if (reader.AtUnknownOption()) {
            throw UsageError("unknown option " + args[reader.Index()]);
        } else if (auto positional = reader.Positional()) {
            positionals.push_back(*positional);
        }
    }
    if (positionals.empty()) throw UsageError("say export or import");
    parsed.action = positionals[0];
    if (parsed.action != "export" && parsed.action != "import") {
        throw UsageError("unknown action \"" + parsed.action + "\" (export or import)");
    }
    if (positionals.size() < 3) throw UsageError(parsed.action + " needs a ROM image and a palette file");
    if (positionals.size() > 3) throw UsageError("too many arguments (" + positionals[3] + ")");
    if (positionals[1].empty() || positionals[2].empty()) throw UsageError("a file name is empty");
    parsed.rom = PathArgument(positionals[1]);
    parsed.file = PathArgument(positionals[2]);
    return parsed;
}

int RunPalette(const std::vector<std::string>& args, Streams& streams) {
    const PaletteArgs parsed = ParseArgs(args);
    const Bytes image = ReadWholeFile(parsed.rom);
    const int64_t at = LocateIntro(image, FileNameText(parsed.rom), parsed.introAt);
    if (parsed.action == "export") {
        ExportPalette(parsed.rom, at, parsed.file);
        streams.out << "Palette file " << FileNameText(parsed.file) << " exported!\n";
    } else {
        ImportPalette(parsed.rom, at, parsed.file);
        streams.out << "Palette file " << FileNameText(parsed.file) << " imported!\n";
    }
    const auto texts = CellTextsOf(ReadPalette(parsed.rom, at));
    streams.out << "Palette:";
    for (const std::string& text : texts) streams.out << ' ' << text;
    streams.out << "\n";
    return ExitOk;
}

}  // namespace

Command PaletteCommand() {
    return {"palette", "export the intro's palette to a .kstpal file, or import one", PaletteUsage,
            &RunPalette};
}

}  // namespace kestrane::cli
