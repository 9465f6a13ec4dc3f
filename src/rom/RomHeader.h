#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kestrane {

// The fields of a Genesis ROM header that are worth showing. Text fields are cut at
// their trailing blanks; bytes outside printable ASCII show as '?'. A field that the
// image is too short to hold stays empty (or 0, with has... false).
struct RomHeader {
    std::string systemName;     // 0x100, 16 bytes: "SEGA MEGA DRIVE " or "SEGA GENESIS    "
    std::string domesticTitle;  // 0x120, 48 bytes
    std::string overseasTitle;  // 0x150, 48 bytes
    bool hasVectors = false;    // the image holds positions 0 to 7
    uint32_t stackPointer = 0;  // 0x000
    uint32_t resetVector = 0;   // 0x004

    // The overseas title, or the domestic one when the overseas title is empty.
    std::string Title() const;
};

RomHeader ReadRomHeader(std::span<const uint8_t> image);

}  // namespace kestrane
