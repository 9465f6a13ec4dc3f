#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kestrane {

// MD5 (RFC 1321) and SHA-1 (FIPS 180-4) of a whole byte string: the checksums ROM sites and
// patch readmes give for a ROM image, beside its CRC-32 (Crc32.h).
std::array<uint8_t, 16> Md5(std::span<const uint8_t> bytes);
std::array<uint8_t, 20> Sha1(std::span<const uint8_t> bytes);

// A file's CRC32, MD5 and SHA-1, each in uppercase hexadecimal as ROM sites print them
// (the CRC32 as 8 digits).
struct FileDigests {
    std::string crc32;
    std::string md5;
    std::string sha1;
};
FileDigests DigestsOf(std::span<const uint8_t> bytes);

}  // namespace kestrane
