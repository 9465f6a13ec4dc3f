#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/AutoPaletteArgs.h"
#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/IntroOptions.h"
#include "cli/PatchOutput.h"
#include "cli/PictureArgs.h"
#include "cli/RomBatch.h"
#include "cli/RomCheckReport.h"
#include "ops/IntroOperations.h"
#include "rom/intro/IntroLayout.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/HexText.h"
#include "util/WritePlan.h"

namespace kestrane::cli {

namespace {

namespace fs = std::filesystem;

const char* const EditUsage =
    "Usage: kestrane-cli edit ROM [--output FILE]\n"
    "                         [--pixel-map FILE | --picture IMAGE [picture options]]\n"
    "                         [--palette FILE] [--speed N] [--auto-rewind | --no-auto-rewind]\n"
    "                         [--bps FILE] [--ips FILE]\n"
    "       kestrane-cli edit ROM ROM... [--output-dir FOLDER] [--json] [the same options]\n"
    "\n"
    "Changes the intro already installed in a ROM image (the one its reset vector points at):\n"
    "its picture, palette and parameters, in place, without appending a second intro. All of it\n"
    "is written at once: on any error the ROM image is unchanged.\n"
    "Given several ROM images, it prepares the picture once and changes each image on its own: one\n"
    "that is refused stays unchanged and the others are written. --bps and --ips then name folders.\n";

const char* const EditExamples =
    "Examples:\n"
    "  kestrane-cli edit game-intro.bin --picture title.png --speed 48\n"
    "  kestrane-cli edit game-intro.bin --picture title.png --auto-palette --lines 4\n"
    "  kestrane-cli edit game-intro.bin --palette night.kstpal --bps night.bps\n"
    "  kestrane-cli edit a.bin b.bin --picture title.png --output-dir out --bps patches\n";

struct EditArgs : IntroContentArgs, PlaybackArgs {
    fs::path rom;
    std::optional<fs::path> output;
    AutoPaletteArgs autoPalette;
    PatchRequest patches;
    RomBatchArgs batch;
};

void CheckArgs(const EditArgs& parsed, bool batch) {
    CheckIntroContent(parsed);
    CheckIntroAutoPalette(parsed, parsed.autoPalette);
    if (!parsed.pixelMap && !parsed.picture && !parsed.palette && !parsed.speed && !parsed.autoRewind) {
        throw UsageError("nothing to change: give a picture, a palette, --speed or an auto-rewind option");
    }
    if (!batch) CheckPatchTargets(parsed.patches, parsed.rom, parsed.output.value_or(parsed.rom));
}

int RunEdit(const EditArgs& parsed, Streams& streams) {
    const fs::path target = parsed.output.value_or(parsed.rom);
    // Every file is declared and checked before the first is read; each is read once.
    WritePlan plan;
    const WritePlan::Input romInput = plan.AddInput(parsed.rom, RomImageRole);
    const PictureInputs pictureInputs =
        AddPictureInputs(plan, parsed.pixelMap, parsed.picture, parsed.palette);
    const WritePlan::Output output = plan.AddOutput(target, romInput);
    const PatchOutputs patchOutputs = AddPatchOutputs(plan, parsed.patches);
    plan.Check();

    const PictureBytes given = ReadPictureInputs(plan, pictureInputs, parsed.pictureArgs, parsed.autoPalette);

    // The ROM image last: when it is edited in place, it is locked from here on.
    const Bytes& rom = plan.Read(romInput);
    IntroWriteResult done;
    try {
        done = EditIntro(
            rom, {.changes = IntroChangesOf(given, parsed), .patches = PatchChoiceOf(parsed.patches)});
    } catch (const Error& error) {
        throw NamingFile(error, ErrorAction::Change, PathText(parsed.rom));
    }
    const PreparedPatches patches = SetPatches(plan, patchOutputs, parsed.patches, std::move(done.patches));
    plan.Set(output, std::move(done.image));
    plan.Commit();
    ReportPatches(patches, streams.out);

    const int64_t at = done.introStart;
    auto hex = [](int64_t value) { return IntToHexText(static_cast<int32_t>(value)); };
    std::ostream& out = streams.out;
    out << "Intro at " << hex(at) << " in " << PathText(target) << " edited.\n";
    ReportIntroChanges(out, at, parsed, given, parsed);
    PrintRomWarnings(RomWarnings(done.warnings, parsed.rom), streams.err);
    return ExitOk;
}

// Several ROM images: the picture read and prepared once, then each image written through a
// plan of its own.
int RunEditBatch(const EditArgs& parsed, const std::vector<fs::path>& roms, Streams& streams) {
    const std::vector<KeptFile> reads = IntroContentFiles(parsed);
    const std::vector<RomBatchEntry> entries =
        PlanRomBatch(roms, parsed.output, parsed.batch, parsed.patches, reads);

    WritePlan shared;
    const PictureInputs pictureInputs =
        AddPictureInputs(shared, parsed.pixelMap, parsed.picture, parsed.palette);
    shared.Check();
    const PictureBytes given = ReadPictureInputs(shared, pictureInputs, parsed.pictureArgs, parsed.autoPalette);
    const IntroChanges changes = IntroChangesOf(given, parsed);

    return RunRomBatch(entries, parsed.batch, streams, [&](const RomBatchEntry& entry) {
        return WriteRomOfBatch(
            entry, reads,
            [&](const Bytes& rom, const PatchChoice& patches) {
                return EditIntro(rom, {.changes = changes, .patches = patches});
            },
            "intro at ", " edited into ");
    });
}

CommandRunner DeclareEdit(CLI::App& command) {
    auto parsed = std::make_shared<EditArgs>();
    AddPathOption(command, "-o,--output", "FILE",
                  "write the result to FILE; the ROM image itself is only read", parsed->output);
    AddIntroContentOptions(command, *parsed);
    AddAutoPaletteOptions(command, parsed->autoPalette);
    AddPlaybackOptions(command, *parsed);
    AddPatchOptions(command, parsed->patches);
    StartOptionGroup(command, "Several ROM images");
    AddRomBatchOptions(command, parsed->batch);
    return [parsed](const std::vector<std::string>& operands, Streams& streams) {
        const std::vector<fs::path> roms = RomOperands(operands);
        const bool batch = RunsAsBatch(roms.size(), parsed->batch);
        parsed->rom = roms.front();
        CheckArgs(*parsed, batch);
        return batch ? RunEditBatch(*parsed, roms, streams) : RunEdit(*parsed, streams);
    };
}

}  // namespace

Command EditCommand() {
    return {"edit", "change the picture, palette or parameters of the intro installed in a ROM image",
            EditUsage, EditExamples, &DeclareEdit};
}

}  // namespace kestrane::cli
