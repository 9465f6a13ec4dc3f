#include "cli/RomBatch.h"

#include <exception>
#include <map>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>

#include "cli/CliErrorText.h"
#include "cli/CliSupport.h"
#include "cli/CommandLine.h"
#include "cli/JsonText.h"
#include "cli/RomCheckReport.h"
#include "rom/RomInputs.h"
#include "util/Error.h"
#include "util/ErrorOfFile.h"
#include "util/FileIo.h"
#include "util/HexText.h"
#include "util/WritePlan.h"

namespace kestrane::cli {

namespace fs = std::filesystem;

void AddRomBatchOptions(CLI::App& command, RomBatchArgs& batch) {
    AddPathOption(command, "--output-dir", "FOLDER",
                  "with several ROM images: write each to FOLDER under its own name; without it, each "
                  "is changed in place",
                  batch.outputDir);
    AddFlag(command, "--json", "one JSON object for each ROM image, in an array, for scripts", batch.json);
}

std::vector<fs::path> RomOperands(const std::vector<std::string>& operands) {
    if (operands.empty()) throw UsageError("no ROM image given");
    std::vector<fs::path> roms;
    for (const std::string& operand : operands) {
        if (operand.empty()) throw UsageError("the ROM image name is empty");
        roms.push_back(PathArgument(operand));
    }
    return roms;
}

bool RunsAsBatch(size_t roms, const RomBatchArgs& batch) {
    return roms > 1 || batch.outputDir.has_value() || batch.json;
}

namespace {

// A folder the batch writes into that is missing or no folder: an error of the file system,
// told of the first file that would go there, as a write into it would tell it.
void RequireFolder(const fs::path& folder, const fs::path& firstFile) {
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    ErrorReason reason = UtilReason::FolderUnusable;
    if (status.type() == fs::file_type::not_found) {
        reason = UtilReason::FolderMissing;
        ec.clear();
    } else if (!ec && status.type() != fs::file_type::directory) {
        reason = UtilReason::FolderNotFolder;
    } else if (!ec) {
        return;
    }
    throw Error(ErrorKind::Io, ErrorAction::Write, reason, {.file = PathText(firstFile), .system = ec});
}

fs::path WithExtension(const fs::path& folder, const fs::path& rom, const char* extension) {
    fs::path name = rom.filename();
    name.replace_extension(extension);
    return folder / name;
}

}  // namespace

std::vector<RomBatchEntry> PlanRomBatch(const std::vector<fs::path>& roms, const std::optional<fs::path>& output,
                                        const RomBatchArgs& batch, const PatchRequest& patchFolders,
                                        const std::vector<KeptFile>& reads) {
    if (output && roms.size() > 1) {
        throw UsageError("--output names one file, for one ROM image; give --output-dir FOLDER for several");
    }
    if (output && batch.outputDir) throw UsageError("give either --output or --output-dir, not both");

    std::vector<RomBatchEntry> entries;
    for (const fs::path& rom : roms) {
        RomBatchEntry entry{.rom = rom,
                            .output = output            ? *output
                                      : batch.outputDir ? *batch.outputDir / rom.filename()
                                                        : rom,
                            .patches = {}};
        if (patchFolders.bps) entry.patches.bps = WithExtension(*patchFolders.bps, rom, ".bps");
        if (patchFolders.ips) entry.patches.ips = WithExtension(*patchFolders.ips, rom, ".ips");
        entries.push_back(std::move(entry));
    }
    if (batch.outputDir) RequireFolder(*batch.outputDir, entries.front().output);
    if (patchFolders.bps) RequireFolder(*patchFolders.bps, *entries.front().patches.bps);
    if (patchFolders.ips) RequireFolder(*patchFolders.ips, *entries.front().patches.ips);

    // Every file the batch writes must be a file of its own: not written twice, and not
    // read, but for a ROM image edited in place by its own entry.
    struct Owner {
        size_t entry;
        fs::path name;
    };
    constexpr size_t NoEntry = static_cast<size_t>(-1);
    std::map<std::string, Owner> readKeys;
    for (const KeptFile& read : reads) {
        readKeys.try_emplace(FileIdentityKey(read.path), Owner{NoEntry, read.path});
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        readKeys.try_emplace(FileIdentityKey(entries[i].rom), Owner{i, entries[i].rom});
    }
    std::map<std::string, Owner> written;
    for (size_t i = 0; i < entries.size(); ++i) {
        const RomBatchEntry& entry = entries[i];
        std::vector<fs::path> files{entry.output};
        if (entry.patches.bps) files.push_back(*entry.patches.bps);
        if (entry.patches.ips) files.push_back(*entry.patches.ips);
        for (size_t f = 0; f < files.size(); ++f) {
            const std::string key = FileIdentityKey(files[f]);
            const auto [at, added] = written.try_emplace(key, Owner{i, files[f]});
            if (!added) {
                throw UsageError(PathText(entries[at->second.entry].rom) + " and " + PathText(entry.rom) +
                                 " would both be written to " + PathText(files[f]) +
                                 "; give each ROM image a name of its own");
            }
            const auto read = readKeys.find(key);
            if (read != readKeys.end() && !(f == 0 && read->second.entry == i)) {
                throw UsageError(PathText(files[f]) + ", written for " + PathText(entry.rom) + ", is " +
                                 PathText(read->second.name) + ", which is read; give it a file of its own");
            }
        }
    }
    return entries;
}

namespace {

struct RomBatchResult {
    bool done = false;
    std::string message;
    int64_t introAt = 0;
};

void PrintJsonEntry(const RomBatchEntry& entry, const RomBatchResult& result, std::ostream& out) {
    out << "{\"rom\":" << JsonString(PathText(entry.rom)) << ",\"output\":" << JsonString(PathText(entry.output))
        << ",\"status\":" << (result.done ? "\"done\"" : "\"failed\"")
        << ",\"message\":" << JsonString(result.message) << ",\"introAt\":";
    if (result.done) {
        out << result.introAt;
    } else {
        out << "null";
    }
    out << "}";
}

// A ROM image's line: its name and what was done, or the error, which names it already.
std::string LineOf(const RomBatchEntry& entry, const RomBatchResult& result) {
    const std::string name = PathText(entry.rom);
    if (result.done) return name + ": " + result.message;
    if (result.message.find(name) != std::string::npos) return result.message;
    return name + ": not changed: " + result.message;
}

// Shows "12 of 50 ROM images (game.bin)" over the line shown before.
class ProgressLine {
  public:
    ProgressLine(std::ostream* stream, size_t total) : stream_(total > 3 ? stream : nullptr), total_(total) {}
    ~ProgressLine() { Show(""); }
    void At(size_t index, const fs::path& rom) {
        Show(std::to_string(index + 1) + " of " + std::to_string(total_) + " ROM images (" +
             OneLine(FileNameText(rom)) + ")");
    }

