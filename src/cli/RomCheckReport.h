#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "rom/RomChecks.h"

namespace kestrane::cli {

// The warnings of the ROM checks before a write, as lines for stderr. They are printed once
// the command has succeeded, so that a failing command still says exactly one line (a
// refusal of the checks is the operation's error).
std::vector<std::string> RomWarnings(const std::vector<RomFinding>& warnings,
                                     const std::filesystem::path& rom);
void PrintRomWarnings(const std::vector<std::string>& warnings, std::ostream& err);

}  // namespace kestrane::cli
