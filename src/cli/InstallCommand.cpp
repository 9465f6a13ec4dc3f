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
#include "rom/RomInputs.h"
#include "rom/RomReasons.h"
#include "rom/intro/IntroLayout.h"
#include "util/AppPaths.h"
#include "util/Error.h"
#include "util/FileIo.h"
#include "util/HexText.h"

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

// Install's part of the run: the payload to append, --force, and its words.
class InstallSteps : public IntroCommandSteps {
  public:
    void AddOwnOptions(CLI::App& command) override {
        AddPathOption(command, "--payload", "FILE",
                      "the intro payload to append (default: int.dll beside kestrane-cli, then in the installed "
                      "data folder)",
                      payload_);
        AddFlag(command, "--force", "install even when the ROM image already carries the intro", force_);
    }

    std::optional<OwnInput> FindOwnInput() const override {
        if (payload_) return OwnInput{*payload_, PayloadRole};
        if (auto found = FindPayload()) return OwnInput{*found, PayloadRole};
        throw Error(ErrorKind::Io, RomReason::PayloadNotFound);
    }
    void CheckOwnInput(std::span<const uint8_t> bytes, const fs::path& file) const override {
        CheckPayloadSize(bytes, file);
    }

    // The payload and the picture go in behind the image, in the buffer it was read into.
    size_t RoomFor(std::span<const uint8_t> payload) const override { return InstallRoom(payload.size()); }
    IntroWriteResult Change(Bytes&& rom, std::span<const uint8_t> payload, const IntroChanges& changes,
                            const PatchChoice& patches) override {
        InstallResult done =
            InstallIntro(std::move(rom), payload, {.changes = changes, .patches = patches, .force = force_});
        gameResetVector_ = done.gameResetVector;
        return std::move(static_cast<IntroWriteResult&>(done));
    }

    void ReportDone(std::ostream& out, const IntroWriteResult& done, const fs::path& target,
                    const fs::path& payload) const override {
        const int64_t at = done.introStart;
        auto hex = [](int64_t value) { return IntToHexText(static_cast<int32_t>(value)); };
        out << "Intro inserted into " << PathText(target) << " at " << hex(at) << " from "
            << PathText(payload) << "; the game's reset vector "
            << IntToHexText(static_cast<int32_t>(gameResetVector_)) << " is kept at "
            << hex(at + VectorCopyOffset) << ".\n";
        out << "Intro pointer: " << hex(at) << ", palette address: " << hex(at + PaletteOffset)
            << ", logo address: " << hex(at + LogoOffset) << ".\n";
    }
    std::string BatchBefore() const override { return "intro inserted at "; }
    std::string BatchInto() const override { return " into "; }

  private:
    std::optional<fs::path> payload_;
    bool force_ = false;
    uint32_t gameResetVector_ = 0;  // as the last install kept it
};

CommandRunner DeclareInstall(CLI::App& command) {
    return DeclareIntroCommand(command, std::make_shared<InstallSteps>());
}

}  // namespace

Command InstallCommand() {
    return {"install", "put the intro into a ROM image, with a picture, palette and parameters", InstallUsage,
            InstallExamples, &DeclareInstall};
}

}  // namespace kestrane::cli
