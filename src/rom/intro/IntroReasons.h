#pragma once

#include <cstdint>

#include "util/ErrorReason.h"

namespace kestrane {

// The intro block's reasons: where it may lie and what its parts accept.
// Their words are in IntroReasons.cpp; the facts each names are beside it.
enum class IntroReason : uint16_t {
    // x-numbers are positions, shown in hex.
    NoResetVector,          // 1: the file's length
    NoIntroBlockAt,         // 1: the block's start, 2: the file's end
    RomLengthChanged,       // 1: the length now, 2: where the block was to start
    PayloadTooShort,        // 1: its length, 2: the least
    IntroEndsPastWindow,    // 1: the block's end
    IntroPastWindow,        // 1: the block's start
    SpeedInvalid,           // 1: the speed
    PaletteFileTooLarge,    // 1: its length
    PixelMapTooLarge,       // 1: its length
    PixelMapLinesCut,       // 1: its length (it carries the palette lines' mark)
    PictureEndsPastWindow,  // 1: the picture's end
    PaletteCutShort,        // 1: the block's start
    ScaleInvalid,           // 1: the factor
    MoreColoursMapCut,      // 1: its length (it carries the more-colours part's mark, or lines of version 2)
    MoreColoursMapInvalid,  // text: what its part or lines break
    NoMoreColoursRoom,      // 1: the intro's major version, 2: its minor
    Count
};

extern const ErrorDomain IntroErrors;
constexpr const ErrorDomain& ReasonDomain(IntroReason) {
    return IntroErrors;
}

}  // namespace kestrane
