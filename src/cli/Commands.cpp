#include <CLI/CLI.hpp>
#include <exception>
#include <ostream>
#include <sstream>
#include <string>

#include "cli/CliErrorText.h"
#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "util/AppPaths.h"
#include "util/Error.h"
#include "util/WritePlan.h"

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
           "Exit status: 0 done, 1 error (nothing written; of several ROM images, any not changed),\n"
           "2 wrong usage.\n";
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

// kestrane-cli's parser: a CLI11 sub-command for each command; the one command run
// declares its options on its own. Made when the program runs, never before main.
class Program {
  public:
    explicit Program(const Command& command) : command_(command) {
        program_.set_help_flag();
        program_.require_subcommand(1);
        for (const Command& each : AllCommands()) {
            CLI::App* declared = program_.add_subcommand(each.name, each.summary);
            declared->set_help_flag();
            if (&each != &command) continue;
            // An unknown option is left over, and reported in the command's words.
            declared->allow_extras();
            declared_ = declared;
            run_ = command.declare(*declared);
        }
    }

    std::string Help() const {
        return command_.usage + OptionsHelp(*declared_) +
               (command_.examples.empty() ? "" : "\n" + command_.examples);
    }

    int Run(const std::vector<std::string>& args, Streams& streams) {
        const CommandArguments sorted = SortArguments(*declared_, args);
        std::vector<std::string> reversed{sorted.options.rbegin(), sorted.options.rend()};
        reversed.push_back(command_.name);
        program_.parse(reversed);
        const std::vector<std::string> unknown = declared_->remaining();
        if (!unknown.empty()) throw UsageError("unknown option " + unknown.front());
        return run_(sorted.operands, streams);
    }

  private:
    const Command& command_;
    CLI::App program_{"", "kestrane-cli"};
    CLI::App* declared_ = nullptr;
    CommandRunner run_;
};

int UsageFault(const Command& command, const std::string& what, Streams& streams) {
    streams.err << "kestrane-cli " << command.name << ": " << OneLine(what) << "\n"
                << "Try 'kestrane-cli " << command.name << " --help'.\n";
    return ExitUsage;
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
            streams.out << Program(*command).Help();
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
    try {
        if (AsksForHelp(rest)) {
            streams.out << Program(*command).Help();
            return ExitOk;
        }
        // A name moved to another file by another program while the command worked starts
        // it again from the names; what it said the first time is not said.
        return RestartWhileNamesMove([&] {
            std::ostringstream out, err;
            Streams said{out, err, streams.progress};
            auto pass = [&] {
                streams.out << out.str();
                streams.err << err.str();
            };
            try {
                const int status = Program(*command).Run(rest, said);
                pass();
                return status;
            } catch (const Error& e) {
                if (e.reason() != UtilReason::NameMoved) pass();
                throw;
            } catch (...) {
                pass();
                throw;
            }
        });
    } catch (const UsageError& e) {
        return UsageFault(*command, e.what(), streams);
    } catch (const CLI::ParseError& e) {
        return UsageFault(*command, e.what(), streams);
    } catch (const Error& e) {
        // Naming one file twice, or an empty name, is wrong usage as a bad option is.
        if (e.kind() == ErrorKind::Usage) return UsageFault(*command, CliErrorText(e), streams);
        streams.err << "kestrane-cli: " << OneLine(CliErrorText(e)) << "\n";
        return ExitError;
    } catch (const std::exception& e) {
        streams.err << "kestrane-cli: " << OneLine(e.what()) << "\n";
        return ExitError;
    }
}

}  // namespace kestrane::cli
