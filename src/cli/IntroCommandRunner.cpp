#include "cli/IntroCommandRunner.h"

#include <utility>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/PictureArgs.h"
#include "cli/RomCheckReport.h"
#include "rom/RomInputs.h"
#include "util/Error.h"
#include "util/ErrorOfFile.h"
#include "util/FileIo.h"

namespace kestrane::cli {

namespace {

namespace fs = std::filesystem;

void CheckArgs(const IntroCommandSteps& steps, bool batch) {
    const IntroCommandArgs& parsed = steps.args;
    CheckIntroContent(parsed);
    CheckIntroAutoPalette(parsed, parsed.autoPalette);
    steps.CheckOwnArgs();
    if (!batch) CheckPatchTargets(parsed.patches, parsed.rom, parsed.output.value_or(parsed.rom));
}

// The own input as read and checked through plan, or nothing without one.
std::span<const uint8_t> ReadOwnInput(WritePlan& plan, const IntroCommandSteps& steps,
                                      const std::optional<OwnInput>& own,
                                      const std::optional<WritePlan::Input>& input) {
    if (!own || !input) return {};
    const Bytes& bytes = plan.Read(*input);
    steps.CheckOwnInput(bytes, own->path);
    return bytes;
}

int RunOne(IntroCommandSteps& steps, Streams& streams) {
    const IntroCommandArgs& parsed = steps.args;
    const fs::path target = parsed.output.value_or(parsed.rom);
    const std::optional<OwnInput> own = steps.FindOwnInput();
    // Every file is declared and checked before the first is read; each is read once.
    WritePlan plan;
    const WritePlan::Input romInput = plan.AddInput(parsed.rom, RomImageRole);
    std::optional<WritePlan::Input> ownInput;
    if (own) ownInput = plan.AddInput(own->path, own->role);
    const PictureInputs pictureInputs = AddPictureInputs(plan, parsed.pixelMap, parsed.picture, parsed.palette);
    const WritePlan::Output output = plan.AddOutput(target, romInput);
    const PatchOutputs patchOutputs = AddPatchOutputs(plan, parsed.patches);
    plan.Check();

    const std::span<const uint8_t> ownBytes = ReadOwnInput(plan, steps, own, ownInput);
    const PictureBytes given = ReadPictureInputs(plan, pictureInputs, parsed.pictureArgs, parsed.autoPalette);

    // The ROM image last: when it is edited in place, it is locked from here on.
    Bytes rom = plan.Take(romInput, steps.RoomFor(ownBytes));
    IntroWriteResult done;
    try {
        done = steps.Change(std::move(rom), ownBytes, IntroChangesOf(given, parsed), PatchChoiceOf(parsed.patches));
    } catch (const Error& error) {
        throw ErrorOfFile(error, ErrorAction::Change, PathText(parsed.rom));
    }
    const PreparedPatches patches = SetPatches(plan, patchOutputs, parsed.patches, std::move(done.patches));
    plan.Set(output, std::move(done.image));
    plan.Commit();

    steps.ReportDone(streams.out, done, target, own ? own->path : fs::path());
    ReportIntroChanges(streams.out, done.introStart, parsed, given, parsed);
    ReportPatches(patches, streams.out);
    PrintRomWarnings(RomWarnings(done.warnings, parsed.rom), streams.err);
    return ExitOk;
}

// Several ROM images: the own input and the picture read and prepared once, then each image
// written through a plan of its own.
int RunBatch(IntroCommandSteps& steps, const std::vector<fs::path>& roms, Streams& streams) {
    const IntroCommandArgs& parsed = steps.args;
    const std::optional<OwnInput> own = steps.FindOwnInput();
    std::vector<KeptFile> reads = IntroContentFiles(parsed);
    if (own) reads.push_back({own->path, own->role.role});
    const std::vector<RomBatchEntry> entries =
        PlanRomBatch(roms, parsed.output, parsed.batch, parsed.patches, reads);

    WritePlan shared;
    std::optional<WritePlan::Input> ownInput;
    if (own) ownInput = shared.AddInput(own->path, own->role);
    const PictureInputs pictureInputs =
        AddPictureInputs(shared, parsed.pixelMap, parsed.picture, parsed.palette);
    shared.Check();
    const std::span<const uint8_t> ownBytes = ReadOwnInput(shared, steps, own, ownInput);
    const PictureBytes given = ReadPictureInputs(shared, pictureInputs, parsed.pictureArgs, parsed.autoPalette);
    const IntroChanges changes = IntroChangesOf(given, parsed);

    return RunRomBatch(entries, parsed.batch, streams, [&](const RomBatchEntry& entry) {
        return WriteRomOfBatch(
            entry, reads,
            [&](Bytes&& rom, const PatchChoice& patches) {
                return steps.Change(std::move(rom), ownBytes, changes, patches);
            },
            steps.BatchBefore(), steps.BatchInto(), steps.RoomFor(ownBytes));
    });
}

}  // namespace

CommandRunner DeclareIntroCommand(CLI::App& command, std::shared_ptr<IntroCommandSteps> steps) {
    IntroCommandArgs& parsed = steps->args;
    AddPathOption(command, "-o,--output", "FILE",
                  "write the result to FILE; the ROM image itself is only read", parsed.output);
    steps->AddOwnOptions(command);
    AddIntroContentOptions(command, parsed);
    AddAutoPaletteOptions(command, parsed.autoPalette);
    AddPlaybackOptions(command, parsed);
    AddPatchOptions(command, parsed.patches);
    StartOptionGroup(command, "Several ROM images");
    AddRomBatchOptions(command, parsed.batch);
    return [steps](const std::vector<std::string>& operands, Streams& streams) {
        const std::vector<fs::path> roms = RomOperands(operands);
        const bool batch = RunsAsBatch(roms.size(), steps->args.batch);
        steps->args.rom = roms.front();
        CheckArgs(*steps, batch);
        return batch ? RunBatch(*steps, roms, streams) : RunOne(*steps, streams);
    };
}

}  // namespace kestrane::cli
