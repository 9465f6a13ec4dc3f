#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/PatchOutput.h"
#include "ops/IntroOperations.h"
#include "util/WritePlan.h"

namespace CLI {
class App;
}

namespace kestrane::cli {

// "install" and "edit" given several ROM images (or --output-dir): the same intro changes
// for each, each ROM image its own write, all or nothing for that image alone, so that one
// refused leaves the others written.
struct RomBatchArgs {
    std::optional<std::filesystem::path> outputDir;
    bool json = false;
};

// Declares --output-dir FOLDER and --json on a command.
void AddRomBatchOptions(CLI::App& command, RomBatchArgs& batch);

// The ROM images among the operands: at least one, none with an empty name.
std::vector<std::filesystem::path> RomOperands(const std::vector<std::string>& operands);

// Whether the command runs as a batch: more than one ROM image, --output-dir or --json. One
// ROM image without them is the command as it has always been.
bool RunsAsBatch(size_t roms, const RomBatchArgs& batch);

// One ROM image of a batch with the files it is written to.
struct RomBatchEntry {
    std::filesystem::path rom;
    std::filesystem::path output;  // FOLDER/NAME with --output-dir, else the ROM image itself
    PatchRequest patches;          // FOLDER/STEM.bps and FOLDER/STEM.ips of --bps and --ips
};

// Each ROM image's output and patch files: one ROM image may be written to --output. Refuses,
// before anything is read or written: an output folder or patch folder that is missing or no
// folder (Error, Io, naming the first file that would go there); and as UsageError, --output
// with several images or beside --output-dir, and two ROM images whose files are one file
// under any spelling (the same name
// twice, two names of one file, two inputs with one name into the output folder, an output
// that is another ROM image or one of reads, the payload and picture files).
std::vector<RomBatchEntry> PlanRomBatch(const std::vector<std::filesystem::path>& roms,
                                        const std::optional<std::filesystem::path>& output,
                                        const RomBatchArgs& batch, const PatchRequest& patchFolders,
                                        const std::vector<KeptFile>& reads);

// What one ROM image's write did: where the intro is, the line's words after the ROM
// image's name, and the ROM checks' warnings.
struct RomBatchDone {
    int64_t introAt = 0;
    std::string message;
    std::vector<std::string> warnings;
};
// Writes one ROM image through its own write plan; throws Error when refused.
using RomBatchWrite = std::function<RomBatchDone(const RomBatchEntry& entry)>;

// Runs write for each ROM image in turn (each restarted alone while names move), says a
// line for each (or, with --json, one object each in a JSON array) and a summary, and shows
// progress when streams.progress is set and there are more than 3 images. ExitError when
// any failed.
int RunRomBatch(const std::vector<RomBatchEntry>& entries, const RomBatchArgs& batch, Streams& streams,
                const RomBatchWrite& write);

// One ROM image of install or edit written through a plan of its own: change makes the new
// image and patches from the bytes read (handed over in a buffer with room for that many
// more bytes), and the line says "<before>AT<into>OUTPUT".
using RomChange = std::function<IntroWriteResult(Bytes&& rom, const PatchChoice& patches)>;
RomBatchDone WriteRomOfBatch(const RomBatchEntry& entry, const std::vector<KeptFile>& reads,
                             const RomChange& change, const std::string& before, const std::string& into,
                             size_t room = 0);

}  // namespace kestrane::cli
