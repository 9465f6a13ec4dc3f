#pragma once

#include <cstdint>

#include "util/ErrorReason.h"

namespace kestrane::cli {

// The command line's own checks of its input files.
// Their words are in CliReasons.cpp; the facts each names are beside it.
enum class CliReason : uint16_t {
    PaletteFileNotWords,  // 1: its length (none, or odd); the command line's check
    PixelMapEmpty,        // the command line's check
    Count
};

extern const ErrorDomain CliErrors;
constexpr const ErrorDomain& ReasonDomain(CliReason) {
    return CliErrors;
}

}  // namespace kestrane::cli
