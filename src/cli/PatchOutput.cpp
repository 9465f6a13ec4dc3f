#include "cli/PatchOutput.h"

#include <system_error>

#include "cli/CommandLine.h"
#include "util/FileIo.h"

namespace kestrane::cli {

namespace fs = std::filesystem;

void AddPatchOptions(CLI::App& command, PatchRequest& request) {
    StartOptionGroup(command, "Patches");
    AddPathOption(command, "--bps", "FILE",
                  "also write a BPS patch from the ROM image as it was to the result", request.bps);
    AddPathOption(command, "--ips", "FILE", "also write an IPS patch (ROM images up to 16 MiB)", request.ips);
}

namespace {

bool SameFile(const fs::path& a, const fs::path& b) {
    if (a == b) return true;
    std::error_code first;
    std::error_code second;
    const fs::path canonicalA = fs::weakly_canonical(a, first);
    const fs::path canonicalB = fs::weakly_canonical(b, second);
    if (!first && !second && canonicalA == canonicalB) return true;
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

}  // namespace

void CheckPatchTargets(const PatchRequest& request, const fs::path& rom, const fs::path& output) {
    for (const auto& [patch, option] : {std::pair{request.bps, "--bps"}, std::pair{request.ips, "--ips"}}) {
        if (!patch) continue;
        if (SameFile(*patch, rom) || SameFile(*patch, output)) {
            throw UsageError(std::string(option) +
                             " names the ROM image itself; give the patch a file of its own");
        }
    }
    if (request.bps && request.ips && SameFile(*request.bps, *request.ips)) {
        throw UsageError("--bps and --ips name the same file");
    }
}

PatchOutputs AddPatchOutputs(WritePlan& plan, const PatchRequest& request) {
    PatchOutputs outputs;
    if (request.bps) outputs.bps = plan.AddOutput(*request.bps);
    if (request.ips) outputs.ips = plan.AddOutput(*request.ips);
    return outputs;
}

PatchChoice PatchChoiceOf(const PatchRequest& request) {
    return {.bps = request.bps.has_value(), .ips = request.ips.has_value()};
}

PreparedPatches SetPatches(WritePlan& plan, const PatchOutputs& outputs, const PatchRequest& request,
                           Patches made) {
    PreparedPatches prepared;
    if (request.bps && outputs.bps && made.bps) {
        prepared.files.emplace_back(*request.bps, made.bps->size());
        plan.Set(*outputs.bps, std::move(*made.bps));
    }
    if (request.ips && outputs.ips && made.ips) {
        prepared.files.emplace_back(*request.ips, made.ips->size());
        plan.Set(*outputs.ips, std::move(*made.ips));
    }
    return prepared;
}

std::string PatchesText(const PreparedPatches& patches) {
    std::string text;
    for (const auto& [file, size] : patches.files) {
        text += "; patch " + PathText(file) + " (" + std::to_string(size) + " bytes)";
    }
    return text;
}

void ReportPatches(const PreparedPatches& patches, std::ostream& out) {
    for (const auto& [file, size] : patches.files) {
        out << "Patch written to " << PathText(file) << " (" << size << " bytes).\n";
    }
}

}  // namespace kestrane::cli
