/*
 * Implements the run command: it declares the emulator option, takes one operand as the ROM image
 * and hands both to RunInEmulator. Declaring and running are two steps: DeclareRun returns a
 * runner that is called later with the operands, and the two steps share one RunArgs.
 */
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "util/EmulatorLauncher.h"
#include "util/FileIo.h"

namespace kestrane::cli {

namespace {

namespace fs = std::filesystem;

const char* const RunUsage =
    "Usage: kestrane-cli run ROM [--emulator PROGRAM]\n"
    "\n"
    "Starts the ROM image in an emulator and returns at once; the emulator runs on its own.\n"
    "Without --emulator the first of blastem and mednafen found on PATH or in /usr/games is used.\n";

const char* const RunExamples =
    "Examples:\n"
    "  kestrane-cli run game-intro.bin\n"
    "  kestrane-cli run game-intro.bin --emulator /opt/blastem/blastem\n";

struct RunArgs {
    fs::path rom;
    std::optional<fs::path> emulator;
};

int RunRun(const RunArgs& parsed, Streams& streams) {
    const fs::path& rom = parsed.rom;
    const std::optional<fs::path>& emulator = parsed.emulator;
    // With no option given the optional is empty and the choice falls to RunInEmulator. The
    // message therefore names the path it returns, not the one asked for.
    const fs::path used = RunInEmulator(rom, emulator);
    streams.out << "Started " << PathText(used) << " with " << PathText(rom) << ".\n";
    return ExitOk;
}

CommandRunner DeclareRun(CLI::App& command) {
    // Shared ownership keeps the object alive after DeclareRun returns: the option is tied to its
    // emulator field, and the runner's captured copy of the pointer reads that field later.
    auto parsed = std::make_shared<RunArgs>();
    AddPathOption(
        command, "--emulator", "PROGRAM",
        "the emulator to use: a path, or a name looked up like the others; it is given the ROM image "
        "as its only argument",
        parsed->emulator);
    return [parsed](const std::vector<std::string>& operands, Streams& streams) {
        parsed->rom = OneFileOperand(operands, "ROM image");
        return RunRun(*parsed, streams);
    };
}

}  // namespace

Command RunCommand() {
    return {"run", "start a ROM image in an emulator (blastem or mednafen)", RunUsage, RunExamples,
            &DeclareRun};
}

}  // namespace kestrane::cli
