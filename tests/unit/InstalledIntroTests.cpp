/*
 * Checks how an installed intro is found in a ROM image, and how the header's title and vectors
 * are read. The images are built in memory: ApplyInsertIntro puts the intro at TestRomSize, and
 * ApplyIntroPointer then makes the reset vector lead there. FindInstalledIntro has to report the
 * intro only after both steps.
 */
#include <gtest/gtest.h>

#include "RomFixtures.h"
#include "rom/InstalledIntro.h"
#include "rom/IntroBlock.h"
#include "rom/RomHeader.h"
#include "rom/RomOperations.h"
#include "util/ByteAccess.h"

namespace kestrane {
namespace {

using fixtures::MakeTestPayload;
using fixtures::MakeTestRom;
using fixtures::TestRomSize;

TEST(FindInstalledIntro, FollowsTheResetVectorToTheMark) {
    Bytes image = MakeTestRom();
    EXPECT_FALSE(FindInstalledIntro(std::span<const uint8_t>(image)));
    ApplyInsertIntro(image, TestRomSize, MakeTestPayload());
    // Inserted, but the console still starts the game.
    EXPECT_FALSE(FindInstalledIntro(std::span<const uint8_t>(image)));
    EXPECT_TRUE(HasIntroMark(image, TestRomSize));
    ApplyIntroPointer(image, TestRomSize);
    EXPECT_EQ(FindInstalledIntro(std::span<const uint8_t>(image)), TestRomSize);
    EXPECT_EQ(IntroVersionAt(image, TestRomSize), (IntroVersion{1, 0}));
}

TEST(FindInstalledIntro, IgnoresVectorsThatLeadNowhere) {
    Bytes installed = MakeTestRom();
    ApplyInsertIntro(installed, TestRomSize, MakeTestPayload());
    ApplyIntroPointer(installed, TestRomSize);
    // Each case damages a fresh copy of a correctly installed image in one way. A truncateTo of 0
    // leaves the length alone, and a spoilMarkAt of -1 leaves the mark alone.
    const struct {
        const char* what;
        uint32_t vector;
        size_t truncateTo;
        int64_t spoilMarkAt;
    } cases[] = {
        {"vector past the end", 0x00FFFFF0, 0, -1},
        {"odd vector", TestRomSize + 1, 0, -1},
        {"vector into the vector table", 0, 0, -1},
        {"mark cut off", TestRomSize, TestRomSize + IntroVersionOffset + 1, -1},
        {"mark spoilt", TestRomSize, 0, TestRomSize + IntroMarkOffset + 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = installed;
        // The reset vector is the big-endian long at offset 4, after the initial stack pointer.
        WriteBE32(image, 4, c.vector);
        if (c.truncateTo) image.resize(c.truncateTo);
        // XOR with a nonzero value is certain to change the byte, whatever it held.
        if (c.spoilMarkAt >= 0) image[static_cast<size_t>(c.spoilMarkAt)] ^= 0x20;
        EXPECT_FALSE(FindInstalledIntro(std::span<const uint8_t>(image)));
    }
    EXPECT_FALSE(FindInstalledIntro(std::span<const uint8_t>(Bytes{0, 0, 0})));
}

TEST(RomHeader, ReadsTitleAndVectors) {
    const RomHeader header = ReadRomHeader(MakeTestRom());
    EXPECT_EQ(header.systemName, "SEGA GENESIS");
    EXPECT_EQ(header.Title(), fixtures::TestRomTitle);
    EXPECT_TRUE(header.hasVectors);
    EXPECT_EQ(header.resetVector, 0x200u);
    EXPECT_EQ(header.stackPointer, 0xFFFFFE00u);

    Bytes image = MakeTestRom();
    // With the name at 0x150 blank, Title() falls back to the one at 0x120, where the byte outside
    // ASCII shows as a question mark.
    std::fill(image.begin() + 0x150, image.begin() + 0x180, ' ');
    image[0x120] = 0x82;  // a byte outside ASCII
    EXPECT_EQ(ReadRomHeader(image).Title()[0], '?');

    // Four bytes cannot hold the two vectors, which take eight.
    const RomHeader tiny = ReadRomHeader(Bytes(4, 0));
    EXPECT_FALSE(tiny.hasVectors);
    EXPECT_EQ(tiny.Title(), "");
}

}  // namespace
}  // namespace kestrane
