#pragma once

#include <cstdint>
#include <optional>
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

// The test many games make of themselves at start: the big-endian words from 0x200 up to
// the end address in the header (0x1A4, the address of the last byte) added up and
// compared with the checksum at 0x18E. Kestrane changes neither field, so the test keeps
// passing as long as the words it adds are the game's own.
struct HeaderChecksum {
    uint16_t stored = 0;      // 0x18E
    uint32_t endAddress = 0;  // 0x1A4
    // The sum over the game's bytes; none when the end address lies past them, where the
    // game reads what the console shows there (after an append, the intro).
    std::optional<uint16_t> computed;
    bool Matches() const { return computed && *computed == stored; }
};

// The checksum test for the first gameSize bytes of the image, those before the intro.
// None when they are too short to hold the header's end address.
std::optional<HeaderChecksum> CheckHeaderChecksum(std::span<const uint8_t> image, int64_t gameSize);

}  // namespace kestrane
