#pragma once

#include <cstdint>
#include <vector>

namespace kestrane {

// A file's or an image's bytes, as the operations take and return them.
using Bytes = std::vector<uint8_t>;

}  // namespace kestrane
