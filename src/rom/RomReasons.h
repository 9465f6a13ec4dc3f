#pragma once

#include <cstdint>

#include "util/ErrorReason.h"

namespace kestrane {

// The ROM image's reasons: the payload as an input, patches, an intro cut short and the ROM
// checks' findings.
// Their words are in RomReasons.cpp; the facts each names are beside it.
enum class RomReason : uint16_t {
    // x-numbers are positions, shown in hex.
    PayloadNotFound,      // neither beside the program nor in its data folder
    PayloadFileTooShort,  // 1: its length, 2: the least
    IpsTooLarge,          // 1: the ROM image's length
    IpsCannotCut,         // 1: the ROM image's length
    IntroCutShort,        // file: the ROM image, 1: the block's start, 2: its bytes held, 3: its length
    IntroCutShortUnder,   // as IntroCutShort: the damaged intro a second one would start
    // The ROM checks' findings (RomChecks.h), whole sentences; h-numbers are positions in
    // hex without "0x". A warning is worded alone, a refusal as the cause of RomCheckRefused.
    InterleavedSmd,
    MissingSega,
    SaveRamOverIntro,     // h1 to h2: the save RAM
    EepromOverIntro,      // h1 to h2: where the cartridge answers with its EEPROM
    PastCartridgeWindow,  // h1 to h2: the intro block
    DefaultSaveRamLost,   // h1 to h2: the intro block
    Count
};

extern const ErrorDomain RomErrors;
constexpr const ErrorDomain& ReasonDomain(RomReason) {
    return RomErrors;
}

}  // namespace kestrane
