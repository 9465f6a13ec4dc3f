#pragma once

#include <cstdint>

#include "util/ErrorReason.h"

namespace kestrane {

// The operations' reasons: finding the intro of a ROM image and refusing an install.
// Their words are in OpsReasons.cpp; the facts each names are beside it.
enum class OpsReason : uint16_t {
    IntroAlreadyThere,   // 1: the intro's start
    NoIntroInstalled,    // file: the ROM image
    NoIntroBlockInFile,  // file: the ROM image, 1: the block's start, 2: the file's length
    NoIntroFound,        // file: the ROM image
    RomCheckRefused,     // file: the ROM image, cause: the finding, with its numbers
    Count
};

extern const ErrorDomain OpsErrors;
constexpr const ErrorDomain& ReasonDomain(OpsReason) {
    return OpsErrors;
}

}  // namespace kestrane
