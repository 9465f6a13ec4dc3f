#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "util/EmulatorLauncher.h"
#include "util/FileIo.h"

namespace kestrane::cli {

namespace {

namespace fs = std::filesystem;

const char* const RunUsage =
    "Usage: kestrane-cli run ROM [--emulator PROGRAM]\n"
    "\n"
    "Starts the ROM image in an emulator and returns at once; the emulator runs on its own.\n"
    "Without --emulator the first of blastem and mednafen found on PATH or in /usr/games is used.\n"
    "\n"
    "  --emulator PROGRAM  the emulator to use: a path, or a name looked up like the others;\n"
    "                      it is given the ROM image as its only argument\n"
    "\n"
    "Examples:\n"
    "  kestrane-cli run game-intro.bin\n"
    "  kestrane-cli run game-intro.bin --emulator /opt/blastem/blastem\n";

int RunRun(const std::vector<std::string>& args, Streams& streams) {
    std::optional<fs::path> rom;
    std::optional<fs::path> emulator;
    ArgReader reader(args);
    std::string value;
    while (!reader.AtEnd()) {
        if (reader.Option("--emulator", value)) {
            if (value.empty()) throw UsageError("--emulator needs a program");
            emulator = PathArgument(value);
        } else if (reader.AtUnknownOption()) {
            throw UsageError("unknown option " + args[reader.Index()]);
        } else {
            const std::optional<std::string> positional = reader.Positional();
            if (!positional) break;
            if (rom) throw UsageError("more than one ROM image given (" + *positional + ")");
            if (positional->empty()) throw UsageError("the ROM image name is empty");
            rom = PathArgument(*positional);
        }
    }
    if (!rom) throw UsageError("no ROM image given");
    const fs::path used = RunInEmulator(*rom, emulator);
    streams.out << "Started " << FileNameText(used) << " with " << FileNameText(*rom) << ".\n";
    return ExitOk;
}

}  // namespace

Command RunCommand() {
    return {"run", "start a ROM image in an emulator (blastem or mednafen)", RunUsage, &RunRun};
}

}  // namespace kestrane::cli
