#include <exception>
#include <ostream>
#include <string>

#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "cli/PictureArgs.h"
#include "util/AppPaths.h"
#include "util/Error.h"

namespace kestrane::cli {

namespace {

void PrintGeneralHelp(std::ostream& out) {
    out << "Usage: kestrane-cli COMMAND [ARGUMENTS]\n"
           "\n"
           "Installs the Kestrane intro, a picture screen shown before the game starts, into\n"
           "Sega Genesis / Mega Drive ROM images.\n"
           "\n"
           "Commands:\n";
    for (const Command& command : AllCommands()) {
        std::string name = command.name;
        name.resize(10, ' ');
        out << "  " << name << command.summary << "\n";
    }
    out << "\n"
           "Options:\n"
           "  --help     show this help, or a command's own with \"kestrane-cli COMMAND --help\"\n"
           "  --version  show the version\n"
           "\n"
           "Exit status: 0 done, 1 error (nothing written), 2 wrong usage.\n";
}

const Command* FindCommand(const std::string& name) {
    for (const Command& command : AllCommands()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") return false;
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

// Errors are one line: a message never spreads over several.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> commands = {InstallCommand(), InfoCommand(), PaletteCommand(),
                                                  ConvertCommand(), EditCommand(), PreviewCommand(),
                                                  RunCommand()};
    return commands;
}

int RunCli(const std::vector<std::string>& args, Streams& streams) {
    if (args.empty()) {
        streams.err << "kestrane-cli: no command given\n";
        PrintGeneralHelp(streams.err);
        return ExitUsage;
    }
    const std::string& first = args.front();
    if (first == "--help" || first == "-h") {
        PrintGeneralHelp(streams.out);
        return ExitOk;
    }
    if (first == "--version") {
        streams.out << "kestrane-cli " << VersionText() << "\n";
        return ExitOk;
    }
    if (first == "help") {
        if (args.size() == 1) {
            PrintGeneralHelp(streams.out);
            return ExitOk;
        }
        if (const Command* command = FindCommand(args[1])) {
            streams.out << command->usage;
            return ExitOk;
        }
    }
    const Command* command = FindCommand(first);
    if (!command) {
        streams.err << "kestrane-cli: unknown command \"" << OneLine(first) << "\"\n"
                    << "Try 'kestrane-cli --help'.\n";
        return ExitUsage;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (AsksForHelp(rest)) {
        streams.out << command->usage;
        return ExitOk;
    }
    try {
        return command->run(rest, streams);
    } catch (const UsageError& e) {
        streams.err << "kestrane-cli " << command->name << ": " << OneLine(e.what()) << "\n"
                    << "Try 'kestrane-cli " << command->name << " --help'.\n";
        return ExitUsage;
    } catch (const PictureUsageError& e) {
        streams.err << "kestrane-cli " << command->name << ": " << OneLine(e.what()) << "\n"
                    << "Try 'kestrane-cli " << command->name << " --help'.\n";
        return ExitUsage;
    } catch (const std::exception& e) {
        streams.err << "kestrane-cli: " << OneLine(e.what()) << "\n";
        return ExitError;
    }
}

}  // namespace kestrane::cli
