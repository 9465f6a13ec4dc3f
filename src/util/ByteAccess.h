#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrane {

// Bounds-checked access to the fields of a byte image, big-endian and little-endian. Offsets and lengths are
// 64-bit and checked without overflow; a field that does not lie wholly inside the
// image throws Error(Assertion): callers check their ranges with FitsIn first and use
// these helpers so that a missed check can never touch memory outside the image.

// True when [offset, offset + length) lies inside a buffer of size bytes.
constexpr bool FitsIn(int64_t offset, int64_t length, uint64_t size) {
    if (offset < 0 || length < 0) return false;
    const uint64_t begin = static_cast<uint64_t>(offset);
    const uint64_t count = static_cast<uint64_t>(length);
    return begin <= size && count <= size - begin;
}

uint8_t ReadU8(std::span<const uint8_t> bytes, int64_t offset);
uint16_t ReadBE16(std::span<const uint8_t> bytes, int64_t offset);
uint32_t ReadBE32(std::span<const uint8_t> bytes, int64_t offset);
// Lowest byte first, as BMP and GIF headers hold their numbers.
uint16_t ReadLE16(std::span<const uint8_t> bytes, int64_t offset);
uint32_t ReadLE32(std::span<const uint8_t> bytes, int64_t offset);

void WriteU8(std::span<uint8_t> bytes, int64_t offset, uint8_t value);
void WriteBE16(std::span<uint8_t> bytes, int64_t offset, uint16_t value);
void WriteBE32(std::span<uint8_t> bytes, int64_t offset, uint32_t value);
// Lowest byte first: a value byte-swapped with Swap16 or Swap32 written this way lands
// as the unswapped number's big-endian bytes.
void WriteLE16(std::span<uint8_t> bytes, int64_t offset, uint16_t value);
void WriteLE32(std::span<uint8_t> bytes, int64_t offset, uint32_t value);

// The length bytes at offset, as a sub-span.
std::span<const uint8_t> SliceOf(std::span<const uint8_t> bytes, int64_t offset, int64_t length);
// Copies source into bytes at offset.
void CopyInto(std::span<uint8_t> bytes, int64_t offset, std::span<const uint8_t> source);

}  // namespace kestrane
