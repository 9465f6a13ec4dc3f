#pragma once

#include <cstdint>
#include <vector>

// Patch appliers written for the tests from the published descriptions of the two
// formats, sharing no code with the writers they check.
namespace kestrane::extras {

using ByteVector = std::vector<uint8_t>;

// The CRC-32 of zlib, bit by bit (the writer uses a table).
uint32_t ReferenceCrc32(const ByteVector& bytes);

// Applies a BPS patch; throws std::runtime_error when the patch is malformed, the
// source's size or CRC does not match, or the result's CRC does not.
ByteVector ApplyBps(const ByteVector& patch, const ByteVector& source);

// One record of an IPS patch as a reader sees it.
struct IpsRecord {
    uint32_t offset = 0;
    uint32_t size = 0;  // bytes written
    bool run = false;
};

// Applies an IPS patch, honouring the 3-byte truncation size after "EOF"; throws
// std::runtime_error when the patch is malformed. records, when given, receives every
// record read.
ByteVector ApplyIps(const ByteVector& patch, const ByteVector& source,
                    std::vector<IpsRecord>* records = nullptr);

}  // namespace kestrane::extras