  private:
    void Show(const std::string& text) {
        if (!stream_) return;
        std::string line = "\r" + text;
        if (text.size() < shown_) line += std::string(shown_ - text.size(), ' ') + "\r" + text;
        *stream_ << line << std::flush;
        shown_ = text.size();
    }
    std::ostream* stream_;
    size_t total_;
    size_t shown_ = 0;
};

}  // namespace

int RunRomBatch(const std::vector<RomBatchEntry>& entries, const RomBatchArgs& batch, Streams& streams,
                const RomBatchWrite& write) {
    std::ostream& out = streams.out;
    size_t failed = 0;
    if (batch.json) out << "[";
    {
        ProgressLine progress(streams.progress, entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const RomBatchEntry& entry = entries[i];
            progress.At(i, entry.rom);
            RomBatchResult result;
            std::vector<std::string> warnings;
            try {
                RestartAloneWhileNamesMove([&] {
                    RomBatchDone done = write(entry);
                    result = {.done = true, .message = std::move(done.message), .introAt = done.introAt};
                    warnings = std::move(done.warnings);
                    return ExitOk;
                });
            } catch (const Error& error) {
                result.message = CliErrorText(error);
            } catch (const std::exception& error) {
                result.message = error.what();
            }
            failed += result.done ? 0 : 1;
            if (batch.json) {
                out << (i ? ",\n" : "\n");
                PrintJsonEntry(entry, result, out);
            } else {
                out << OneLine(LineOf(entry, result)) << "\n";
            }
            for (const std::string& warning : warnings) streams.err << OneLine(warning) << "\n";
        }
    }
    if (batch.json) {
        out << "\n]\n";
    } else {
        out << Counted(static_cast<int64_t>(entries.size()), "ROM image", "ROM images") << ": "
            << entries.size() - failed << " written, " << failed << " not changed.\n";
    }
    return failed ? ExitError : ExitOk;
}

RomBatchDone WriteRomOfBatch(const RomBatchEntry& entry, const std::vector<KeptFile>& reads,
                             const RomChange& change, const std::string& before, const std::string& into,
                             size_t room) {
    WritePlan plan;
    const WritePlan::Input romInput = plan.AddInput(entry.rom, RomImageRole);
    plan.Protect(reads);
    const WritePlan::Output output = plan.AddOutput(entry.output, romInput);
    const PatchOutputs patchOutputs = AddPatchOutputs(plan, entry.patches);
    plan.Check();
    IntroWriteResult done;
    try {
        done = change(plan.Take(romInput, room), PatchChoiceOf(entry.patches));
    } catch (const Error& error) {
        throw ErrorOfFile(error, ErrorAction::Change, PathText(entry.rom));
    }
    const PreparedPatches patches = SetPatches(plan, patchOutputs, entry.patches, std::move(done.patches));
    plan.Set(output, std::move(done.image));
    plan.Commit();
    return RomBatchDone{.introAt = done.introStart,
                        .message = before + IntToHexText(static_cast<int32_t>(done.introStart)) + into +
                                   PathText(entry.output) + PatchesText(patches) + ".",
                        .warnings = RomWarnings(done.warnings, entry.rom)};
}

}  // namespace kestrane::cli
