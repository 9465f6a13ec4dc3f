#include <gtest/gtest.h>

#include "RomFixtures.h"
#include "rom/RomReasons.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/IntroLayout.h"
#include "rom/ReopenIntro.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
#include "util/ByteAccess.h"
#include "util/Error.h"

namespace kestrane {
namespace {

using fixtures::MakeTestPayload;
using fixtures::MakeTestRom;
using fixtures::TestRomSize;

TEST(FindInstalledIntro, FollowsTheResetVectorToTheMark) {
    Bytes image = MakeTestRom();
    EXPECT_FALSE(FindInstalledIntro(std::span<const uint8_t>(image)));
    InsertIntroBlock(image, TestRomSize, MakeTestPayload());
    // Inserted, but the console still starts the game.
    EXPECT_FALSE(FindInstalledIntro(std::span<const uint8_t>(image)));
    EXPECT_TRUE(HasIntroMark(image, TestRomSize));
    ApplyIntroPointer(image, TestRomSize);
    EXPECT_EQ(FindInstalledIntro(std::span<const uint8_t>(image)), TestRomSize);
    EXPECT_EQ(IntroVersionAt(image, TestRomSize), (IntroVersion{1, 0}));
}

TEST(FindInstalledIntro, IgnoresVectorsThatLeadNowhere) {
    Bytes installed = MakeTestRom();
    InsertIntroBlock(installed, TestRomSize, MakeTestPayload());
    ApplyIntroPointer(installed, TestRomSize);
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
        WriteBE32(image, 4, c.vector);
        if (c.truncateTo) image.resize(c.truncateTo);
        if (c.spoilMarkAt >= 0) image[static_cast<size_t>(c.spoilMarkAt)] ^= 0x20;
        EXPECT_FALSE(FindInstalledIntro(std::span<const uint8_t>(image)));
    }
    EXPECT_FALSE(FindInstalledIntro(std::span<const uint8_t>(Bytes{0, 0, 0})));
}

// A ROM image with an installed payload of size bytes whose mark gives version major.minor.
Bytes InstalledWithVersion(size_t size, uint8_t major, uint8_t minor) {
    Bytes payload = MakeTestPayload(size);
    payload[static_cast<size_t>(IntroVersionOffset)] = major;
    payload[static_cast<size_t>(IntroVersionOffset) + 1] = minor;
    Bytes image = MakeTestRom();
    InsertIntroBlock(image, TestRomSize, payload);
    ApplyIntroPointer(image, TestRomSize);
    return image;
}

// An intro of one of our own versions knows its block's length: a file that ends inside it is
// cut short; a block of another version, or of the tests' 1.0, may be of any length.
TEST(CutShortIntro, IsAnOwnVersionsBlockThatTheFileEndsInside) {
    const int64_t whole = IntroBlockSpan;
    const struct {
        const char* what;
        uint8_t major, minor;
        size_t payload;
        int64_t keep;  // the bytes of the block left in the file; 0: all
        std::optional<CutIntro> cut;
    } cases[] = {
        {"1.3 whole", 1, 3, size_t(whole), 0, std::nullopt},
        {"1.3 cut in the picture", 1, 3, size_t(whole), 19148, CutIntro{19148, whole}},
        {"1.3 cut one byte short", 1, 3, size_t(whole), whole - 1, CutIntro{whole - 1, whole}},
        {"1.3 cut just past its mark", 1, 3, size_t(whole), IntroVersionOffset + 2,
         CutIntro{IntroVersionOffset + 2, whole}},
        {"1.1 cut", 1, 1, size_t(whole), 5000, CutIntro{5000, whole}},
        {"1.2 cut", 1, 2, size_t(whole), 36000, CutIntro{36000, whole}},
        {"1.3 padded past its block", 1, 3, size_t(whole) + 4096, 0, std::nullopt},
        {"a short payload of 1.0", 1, 0, 1024, 0, std::nullopt},
        {"a short payload of another version", 2, 7, 2000, 0, std::nullopt},
        {"a short payload of 0.3", 0, 3, 4096, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = InstalledWithVersion(c.payload, c.major, c.minor);
        if (c.keep) image.resize(static_cast<size_t>(TestRomSize + c.keep));
        EXPECT_EQ(CutShortIntro(image, TestRomSize), c.cut);
        ASSERT_EQ(FindInstalledIntro(std::span<const uint8_t>(image)), TestRomSize);
    }
    EXPECT_EQ(OwnIntroBlockLength({1, 3}), whole);
    EXPECT_EQ(OwnIntroBlockLength({1, 0}), std::nullopt);
    EXPECT_FALSE(CutShortIntro(MakeTestRom(), TestRomSize));  // no block at all
}

TEST(OpenInstalledIntro, RefusesACutShortIntroNamingTheFile) {
    Bytes image = InstalledWithVersion(size_t(IntroBlockSpan), 1, 3);
    image.resize(static_cast<size_t>(TestRomSize + 19148));
    try {
        OpenInstalledIntro("/roms/cut.bin", image);
        FAIL() << "opened";
    } catch (const Error& error) {
        EXPECT_EQ(error.reason(), RomReason::IntroCutShort);
        EXPECT_STREQ(error.what(),
                     "The intro at 0x80000 in \"/roms/cut.bin\" is damaged: the file ends after 19148 of its 37344 "
                     "bytes, so it cannot be edited.");
    }
    // A short payload of another version opens as it always has.
    const Bytes own = InstalledWithVersion(2000, 2, 7);
    const std::optional<ReopenedRom> opened = OpenInstalledIntro("/roms/own.bin", own);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->RomSize, TestRomSize);
}

}  // namespace
}  // namespace kestrane
