#pragma once

#include <cstdint>
#include <span>

namespace kestrane {

// The reflected CRC-32 of zlib, PNG and both patch formats (polynomial 0xEDB88320).
uint32_t Crc32(std::span<const uint8_t> bytes);

}  // namespace kestrane
