#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kestrane::cli {

// Exit statuses of kestrane-cli.
inline constexpr int ExitOk = 0;
inline constexpr int ExitError = 1;  // one line on stderr naming the file and what is wrong
inline constexpr int ExitUsage = 2;

// Where a command writes; swapped for string streams in the tests.
struct Streams {
    std::ostream& out;
    std::ostream& err;
    // Where a long command shows how far it is: stderr when that is a terminal, else nowhere.
    // Written at once, never held back with what the command says.
    std::ostream* progress = nullptr;
};

// Runs a command once its options are parsed. The operands are its arguments that are
// no options (the ROM image, the picture...), in the order given.
using CommandRunner = std::function<int(const std::vector<std::string>& operands, Streams& streams)>;

// One sub-command ("install", "info", "convert", ...).
struct Command {
    std::string name;
    std::string summary;   // one line for the general help
    std::string usage;     // its help above the options: the usage lines and what it does
    std::string examples;  // its help below the options
    // Declares the command's options on its CLI11 sub-command and returns what runs it.
    CommandRunner (*declare)(CLI::App& command);
};

// Every command, in the order the help lists them. Each command file contributes its
// entry through a function declared here and listed in Commands.cpp.
const std::vector<Command>& AllCommands();

// The whole program: args excludes the program name.
int RunCli(const std::vector<std::string>& args, Streams& streams);

}  // namespace kestrane::cli

namespace kestrane::cli {
// The entries of the commands, one per command file.
Command InstallCommand();
Command InfoCommand();
Command PaletteCommand();
Command ConvertCommand();
Command EditCommand();
Command PreviewCommand();
Command RunCommand();
}  // namespace kestrane::cli
