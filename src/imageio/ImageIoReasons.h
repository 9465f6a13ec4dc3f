#pragma once

#include <cstdint>

#include "util/ErrorReason.h"

namespace kestrane {

// The picture readers' and writers' reasons.
// Their words are in ImageIoReasons.cpp; the facts each names are beside it.
enum class ImageIoReason : uint16_t {
    PngFailed,  // text: the encoder's reason
    Count
};

extern const ErrorDomain ImageIoErrors;
constexpr const ErrorDomain& ReasonDomain(ImageIoReason) {
    return ImageIoErrors;
}

}  // namespace kestrane
