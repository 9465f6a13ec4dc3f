#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "util/ByteAccess.h"
#include "util/Error.h"
#include "util/HexText.h"

namespace kestrane {
namespace {

TEST(FitsIn, ChecksRangesWithoutOverflow) {
    EXPECT_TRUE(FitsIn(0, 0, 0));
    EXPECT_TRUE(FitsIn(0, 8, 8));
    EXPECT_TRUE(FitsIn(8, 0, 8));
    EXPECT_FALSE(FitsIn(8, 1, 8));
    EXPECT_FALSE(FitsIn(-1, 1, 8));
    EXPECT_FALSE(FitsIn(0, -1, 8));
    EXPECT_FALSE(FitsIn(INT64_MAX, 2, 8));
    EXPECT_FALSE(FitsIn(4, INT64_MAX, 8));
}

TEST(ByteAccess, ReadsAndWritesBigEndian) {
    std::vector<uint8_t> bytes(8, 0);
    WriteBE32(bytes, 0, 0x00080000);
    WriteBE16(bytes, 4, 0x0EEE);
    WriteU8(bytes, 7, 0xF1);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x08, 0x00, 0x00, 0x0E, 0xEE, 0x00, 0xF1}));
    EXPECT_EQ(ReadBE32(bytes, 0), 0x80000u);
    EXPECT_EQ(ReadBE16(bytes, 4), 0x0EEE);
    EXPECT_EQ(ReadU8(bytes, 7), 0xF1);
}

TEST(ByteAccess, SwappedValuesWrittenLowByteFirstLandBigEndian) {
    std::vector<uint8_t> bytes(6, 0);
    WriteLE32(bytes, 0, Swap32(0x00080000));
    WriteLE16(bytes, 4, static_cast<uint16_t>(Swap16(0x0EEE)));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x08, 0x00, 0x00, 0x0E, 0xEE}));
    WriteLE32(bytes, 1, 0x11223344);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x44, 0x33, 0x22, 0x11, 0xEE}));
    EXPECT_EQ(ReadLE32(bytes, 1), 0x11223344u);
    EXPECT_EQ(ReadLE16(bytes, 4), 0xEE11);
    EXPECT_EQ(ReadLE32(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}, 0), 0xFFFFFFFFu);
}

TEST(ByteAccess, RefusesEveryFieldPastTheEnd) {
    std::vector<uint8_t> bytes(6, 0xAA);
    const std::vector<uint8_t> before = bytes;
    EXPECT_THROW(ReadBE32(bytes, 3), Error);
    EXPECT_THROW(ReadBE16(bytes, 5), Error);
    EXPECT_THROW(ReadU8(bytes, 6), Error);
    EXPECT_THROW(ReadU8(bytes, -1), Error);
    EXPECT_THROW(ReadLE32(bytes, 3), Error);
    EXPECT_THROW(ReadLE16(bytes, 5), Error);
    EXPECT_THROW(WriteBE32(bytes, 4, 0), Error);
    EXPECT_THROW(WriteLE32(bytes, 3, 0), Error);
    EXPECT_THROW(WriteLE16(bytes, 5, 0), Error);
    EXPECT_THROW(CopyInto(bytes, 5, std::vector<uint8_t>(2)), Error);
    EXPECT_THROW(SliceOf(bytes, 2, 5), Error);
    EXPECT_EQ(bytes, before);
}

}  // namespace
}  // namespace kestrane
