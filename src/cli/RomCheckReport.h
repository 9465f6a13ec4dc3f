#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>

#include "rom/RomChecks.h"

namespace kestrane::cli {

// Runs the ROM checks before a command writes: each warning goes to err as one line;
// the first error is thrown as Error naming the ROM image, so nothing gets written.
void ReportRomChecks(std::span<const uint8_t> image, IntroExtent intro, const std::filesystem::path& rom,
                     std::ostream& err);

}  // namespace kestrane::cli
