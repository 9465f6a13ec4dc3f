#include "util/ByteAccess.h"

#include <algorithm>
#include <string>

#include "util/Error.h"

namespace kestrane {

namespace {
// Offsets stay signed up to this check, so a negative one is refused here; cast to size_t first,
// it would become a huge index. A length of zero passes at any offset from 0 up to and including
// size.
void RequireRange(int64_t offset, int64_t length, size_t size) {
    if (!FitsIn(offset, length, size)) {
        ThrowInternal("Assertion failure: " + std::to_string(length) +
                                              " bytes at offset " + std::to_string(offset) +
                                              " lie outside a buffer of " + std::to_string(size) + " bytes.");
    }
}
}  // namespace

uint8_t ReadU8(std::span<const uint8_t> bytes, int64_t offset) {
    RequireRange(offset, 1, bytes.size());
    return bytes[static_cast<size_t>(offset)];
}

uint16_t ReadBE16(std::span<const uint8_t> bytes, int64_t offset) {
    RequireRange(offset, 2, bytes.size());
    const auto at = static_cast<size_t>(offset);
    // The bytes 0x12 0x34 give 0x1234.
    return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

uint32_t ReadBE32(std::span<const uint8_t> bytes, int64_t offset) {
    RequireRange(offset, 4, bytes.size());
    const auto at = static_cast<size_t>(offset);
    return (static_cast<uint32_t>(bytes[at]) << 24) | (static_cast<uint32_t>(bytes[at + 1]) << 16) |
           (static_cast<uint32_t>(bytes[at + 2]) << 8) | static_cast<uint32_t>(bytes[at + 3]);
}

uint16_t ReadLE16(std::span<const uint8_t> bytes, int64_t offset) {
    RequireRange(offset, 2, bytes.size());
    const auto at = static_cast<size_t>(offset);
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t ReadLE32(std::span<const uint8_t> bytes, int64_t offset) {
    RequireRange(offset, 4, bytes.size());
    const auto at = static_cast<size_t>(offset);
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

void WriteU8(std::span<uint8_t> bytes, int64_t offset, uint8_t value) {
    RequireRange(offset, 1, bytes.size());
    bytes[static_cast<size_t>(offset)] = value;
}

void WriteBE16(std::span<uint8_t> bytes, int64_t offset, uint16_t value) {
    RequireRange(offset, 2, bytes.size());
    const auto at = static_cast<size_t>(offset);
    bytes[at] = static_cast<uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<uint8_t>(value);
}

void WriteBE32(std::span<uint8_t> bytes, int64_t offset, uint32_t value) {
    RequireRange(offset, 4, bytes.size());
    const auto at = static_cast<size_t>(offset);
    bytes[at] = static_cast<uint8_t>(value >> 24);
    bytes[at + 1] = static_cast<uint8_t>(value >> 16);
    bytes[at + 2] = static_cast<uint8_t>(value >> 8);
    bytes[at + 3] = static_cast<uint8_t>(value);
}

void WriteLE16(std::span<uint8_t> bytes, int64_t offset, uint16_t value) {
    RequireRange(offset, 2, bytes.size());
    const auto at = static_cast<size_t>(offset);
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void WriteLE32(std::span<uint8_t> bytes, int64_t offset, uint32_t value) {
    RequireRange(offset, 4, bytes.size());
    const auto at = static_cast<size_t>(offset);
    // Byte k takes bits 8k to 8k+7: 0x11223344 is stored as 44 33 22 11.
    for (size_t k = 0; k < 4; ++k) bytes[at + k] = static_cast<uint8_t>(value >> (8 * k));
}

std::span<const uint8_t> SliceOf(std::span<const uint8_t> bytes, int64_t offset, int64_t length) {
    RequireRange(offset, length, bytes.size());
    // An offset equal to the size with length 0 gives an empty span.
    return bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(length));
}

void CopyInto(std::span<uint8_t> bytes, int64_t offset, std::span<const uint8_t> source) {
    RequireRange(offset, static_cast<int64_t>(source.size()), bytes.size());
    // The copy runs forward, so bytes + offset must not lie inside source. An empty source writes
    // nothing, but its offset is still checked.
    std::copy(source.begin(), source.end(), bytes.begin() + static_cast<ptrdiff_t>(offset));
}

}  // namespace kestrane
