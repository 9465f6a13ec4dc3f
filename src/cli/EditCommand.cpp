#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>

#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/IntroCommandRunner.h"
#include "ops/IntroOperations.h"
#include "util/FileIo.h"
#include "util/HexText.h"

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

// Edit's part of the run: something to change, the intro already there, and its words.
class EditSteps : public IntroCommandSteps {
  public:
    void CheckOwnArgs() const override {
        if (!args.pixelMap && !args.picture && !args.palette && !args.speed && !args.autoRewind) {
            throw UsageError("nothing to change: give a picture, a palette, --speed or an auto-rewind option");
        }
    }

    IntroWriteResult Change(Bytes&& rom, std::span<const uint8_t> /*ownInput*/, const IntroChanges& changes,
                            const PatchChoice& patches) override {
        return EditIntro(rom, {.changes = changes, .patches = patches});
    }

    void ReportDone(std::ostream& out, const IntroWriteResult& done, const fs::path& target,
                    const fs::path& /*ownInput*/) const override {
        out << "Intro at " << IntToHexText(static_cast<int32_t>(done.introStart)) << " in " << PathText(target)
            << " edited.\n";
    }
    std::string BatchBefore() const override { return "intro at "; }
    std::string BatchInto() const override { return " edited into "; }
};

CommandRunner DeclareEdit(CLI::App& command) {
    return DeclareIntroCommand(command, std::make_shared<EditSteps>());
}

}  // namespace

Command EditCommand() {
    return {"edit", "change the picture, palette or parameters of the intro installed in a ROM image",
            EditUsage, EditExamples, &DeclareEdit};
}

}  // namespace kestrane::cli
