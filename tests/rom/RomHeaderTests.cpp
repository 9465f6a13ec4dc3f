// The cartridge header: its title and vectors, and the checksum of the game's words.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "RomFixtures.h"
#include "rom/RomHeader.h"

namespace kestrane {
namespace {

using fixtures::MakeTestRom;

TEST(RomHeader, ReadsTitleAndVectors) {
    const RomHeader header = ReadRomHeader(MakeTestRom());
    EXPECT_EQ(header.systemName, "SEGA GENESIS");
    EXPECT_EQ(header.Title(), fixtures::TestRomTitle);
    EXPECT_TRUE(header.hasVectors);
    EXPECT_EQ(header.resetVector, 0x200u);
    EXPECT_EQ(header.stackPointer, 0xFFFFFE00u);

    Bytes image = MakeTestRom();
    std::fill(image.begin() + 0x150, image.begin() + 0x180, ' ');
    image[0x120] = 0x82;  // a byte outside ASCII
    EXPECT_EQ(ReadRomHeader(image).Title()[0], '?');

    const RomHeader tiny = ReadRomHeader(Bytes(4, 0));
    EXPECT_FALSE(tiny.hasVectors);
    EXPECT_EQ(tiny.Title(), "");
}

// Whole words from 0x200 to the end address: a lone byte at an even end address is left
// out, as games that add words leave it out.
TEST(RomHeader, ChecksumAddsTheWordsUpToTheEndAddress) {
    Bytes image(0x210, 0);
    image[0x18E] = 0x03;
    image[0x18F] = 0x05;
    const std::vector<uint8_t> words{0x01, 0x02, 0x02, 0x03, 0xFF};
    std::copy(words.begin(), words.end(), image.begin() + 0x200);
    const struct {
        uint32_t end;
        std::optional<uint16_t> sum;
    } cases[] = {{0x201, 0x0102}, {0x202, 0x0102}, {0x203, 0x0305}, {0x204, 0x0305},
                 {0x205, 0x0205}, {0x1FF, 0},      {0x210, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        for (int i = 0; i < 4; ++i) image[0x1A4 + i] = static_cast<uint8_t>(c.end >> (24 - 8 * i));
        const auto check = CheckHeaderChecksum(image, static_cast<int64_t>(image.size()));
        ASSERT_TRUE(check);
        EXPECT_EQ(check->stored, 0x0305);
        EXPECT_EQ(check->endAddress, c.end);
        EXPECT_EQ(check->computed, c.sum);
        EXPECT_EQ(check->Matches(), c.sum == 0x0305);
    }
    // Only the game's bytes count: the end address past them gives no sum.
    EXPECT_FALSE(CheckHeaderChecksum(image, 0x203)->computed);
    EXPECT_FALSE(CheckHeaderChecksum(image, 0x1A7));
}

}  // namespace
}  // namespace kestrane
