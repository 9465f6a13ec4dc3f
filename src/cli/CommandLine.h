#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kestrane::cli {

// Every command declares its options through these, on its own CLI11 sub-command: the
// names ("--output", or "-o,--output"), the name of the value in the help ("FILE") and
// the help text. An option is given as "--name VALUE" or "--name=VALUE", as often as
// wanted: each value goes to take in the order given, so the last one counts unless take
// collects them. "--" ends the options; the help lists them from these declarations.

// An option with a value. An empty value is refused ("--speed needs a value") before
// take sees it; take refuses a bad one by throwing UsageError.
void AddValueOption(CLI::App& command, const std::string& names, const std::string& valueName,
                    const std::string& help, std::function<void(const std::string&)> take);

// An option naming a file; an empty name is refused ("--output needs a file name"), and so
// is one of the command's own options ("--auto-palette --exact"), naming both.
void AddPathOption(CLI::App& command, const std::string& names, const std::string& valueName,
                   const std::string& help, std::optional<std::filesystem::path>& path);

// An option without a value.
void AddFlag(CLI::App& command, const std::string& names, const std::string& help,
             std::function<void()> take);
void AddFlag(CLI::App& command, const std::string& names, const std::string& help, bool& flag);

// The heading the help lists the options declared next under.
void StartOptionGroup(CLI::App& command, const std::string& heading);

// A command's arguments sorted for CLI11: the options with their values, and the
// operands (the ROM image, the picture...).
struct CommandArguments {
    std::vector<std::string> options;
    std::vector<std::string> operands;
};

// Sorts a command's arguments by its declarations. An argument starting with "-" (but "-"
// itself) is an option, followed by its value when the option takes one; any other is an
// operand, and so is every argument after the first "--" that is no option's value.
// "--name=VALUE" of a value option becomes "--name" "VALUE" (CLI11 would take the next
// argument for an empty VALUE), an option left without its value at the end gets an empty
// one (refused in the option's own words), and a flag given a value is refused. Unknown
// options are passed on, for CLI11 to leave over.
CommandArguments SortArguments(const CLI::App& command, const std::vector<std::string>& args);

// The option lines of a command's help, group by group, in the order declared.
std::string OptionsHelp(const CLI::App& command);

}  // namespace kestrane::cli
