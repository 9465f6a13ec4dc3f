#pragma once

// The readers behind DecodeOtherPicture, one a format. Each is handed bytes that begin
// with its format's signature and throws DecodeError when they do not make a whole picture.
#include <cstdint>
#include <span>

#include "imageio/PictureHeader.h"
#include "picture/Bitmap.h"

namespace kestrane::imageio {

Bitmap ReadPng(std::span<const uint8_t> bytes);
Bitmap ReadJpeg(std::span<const uint8_t> bytes);
Bitmap ReadGif(std::span<const uint8_t> bytes);

}  // namespace kestrane::imageio
