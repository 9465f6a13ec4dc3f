#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <utility>
#include <vector>

#include "cli/CliSupport.h"
#include "ops/IntroOperations.h"
#include "rom/Patch.h"
#include "util/WritePlan.h"

namespace CLI {
class App;
}

namespace kestrane::cli {

// The patch files a command that changes a ROM image was asked for ("--bps FILE",
// "--ips FILE").
struct PatchRequest {
    std::optional<std::filesystem::path> bps;
    std::optional<std::filesystem::path> ips;
    bool Any() const { return bps || ips; }
};

// The patches an operation is to make for the request.
PatchChoice PatchChoiceOf(const PatchRequest& request);

// Declares --bps FILE and --ips FILE on a command, under their own heading.
void AddPatchOptions(CLI::App& command, PatchRequest& request);

// Refuses (UsageError) a patch file that is the ROM image or the output itself, or both
// patches in one file: writing it would destroy the image.
void CheckPatchTargets(const PatchRequest& request, const std::filesystem::path& rom,
                       const std::filesystem::path& output);

// The patch files as outputs of the command's write plan, so that they are written
// together with the ROM image, all or nothing.
struct PatchOutputs {
    std::optional<WritePlan::Output> bps;
    std::optional<WritePlan::Output> ips;
};
PatchOutputs AddPatchOutputs(WritePlan& plan, const PatchRequest& request);

// The patches' names and sizes, for the lines that report them.
struct PreparedPatches {
    std::vector<std::pair<std::filesystem::path, size_t>> files;
};
// Gives the patches an operation made to the plan, to be written with the ROM image.
PreparedPatches SetPatches(WritePlan& plan, const PatchOutputs& outputs, const PatchRequest& request,
                           Patches made);

// The same within a ROM image's line of a batch: "; patch out/game.bps (123 bytes)" for each.
std::string PatchesText(const PreparedPatches& patches);

// Says on out which patches were written.
void ReportPatches(const PreparedPatches& patches, std::ostream& out);

}  // namespace kestrane::cli
