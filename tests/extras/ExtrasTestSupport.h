#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "RomFixtures.h"
#include "cli/Command.h"

namespace kestrane::extras {

using fixtures::ReadTestFile;
using fixtures::TempFolder;
using fixtures::WriteTestFile;

// What one in-process run of kestrane-cli gave.
struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline CliResult RunCliCommand(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    cli::Streams streams{out, err};
    CliResult result;
    result.status = cli::RunCli(args, streams);
    result.out = out.str();
    result.err = err.str();
    return result;
}

inline std::string Describe(const CliResult& result) {
    return "status " + std::to_string(result.status) + "\nstdout: " + result.out + "\nstderr: " + result.err;
}

}  // namespace kestrane::extras
