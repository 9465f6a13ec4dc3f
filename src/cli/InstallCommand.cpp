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
#include "util/AppPaths.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/HexText.h"
#include "util/WritePlan.h"

namespace kestrane::cli {

namespace {

namespace fs = std::filesystem;

const char* const InstallUsage =
    "Usage: kestrane-cli install ROM [--output FILE] [--payload FILE]\n"
    "                            [--pixel-map FILE | --picture IMAGE [picture options]]\n"
    "                            [--palette FILE] [--speed N] [--auto-rewind | --no-auto-rewind] [--force]\n"
    "                            [--bps FILE] [--ips FILE]\n"
    "       kestrane-cli install ROM ROM... [--output-dir FOLDER] [--json] [the same options]\n"
    "\n"
    "Appends the intro to a Genesis / Mega Drive ROM image, keeps the game's reset vector in it and\n"
    "points the reset vector at the intro; then puts in the picture, the palette and the intro\n"
    "parameters that are given. All of it is written at once: on any error the ROM image is unchanged.\n"
    "Given several ROM images, it prepares the picture once and changes each image on its own: one\n"
    "that is refused stays unchanged and the others are written. --bps and --ips then name folders.\n";

const char* const InstallExamples =
    "Examples:\n"
    "  kestrane-cli install game.bin --output game-intro.bin\n"
    "  kestrane-cli install game.bin --picture title.png --palette title.kstpal --speed 32 --auto-rewind\n"
    "  kestrane-cli install game.bin --picture title.png --auto-palette --lines 4\n"
    "  kestrane-cli install a.bin b.bin c.bin --picture title.png --auto-palette --lines 4 --output-dir out\n";

struct InstallArgs : IntroContentArgs, PlaybackArgs {
    fs::path rom;
    std::optional<fs::path> output;
    std::optional<fs::path> payload;
    AutoPaletteArgs autoPalette;
    bool force = false;
    PatchRequest patches;
    RomBatchArgs batch;
};

void CheckArgs(const InstallArgs& parsed, bool batch) {
    CheckIntroContent(parsed);
    CheckIntroAutoPalette(parsed, parsed.autoPalette);
    if (!batch) CheckPatchTargets(parsed.patches, parsed.rom, parsed.output.value_or(parsed.rom));
}

fs::path PayloadPath(const InstallArgs& parsed) {
    if (parsed.payload) return *parsed.payload;
    if (auto found = FindPayload()) return *found;
    throw Error(ErrorKind::Io, ErrorReason::PayloadNotFound);
}

int RunInstall(const InstallArgs& parsed, Streams& streams) {
    const fs::path target = parsed.output.value_or(parsed.rom);
    const fs::path payloadPath = PayloadPath(parsed);
    // Every file is declared and checked before the first is read; each is read once.
    WritePlan plan;
    const WritePlan::Input romInput = plan.AddInput(parsed.rom, RomImageRole);
    const WritePlan::Input payloadInput = plan.AddInput(payloadPath, PayloadRole);
    const PictureInputs pictureInputs =
        AddPictureInputs(plan, parsed.pixelMap, parsed.picture, parsed.palette);
    const WritePlan::Output output = plan.AddOutput(target, romInput);
    const PatchOutputs patchOutputs = AddPatchOutputs(plan, parsed.patches);
    plan.Check();

    const Bytes& payload = plan.Read(payloadInput);
    CheckPayloadSize(payload, payloadPath);
    const PictureBytes given = ReadPictureInputs(plan, pictureInputs, parsed.pictureArgs, parsed.autoPalette);

    // The ROM image last: when it is edited in place, it is locked from here on.
    const Bytes& rom = plan.Read(romInput);
    InstallResult done;
    try {
        done = InstallIntro(rom, payload,
                            {.changes = IntroChangesOf(given, parsed),
                             .patches = PatchChoiceOf(parsed.patches),
                             .force = parsed.force});
    } catch (const Error& error) {
        throw NamingFile(error, ErrorAction::Change, PathText(parsed.rom));
    }
    const PreparedPatches patches = SetPatches(plan, patchOutputs, parsed.patches, std::move(done.patches));
    plan.Set(output, std::move(done.image));
    plan.Commit();

    const int64_t at = done.introStart;
    auto hex = [](int64_t value) { return IntToHexText(static_cast<int32_t>(value)); };
    std::ostream& out = streams.out;
    out << "Intro inserted into " << PathText(target) << " at " << hex(at) << " from "
        << PathText(payloadPath) << "; the game's reset vector "
        << IntToHexText(static_cast<int32_t>(done.gameResetVector)) << " is kept at "
        << hex(at + VectorCopyOffset) << ".\n";
    out << "Intro pointer: " << hex(at) << ", palette address: " << hex(at + PaletteOffset)
        << ", logo address: " << hex(at + LogoOffset) << ".\n";
    ReportIntroChanges(out, at, parsed, given, parsed);
    ReportPatches(patches, out);
    PrintRomWarnings(RomWarnings(done.warnings, parsed.rom), streams.err);
    return ExitOk;
}

// Several ROM images: the payload and the picture read and prepared once, then each image
// written through a plan of its own.
int RunInstallBatch(const InstallArgs& parsed, const std::vector<fs::path>& roms, Streams& streams) {
    const fs::path payloadPath = PayloadPath(parsed);
    std::vector<KeptFile> reads = IntroContentFiles(parsed);
    reads.push_back({payloadPath, FileRole::Payload});
    const std::vector<RomBatchEntry> entries =
        PlanRomBatch(roms, parsed.output, parsed.batch, parsed.patches, reads);

    WritePlan shared;
    const WritePlan::Input payloadInput = shared.AddInput(payloadPath, PayloadRole);
    const PictureInputs pictureInputs =
        AddPictureInputs(shared, parsed.pixelMap, parsed.picture, parsed.palette);
    shared.Check();
    const Bytes& payload = shared.Read(payloadInput);
    CheckPayloadSize(payload, payloadPath);
    const PictureBytes given = ReadPictureInputs(shared, pictureInputs, parsed.pictureArgs, parsed.autoPalette);
    const IntroChanges changes = IntroChangesOf(given, parsed);

    return RunRomBatch(entries, parsed.batch, streams, [&](const RomBatchEntry& entry) {
        return WriteRomOfBatch(
            entry, reads,
            [&](const Bytes& rom, const PatchChoice& patches) -> IntroWriteResult {
                return InstallIntro(rom, payload, {.changes = changes, .patches = patches, .force = parsed.force});
            },
            "intro inserted at ", " into ");
    });
}

CommandRunner DeclareInstall(CLI::App& command) {
    auto parsed = std::make_shared<InstallArgs>();
    AddPathOption(command, "-o,--output", "FILE",
                  "write the result to FILE; the ROM image itself is only read", parsed->output);
    AddPathOption(command, "--payload", "FILE",
                  "the intro payload to append (default: int.dll beside kestrane-cli, then in the installed "
                  "data folder)",
                  parsed->payload);
    AddFlag(command, "--force", "install even when the ROM image already carries the intro", parsed->force);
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
        return batch ? RunInstallBatch(*parsed, roms, streams) : RunInstall(*parsed, streams);
    };
}

}  // namespace

Command InstallCommand() {
    return {"install", "put the intro into a ROM image, with a picture, palette and parameters", InstallUsage,
            InstallExamples, &DeclareInstall};
}

}  // namespace kestrane::cli
