#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "picture/Bitmap.h"
#include "picture/Picture.h"

namespace kestrane {

// Reads pictures that are not BMP files (PNG, JPEG, GIF): the decoder a PictureLoader is
// given. They need no Qt, so the command line starts without it.
std::optional<Bitmap> DecodeOtherPicture(std::span<const uint8_t> bytes);

// The loader of every picture file Kestrane reads.
inline PictureLoader FilePictureLoader() {
    return PictureLoader(&DecodeOtherPicture);
}

}  // namespace kestrane
