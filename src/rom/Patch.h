#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kestrane {

// Patch files that turn a ROM image as it was into the ROM image as patched, so that
// users can share their work without sharing the ROM.

// A BPS ("beat") patch: "BPS1", the source, target and metadata sizes as varints, the
// actions (SourceRead, TargetRead, SourceCopy, TargetCopy), then the CRC-32s of the
// source, the target and the patch before its own CRC. Any pair of images can be
// represented; the patch reuses unchanged source bytes and repeated target runs.
std::vector<uint8_t> MakeBpsPatch(std::span<const uint8_t> source, std::span<const uint8_t> target,
                                  std::string_view metadata = {});

// Largest file an IPS patch can address: offsets are 3 bytes.
inline constexpr int64_t IpsAddressLimit = 0x1000000;
// The offset that reads as the "EOF" end marker; no record may start there.
inline constexpr int64_t IpsEofOffset = 0x454F46;

// An IPS patch: "PATCH", records of a 3-byte offset, a 2-byte size and the bytes (size 0
// introduces a run: a 2-byte count and one byte), "EOF", and, when the target is shorter
// than the source, the 3-byte truncation size that common appliers honour. Throws
// Error(TooBig) when the target is 16 MiB or larger, or when a change lies at an offset
// the format cannot name.
std::vector<uint8_t> MakeIpsPatch(std::span<const uint8_t> source, std::span<const uint8_t> target);

}  // namespace kestrane
