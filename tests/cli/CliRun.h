#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/Command.h"

namespace kestrane::cli {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
    // The number of lines written to stderr.
    int ErrLines() const {
        int lines = 0;
        for (char c : err) lines += c == '\n';
        return lines;
    }
};

// Runs kestrane-cli in-process with these arguments (without the program name).
inline CliResult RunCommandLine(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    Streams streams{out, err};
    CliResult result;
    result.status = RunCli(args, streams);
    result.out = out.str();
    result.err = err.str();
    return result;
}

}  // namespace kestrane::cli
