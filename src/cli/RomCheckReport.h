#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "rom/RomChecks.h"

namespace kestrane::cli {

// Runs the ROM checks before a command writes: the first error is thrown as Error naming
// the ROM image, so nothing gets written; the warnings come back as lines for stderr.
// They are printed once the command has succeeded, so that a failing command still says
// exactly one line.
std::vector<std::string> CheckRomBeforeWrite(std::span<const uint8_t> image, IntroExtent intro,
                                             IntroWrite write, const std::filesystem::path& rom);
void PrintRomWarnings(const std::vector<std::string>& warnings, std::ostream& err);

}  // namespace kestrane::cli
