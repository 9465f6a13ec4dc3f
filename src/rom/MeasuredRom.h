#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrane {

// What Open Rom records of a ROM image's file. The file is measured, not opened.
struct MeasuredRom {
    std::filesystem::path RomPath;
    std::string RomFileName;      // the name without its folder, UTF-8
    int64_t RomSize = 0;          // where the intro block starts: the size, rounded up to even; -1 if missing
    uint64_t RomSizeSwapped = 0;  // Swap32 of the low 32 bits of RomSize, upper half 0
};
MeasuredRom MeasureRom(const std::filesystem::path& romPath);

}  // namespace kestrane
