/*
 * Shortens the names of the shared fixtures for the tests in the extras namespace, runs command
 * lines for them, and turns a result into text for failure messages.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "RomFixtures.h"

namespace kestrane::extras {

using cli::CliResult;
using fixtures::ReadTestFile;
using fixtures::TempFolder;
using fixtures::WriteTestFile;

inline CliResult RunCliCommand(const std::vector<std::string>& args) {
    return cli::RunCommandLine(args);
}

inline std::string Describe(const CliResult& result) {
    return "status " + std::to_string(result.status) + "\nstdout: " + result.out + "\nstderr: " + result.err;
}

}  // namespace kestrane::extras
