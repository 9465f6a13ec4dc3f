#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <utility>
#include <vector>

#include "cli/CliSupport.h"
#include "rom/Patch.h"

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

// Declares --bps FILE and --ips FILE on a command, under their own heading.
void AddPatchOptions(CLI::App& command, PatchRequest& request);

// Refuses (UsageError) a patch file that is the ROM image or the output itself, or both
// patches in one file: writing it would destroy the image.
void CheckPatchTargets(const PatchRequest& request, const std::filesystem::path& rom,
                       const std::filesystem::path& output);

// The patches made in memory, before anything is written, so that a change a format
// cannot represent stops the command while the ROM image is still untouched.
struct PreparedPatches {
    std::vector<std::pair<std::filesystem::path, std::vector<uint8_t>>> files;
};
PreparedPatches PreparePatches(const PatchRequest& request, std::span<const uint8_t> source,
                               std::span<const uint8_t> target);

// Writes each patch atomically and says so on out.
void WritePatches(const PreparedPatches& patches, std::ostream& out);

}  // namespace kestrane::cli
