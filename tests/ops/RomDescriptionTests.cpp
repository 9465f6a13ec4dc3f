// What a ROM image is, as info and the browser page show it: read from bytes alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RomFixtures.h"
#include "ops/IntroOperations.h"
#include "ops/OpsReasons.h"
#include "ops/RomDescription.h"
#include "rom/intro/LineExtension.h"
#include "picture/PixelMap.h"
#include "rom/intro/IntroLayout.h"
#include "util/ByteAccess.h"

namespace kestrane {
namespace {

using fixtures::MakeTestPayload;
using fixtures::MakeTestRom;
using fixtures::TestPayloadPalette;
using fixtures::TestRomSize;

TEST(DescribeRom, AnImageWithoutTheIntroIsCheckedAsInstallWouldAppendIt) {
    Bytes rom = MakeTestRom();
    rom[0x100] = 'X';  // no "SEGA": install would warn
    const RomDescription facts = DescribeRom(rom);
    EXPECT_EQ(facts.size, TestRomSize);
    EXPECT_EQ(facts.gameSize, TestRomSize);
    EXPECT_FALSE(facts.intro);
    ASSERT_EQ(facts.findings.size(), 1u);
    EXPECT_EQ(facts.findings[0].kind, RomCheckKind::MissingSega);
    EXPECT_EQ(facts.findings, CheckRom(rom, IntroExtentAt(TestRomSize, NewestIntroBlockLength), IntroWrite::Install));
}

// Measured by the block the shipped program makes (2.0's 38912 bytes), not 1.x's: a game that
// leaves room for 37344 bytes below 4 MiB but not for 38912 is told that the intro would not
// fit, as the install then refuses it.
TEST(DescribeRom, AnImageWithoutTheIntroIsMeasuredByTheShippedBlock) {
    const Bytes rom = MakeTestRom(0x400000 - 38000);
    const RomDescription facts = DescribeRom(rom);
    ASSERT_EQ(facts.findings.size(), 1u);
    EXPECT_EQ(facts.findings[0].kind, RomCheckKind::PastCartridgeWindow);
    EXPECT_EQ(NewestIntroBlockLength, MoreColoursBlockLength);
}

TEST(DescribeRom, ReadsTheInstalledIntrosPaletteLinesSpeedAndRewind) {
    PaletteLines lines;
    lines.tileLine.fill(0);
    lines.tileLine[7] = 2;
    lines.extra[0].fill(0x0222);
    lines.extra[1].fill(0x0444);
    lines.extra[2].fill(0x0666);  // no tile uses line 3: it is not the picture's
    const Bytes image =
        InstallIntro(MakeTestRom(), MakeTestPayload(),
                     {.changes = {.picture = {.pixelMap = PixelMapWithLines(Bytes(PixelMapSize, 0x11), lines)},
                                  .playback = {.speed = 48, .autoRewind = false}}})
            .image;
    const RomDescription facts = DescribeRom(image);
    ASSERT_TRUE(facts.intro);
    const IntroDescription& intro = *facts.intro;
    EXPECT_EQ(intro.start, TestRomSize);
    EXPECT_TRUE(intro.marked);
    EXPECT_EQ(intro.palette, TestPayloadPalette());
    ASSERT_EQ(intro.pictureLines.size(), 2u);
    EXPECT_EQ(intro.pictureLines[0], lines.extra[0]);
    EXPECT_EQ(intro.pictureLines[1], lines.extra[1]);
    EXPECT_EQ(intro.Speed(), 48);
    EXPECT_EQ(intro.AutoRewind(), false);
    // The game's checksum is taken over the game alone.
    EXPECT_EQ(facts.gameSize, TestRomSize);
    EXPECT_EQ(facts.size, static_cast<int64_t>(image.size()));
}

TEST(DescribeRom, SaysUnknownForBytesNoChoiceGivesAndReadsAPlaceWithoutTheMark) {
    Bytes image = InstallIntro(MakeTestRom(), MakeTestPayload(), {}).image;
    WriteU8(image, TestRomSize + SpeedOffset, 0x17);
    WriteU8(image, TestRomSize + RewindOffset, 0x33);
    const IntroDescription intro = *DescribeRom(image).intro;
    EXPECT_EQ(intro.Speed(), std::nullopt);
    EXPECT_EQ(intro.AutoRewind(), std::nullopt);
    EXPECT_EQ(intro.speedByte, 0x17);

    const RomDescription elsewhere = DescribeRom(image, 0x200);
    ASSERT_TRUE(elsewhere.intro);
    EXPECT_FALSE(elsewhere.intro->marked);
    EXPECT_EQ(elsewhere.intro->start, 0x200);
}

TEST(LocateIntro, FindsTheIntroOrSaysWhyNot) {
    const Bytes installed = InstallIntro(MakeTestRom(), MakeTestPayload(), {}).image;
    struct Case {
        const char* name;
        Bytes image;
        std::optional<int64_t> introAt;
        std::optional<int64_t> found;
        ErrorReason reason;
    };
    const std::vector<Case> cases = {
        {"where the reset vector points", installed, {}, TestRomSize, {}},
        {"at the place given", installed, 0x200, 0x200, {}},
        {"no intro", MakeTestRom(), {}, {}, OpsReason::NoIntroFound},
        {"no room for a block at the place given",
         installed,
         static_cast<int64_t>(installed.size()) - 4,
         {},
         OpsReason::NoIntroBlockInFile},
        {"a place before the file", installed, -2, {}, OpsReason::NoIntroBlockInFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_EQ(LocateIntro(c.image, c.introAt), c.found);
        } catch (const Error& error) {
            EXPECT_FALSE(c.found);
            EXPECT_EQ(error.reason(), c.reason);
            EXPECT_TRUE(error.facts().file.empty());
        }
    }
}

}  // namespace
}  // namespace kestrane
