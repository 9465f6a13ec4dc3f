#pragma once

#include <cstdint>
#include <vector>

#include "picture/Bitmap.h"

namespace kestrane {

// The picture as an 8-bit RGB PNG file. Throws Error(Io) when libpng cannot make it.
std::vector<uint8_t> EncodePng(const Bitmap& bitmap);

}  // namespace kestrane
