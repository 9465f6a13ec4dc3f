#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "cli/AutoPaletteArgs.h"
#include "cli/Command.h"
#include "cli/IntroOptions.h"
#include "cli/PatchOutput.h"
#include "cli/RomBatch.h"
#include "ops/IntroOperations.h"
#include "util/WritePlan.h"

namespace CLI {
class App;
}

namespace kestrane::cli {

// What "install" and "edit" both take: the ROM image (or several), --output, the picture and
// palette, the playback parameters, the patches and the batch options.
struct IntroCommandArgs : IntroContentArgs, PlaybackArgs {
    std::filesystem::path rom;  // the first ROM image given
    std::optional<std::filesystem::path> output;
    AutoPaletteArgs autoPalette;
    PatchRequest patches;
    RomBatchArgs batch;
};

// A file a command reads besides the ROM image and the picture and palette files (install's
// payload): read before them, once for a batch.
struct OwnInput {
    std::filesystem::path path;
    InputRole role;
};

// What one command that changes the intro of ROM images makes of the shared run
// (RunIntroCommand): its own options, checks and input, the change it makes to each image,
// and its words. The run itself declares and checks every file before the first is read,
// reads each once, changes one image or each of several through a write plan of its own
// and says what was done, the same way for every such command.
class IntroCommandSteps {
  public:
    virtual ~IntroCommandSteps() = default;

    IntroCommandArgs args;  // what the shared options were given

    // Declares the command's own options, which the help lists after --output.
    virtual void AddOwnOptions(CLI::App& /*command*/) {}
    // Refuses (UsageError) what the command cannot do with the options given, after the
    // checks of the picture and palette options and before those of the patch files.
    virtual void CheckOwnArgs() const {}
    // The command's own input, looked for once the options are checked; nothing by default.
    virtual std::optional<OwnInput> FindOwnInput() const { return std::nullopt; }
    // Refuses the own input's bytes as read (Error), before the picture is read.
    virtual void CheckOwnInput(std::span<const uint8_t> /*bytes*/, const std::filesystem::path& /*file*/) const {}

    // How many bytes the change may add to a ROM image, given the own input: the image is read
    // into a buffer with that much room, so that growing it does not move it.
    virtual size_t RoomFor(std::span<const uint8_t> /*ownInput*/) const { return 0; }
    // The change of one ROM image: the new image and the patches, from the image's bytes
    // (handed over, with RoomFor's room) and the own input's (empty without one). Its errors
    // name no file.
    virtual IntroWriteResult Change(Bytes&& rom, std::span<const uint8_t> ownInput, const IntroChanges& changes,
                                    const PatchChoice& patches) = 0;

    // The lines above the intro changes once one ROM image is written to target: where the
    // intro is and what was done to it (the last Change's result; ownInput: the own input's
    // file, empty without one).
    virtual void ReportDone(std::ostream& out, const IntroWriteResult& done, const std::filesystem::path& target,
                            const std::filesystem::path& ownInput) const = 0;
    // A batch line says "<BatchBefore>AT<BatchInto>OUTPUT" after the ROM image's name.
    virtual std::string BatchBefore() const = 0;
    virtual std::string BatchInto() const = 0;
};

// Declares the shared options (and the command's own in their place) and returns what runs
// the command: one ROM image, as the command has always been, or a batch (RunsAsBatch).
// One ROM image is reported as ReportDone's lines, one line for each change put in, then
// one for each patch file written; its ROM checks' warnings go to stderr.
CommandRunner DeclareIntroCommand(CLI::App& command, std::shared_ptr<IntroCommandSteps> steps);

}  // namespace kestrane::cli
