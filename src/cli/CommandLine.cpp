#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "cli/CliSupport.h"

namespace kestrane::cli {

namespace {

// The name a fault is reported under: the long one ("--output" of "-o,--output").
std::string ReportedName(const std::string& names) {
    const size_t comma = names.rfind(',');
    return comma == std::string::npos ? names : names.substr(comma + 1);
}

void AddOption(CLI::App& command, const std::string& names, const std::string& valueName,
               const std::string& help, const std::string& emptyFault,
               std::function<void(const std::string&)> take) {
    const std::string name = ReportedName(names);
    auto callback = [name, emptyFault, take = std::move(take)](const CLI::results_t& values) {
        for (const std::string& value : values) {
            if (value.empty()) throw UsageError(name + emptyFault);
            take(value);
        }
        return true;
    };
    // Each value is taken as it is parsed, so faults come in the order given.
    command.add_option(names, std::move(callback), help)
        ->type_name(valueName)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->trigger_on_parse();
}

}  // namespace

void AddValueOption(CLI::App& command, const std::string& names, const std::string& valueName,
                    const std::string& help, std::function<void(const std::string&)> take) {
    AddOption(command, names, valueName, help, " needs a value", std::move(take));
}

void AddPathOption(CLI::App& command, const std::string& names, const std::string& valueName,
                   const std::string& help, std::optional<std::filesystem::path>& path) {
    const std::string name = ReportedName(names);
    AddOption(command, names, valueName, help, " needs a file name",
              [&command, &path, name](const std::string& value) {
                  // "--auto-palette --exact" is an option left without its file, far more often
                  // than a file named "--exact" (which "./--exact" still names).
                  const std::string given = value.substr(0, value.find('='));
                  const CLI::Option* option =
                      given.size() > 1 && given[0] == '-' ? command.get_option_no_throw(given) : nullptr;
                  if (option != nullptr && !option->get_positional()) {
                      throw UsageError(name + " needs a file name, not the option " + given +
                                       " (for a file of that name, write ./" + value + ")");
                  }
                  path = PathArgument(value);
              });
}

void AddFlag(CLI::App& command, const std::string& names, const std::string& help,
             std::function<void()> take) {
    // Taken as parsed: of --auto-rewind and --no-auto-rewind the last one given counts.
    command.add_flag_callback(names, std::move(take), help)->trigger_on_parse();
}

void AddFlag(CLI::App& command, const std::string& names, const std::string& help, bool& flag) {
    AddFlag(command, names, help, [&flag]() { flag = true; });
}

void StartOptionGroup(CLI::App& command, const std::string& heading) {
    command.option_defaults()->group(heading);
}

CommandArguments SortArguments(const CLI::App& command, const std::vector<std::string>& args) {
    // Operands never reach CLI11, which would end a command at an operand "++" and hand
    // the operands after a "--" that follows another one to the program, not the command.
    CommandArguments sorted;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            sorted.operands.insert(sorted.operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                   args.end());
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            sorted.operands.push_back(arg);
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const CLI::Option* option = command.get_option_no_throw(name);
        if (option == nullptr || option->get_positional()) {
            sorted.options.push_back(arg);
        } else if (option->get_expected_max() == 0) {
            if (equals != std::string::npos) throw UsageError(name + " takes no value");
            sorted.options.push_back(arg);
        } else {
            sorted.options.push_back(name);
            if (equals != std::string::npos) {
                sorted.options.push_back(arg.substr(equals + 1));
            } else {
                sorted.options.push_back(i + 1 < args.size() ? args[++i] : std::string());
            }
        }
    }
    return sorted;
}

namespace {

// "  --name VALUE" and the help text beside it, wrapped at the width of the texts.
std::string OptionLine(const CLI::Option& option) {
    constexpr size_t Column = 24;
    constexpr size_t Width = 100;
    std::string label;
    for (const std::string& name : option.get_snames()) label += (label.empty() ? "-" : ", -") + name;
    for (const std::string& name : option.get_lnames()) label += (label.empty() ? "--" : ", --") + name;
    if (!option.get_type_name().empty()) label += " " + option.get_type_name();

    std::string text;
    std::string line = "  " + label;
    if (line.size() + 2 > Column) {
        text += line + "\n";
        line.clear();
    }
    line.resize(Column, ' ');
    const std::string& help = option.get_description();
    bool lineHasWords = false;
    for (size_t start = 0; start < help.size();) {
        size_t end = help.find(' ', start);
        if (end == std::string::npos) end = help.size();
        const std::string word = help.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        if (lineHasWords && line.size() + 1 + word.size() > Width) {
            text += line + "\n";
            line.assign(Column, ' ');
            lineHasWords = false;
        }
        if (lineHasWords) line += ' ';
        line += word;
        lineHasWords = true;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return text + line + "\n";
}

}  // namespace

std::string OptionsHelp(const CLI::App& command) {
    std::vector<const CLI::Option*> options =
        command.get_options([](const CLI::Option* option) { return !option->get_positional(); });
    std::vector<std::string> groups;
    for (const CLI::Option* option : options) {
        if (std::find(groups.begin(), groups.end(), option->get_group()) == groups.end()) {
            groups.push_back(option->get_group());
        }
    }
    std::string text;
    for (const std::string& group : groups) {
        text += "\n" + group + ":\n";
        for (const CLI::Option* option : options) {
            if (option->get_group() == group) text += OptionLine(*option);
        }
    }
    return text;
}

}  // namespace kestrane::cli
