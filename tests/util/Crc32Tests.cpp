// The table-driven CRC-32 against the check value and the bit-by-bit reference.

#include <gtest/gtest.h>

#include <string>

#include "PatchAppliers.h"
#include "util/Crc32.h"

namespace kestrane::extras {
namespace {

TEST(Crc32, MatchesTheCheckValueAndTheBitwiseReference) {
    const std::string check = "123456789";
    EXPECT_EQ(Crc32(ByteVector(check.begin(), check.end())), 0xCBF43926u);
    EXPECT_EQ(Crc32({}), 0u);
    const ByteVector noise = Random(4097, 11);
    EXPECT_EQ(Crc32(noise), ReferenceCrc32(noise));
}

}  // namespace
}  // namespace kestrane::extras
