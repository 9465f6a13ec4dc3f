#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/IntroLocation.h"
#include "cli/PictureArgs.h"
#include "ops/IntroOperations.h"
#include "palette/ColorWord.h"
#include "rom/RomInputs.h"
#include "util/Error.h"
#include "util/ErrorOfFile.h"
#include "util/FileIo.h"
#include "util/WritePlan.h"

namespace kestrane::cli {

namespace {

namespace fs = std::filesystem;

const char* const PaletteUsage =
    "Usage: kestrane-cli palette export ROM FILE [--intro-at OFFSET]\n"
    "       kestrane-cli palette import ROM FILE [--intro-at OFFSET]\n"
    "\n"
    "Copies the intro's palette area (the 16 colour words and the 32 bytes behind them) between a\n"
    "ROM image and a 64-byte palette file (.kstpal). Import takes a file of at most 64 bytes; a\n"
    "shorter one replaces only as many bytes as it holds.\n";

const char* const PaletteExamples =
    "Examples:\n"
    "  kestrane-cli palette export game.bin title.kstpal\n"
    "  kestrane-cli palette import other.bin title.kstpal\n";

struct PaletteArgs {
    std::string action;
    fs::path rom;
    fs::path file;
    std::optional<int64_t> introAt;
};

// The operands: export or import, the ROM image, the palette file.
void TakeOperands(const std::vector<std::string>& operands, PaletteArgs& parsed) {
    if (operands.empty()) throw UsageError("say export or import");
    parsed.action = operands[0];
    if (parsed.action != "export" && parsed.action != "import") {
        throw UsageError("unknown action \"" + parsed.action + "\" (export or import)");
    }
    if (operands.size() < 3) throw UsageError(parsed.action + " needs a ROM image and a palette file");
    if (operands.size() > 3) throw UsageError("too many arguments (" + operands[3] + ")");
    if (operands[1].empty() || operands[2].empty()) throw UsageError("a file name is empty");
    parsed.rom = PathArgument(operands[1]);
    parsed.file = PathArgument(operands[2]);
}

int RunPalette(const PaletteArgs& parsed, Streams& streams) {
    const bool exporting = parsed.action == "export";
    WritePlan plan;
    const WritePlan::Input romInput = plan.AddInput(parsed.rom, RomImageRole);
    std::optional<WritePlan::Input> fileInput;
    if (!exporting) fileInput = plan.AddInput(parsed.file, PaletteFileRole);
    // An exported palette file must be a file of its own; an import edits the ROM image in place.
    const WritePlan::Output output =
        exporting ? plan.AddOutput(parsed.file) : plan.AddOutput(parsed.rom, romInput);
    plan.Check();
    // The ROM image first: one without an intro is what is reported, whatever the file.
    const std::string romName = PathText(parsed.rom);
    const Bytes& read = plan.Read(romInput);
    int64_t at = 0;
    try {
        at = LocateIntro(read, parsed.introAt);
    } catch (const Error& error) {
        throw ErrorOfFile(error, ErrorAction::ReadIntro, romName);
    }
    PaletteLine shown{};
    if (exporting) {
        PaletteArea area;
        try {
            area = ReadPaletteArea(read, at);
            shown = PaletteOfIntro(read, at);
        } catch (const Error& error) {
            throw error.Within(ErrorAction::ReadIntro, romName);
        }
        plan.Set(output, Bytes(area.begin(), area.end()));
    } else {
        const Bytes& paletteFile = plan.Read(*fileInput);
        CheckPaletteFile(paletteFile, parsed.file);
        PaletteImport imported;
        try {
            imported = ImportPaletteFile(read, at, paletteFile);
        } catch (const Error& error) {
            throw ErrorOfFile(error, ErrorAction::Change, romName);
        }
        shown = imported.palette;
        plan.Set(output, std::move(imported.image));
    }
    plan.Commit();
    streams.out << "Palette file " << PathText(parsed.file) << (exporting ? " exported!\n" : " imported!\n");
    streams.out << "Palette:";
    for (const uint16_t word : shown) streams.out << ' ' << ColorWordToText(word);
    streams.out << "\n";
    return ExitOk;
}

CommandRunner DeclarePalette(CLI::App& command) {
    auto parsed = std::make_shared<PaletteArgs>();
    AddIntroAtOption(command, parsed->introAt);
    return [parsed](const std::vector<std::string>& operands, Streams& streams) {
        TakeOperands(operands, *parsed);
        return RunPalette(*parsed, streams);
    };
}

}  // namespace

Command PaletteCommand() {
    return {"palette", "export the intro's palette to a .kstpal file, or import one", PaletteUsage,
            PaletteExamples, &DeclarePalette};
}

}  // namespace kestrane::cli
