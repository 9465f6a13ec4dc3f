// The checks made before the intro is written into a ROM image, each on a crafted image, and
// the sentences that tell of what they find.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "RomFixtures.h"
#include "RomHeaderFields.h"
#include "rom/intro/IntroLayout.h"
#include "rom/RomChecks.h"
#include "util/ByteAccess.h"

namespace kestrane {
namespace {

using fixtures::WithProductField;
using fixtures::WithSaveRam;

Bytes InterleavedDump(size_t blocks) {
    Bytes dump(512 + 16384 * blocks, 0x00);
    dump[0] = static_cast<uint8_t>(blocks);
    dump[1] = 0x03;
    dump[8] = 0xAA;
    dump[9] = 0xBB;
    return dump;
}

IntroExtent AppendedTo(const Bytes& rom) {
    return IntroExtentAt(static_cast<int64_t>(rom.size() + rom.size() % 2), 37344);
}

struct CheckCase {
    std::string name;
    Bytes image;
    IntroExtent intro;
    std::vector<RomFinding> expected;
    IntroWrite write = IntroWrite::Install;
};

std::vector<CheckCase> CheckCases() {
    using K = RomCheckKind;
    using S = RomCheckSeverity;
    std::vector<CheckCase> cases;
    const Bytes plain = fixtures::MakeTestRom(0x80000);
    cases.push_back({"PlainRomPasses", plain, AppendedTo(plain), {}});

    const Bytes smd = InterleavedDump(32);
    cases.push_back({"InterleavedSmdIsRefused", smd, AppendedTo(smd), {{K::InterleavedSmd, S::Error}}});
    Bytes notSmd = plain;  // the mark alone, without the 512-byte header's length
    notSmd[8] = 0xAA;
    notSmd[9] = 0xBB;
    cases.push_back({"SmdMarkWithoutItsLayoutPasses", notSmd, AppendedTo(notSmd), {}});

    Bytes noSega = plain;
    noSega[0x100] = 'X';
    cases.push_back({"MissingSegaWarns", noSega, AppendedTo(noSega), {{K::MissingSega, S::Warning}}});
    const Bytes tiny(0x80, 0x00);
    cases.push_back({"TooShortForAHeaderWarns", tiny, AppendedTo(tiny), {{K::MissingSega, S::Warning}}});

    // A 2 MiB game with save RAM at 0x200001: the intro appended at 0x200000 lies under it.
    // An install is refused; an edit of an intro already there is only warned about.
    const Bytes twoMiB = WithSaveRam(fixtures::MakeTestRom(0x200000), 0x200001, 0x20FFFF);
    cases.push_back({"SaveRamOverTheIntroRefusesAnInstall",
                     twoMiB,
                     AppendedTo(twoMiB),
                     {{K::SaveRamOverIntro, S::Error, 0x200001, 0x20FFFF}}});
    cases.push_back({"SaveRamOverTheIntroWarnsBeforeAnEdit",
                     twoMiB,
                     AppendedTo(twoMiB),
                     {{K::SaveRamOverIntro, S::Warning, 0x200001, 0x20FFFF}},
                     IntroWrite::Edit});
    // Bank-switched cartridges map save RAM inside the game's ROM area, below the intro.
    const Bytes below = WithSaveRam(fixtures::MakeTestRom(0x300000), 0x200001, 0x203FFF);
    cases.push_back({"SaveRamBelowTheIntroPasses", below, AppendedTo(below), {}});
    const Bytes banked = WithSaveRam(fixtures::MakeTestRom(0x3D0000), 0x200001, 0x20FFFF);
    cases.push_back({"BankSwitchedSaveRamInsideTheGamePasses", banked, AppendedTo(banked), {}});
    const Bytes small = WithSaveRam(fixtures::MakeTestRom(0x80000), 0x200001, 0x20FFFF);
    cases.push_back({"SaveRamAboveTheIntroPasses", small, AppendedTo(small), {}});
    const IntroExtent endsJustBelow{0x200001 - 37344, 0x200001};
    cases.push_back({"SaveRamRightAfterTheIntroPasses", small, endsJustBelow, {}});
    const IntroExtent lastByteCovered{0x200002 - 37344, 0x200002};
    cases.push_back({"SaveRamFromTheIntrosLastByteIsRefused",
                     small,
                     lastByteCovered,
                     {{K::SaveRamOverIntro, S::Error, 0x200001, 0x20FFFF}}});
    const IntroExtent startsAtTheEnd{0x20FFFF, 0x20FFFF + 37344};
    cases.push_back({"SaveRamToTheIntrosFirstByteIsRefused",
                     small,
                     startsAtTheEnd,
                     {{K::SaveRamOverIntro, S::Error, 0x200001, 0x20FFFF}}});
    const IntroExtent startsJustAfter{0x210000, 0x210000 + 37344};
    cases.push_back({"SaveRamRightBeforeTheIntroPasses", small, startsJustAfter, {}});
    Bytes noMark = twoMiB;
    noMark[0x1B0] = ' ';
    // Without the mark the header declares no save RAM: only the default one is lost.
    cases.push_back({"SaveRamRangeWithoutRaMarkIsNoSaveRam",
                     noMark,
                     AppendedTo(noMark),
                     {{K::DefaultSaveRamLost, S::Warning, 0x200000, 0x200000 + 37344 - 1}}});

    // Genesis Plus GX gives a game of at most 2 MiB without a save RAM entry 64 KiB of save
    // RAM at 0x200000; an install that takes the image past 2 MiB takes it away.
    const auto defaultLost = [](int64_t start) {
        return RomFinding{K::DefaultSaveRamLost, S::Warning, start, start + 37344 - 1};
    };
    const Bytes twoMiBPlain = fixtures::MakeTestRom(0x200000);
    cases.push_back({"TwoMiBWithoutSaveRamWarnsOfTheDefaultSaveRam",
                     twoMiBPlain,
                     AppendedTo(twoMiBPlain),
                     {defaultLost(0x200000)}});
    const Bytes nearly = fixtures::MakeTestRom(0x1FC001);
    cases.push_back({"AnOddSizedGameGrownPastTwoMiBWarns", nearly, AppendedTo(nearly), {defaultLost(0x1FC002)}});
    const Bytes roomBelow = fixtures::MakeTestRom(0x200000 - 37344);
    cases.push_back({"AnIntroEndingAtTwoMiBKeepsTheDefaultSaveRam", roomBelow, AppendedTo(roomBelow), {}});
    const Bytes declared = WithSaveRam(fixtures::MakeTestRom(0x1FC000), 0x100001, 0x10FFFF);
    cases.push_back({"AGameThatDeclaresSaveRamHasNoDefaultToLose", declared, AppendedTo(declared), {}});
    const Bytes pastAlready = fixtures::MakeTestRom(0x200002);
    cases.push_back({"AGamePastTwoMiBHasNoDefaultToLose", pastAlready, AppendedTo(pastAlready), {}});
    cases.push_back({"AnEditLeavesTheLengthAndDoesNotWarn", twoMiBPlain, AppendedTo(twoMiBPlain), {},
                     IntroWrite::Edit});

    // Games that keep their saves in a serial EEPROM, known by their product code.
    const auto eeprom = [](S severity, int64_t first) { return RomFinding{K::EepromOverIntro, severity, first, 0x3FFFFF}; };
    const Bytes wilyWars = WithProductField(twoMiBPlain, "GM T-12046 -00");
    cases.push_back({"AnEepromGameIsRefusedAnIntroOverItsEeprom",
                     wilyWars,
                     AppendedTo(wilyWars),
                     {eeprom(S::Error, 0x200000), defaultLost(0x200000)}});
    cases.push_back({"AnEepromGameOnlyWarnsBeforeAnEdit",
                     wilyWars,
                     AppendedTo(wilyWars),
                     {eeprom(S::Warning, 0x200000)},
                     IntroWrite::Edit});
    const Bytes unpadded = WithProductField(twoMiBPlain, "GM MK-1215-00");
    cases.push_back({"AProductCodeWrittenWithoutPaddingIsKnown",
                     unpadded,
                     AppendedTo(unpadded),
                     {eeprom(S::Error, 0x200000), defaultLost(0x200000)}});
    const Bytes acclaim = WithProductField(fixtures::MakeTestRom(0x300000), "GM T-081326-00");
    cases.push_back({"AnEightCharacterProductCodeIsKnown",
                     acclaim,
                     AppendedTo(acclaim),
                     {eeprom(S::Error, 0x200000)}});
    const Bytes smallEeprom = WithProductField(fixtures::MakeTestRom(0x80000), "GM T-12046 -00");
    cases.push_back({"AnEepromGameWithTheIntroBelowItsEepromPasses", smallEeprom, AppendedTo(smallEeprom), {}});
    const Bytes otherGame = WithProductField(twoMiBPlain, "GM T-120466-00");
    cases.push_back({"AnotherProductCodeStartingAlikePasses",
                     otherGame,
                     AppendedTo(otherGame),
                     {defaultLost(0x200000)}});
    const Bytes jCart = WithProductField(fixtures::MakeTestRom(0x280000), "GM T-120096-50");
    cases.push_back({"AJCartsEepromLiesHigher", jCart, AppendedTo(jCart), {}});
    const Bytes jCartHigh = WithProductField(fixtures::MakeTestRom(0x300000), "GM T-120096-50");
    cases.push_back({"AJCartGameIsRefusedAnIntroOverItsEeprom",
                     jCartHigh,
                     AppendedTo(jCartHigh),
                     {eeprom(S::Error, 0x300000)}});

    const Bytes big = fixtures::MakeTestRom(0x3F8000);
    cases.push_back({"PastTheCartridgeWindowIsRefused",
                     big,
                     AppendedTo(big),
                     {{K::PastCartridgeWindow, S::Error, 0x3F8000, 0x3F8000 + 37344 - 1}}});
    const IntroExtent fits{0x400000 - 37344, 0x400000};
    cases.push_back({"EndingAtTheWindowsEdgePasses", big, fits, {}});
    return cases;
}

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class RomCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(RomCheck, FindsWhatTheImageHolds) {
    const CheckCase& c = GetParam();
    const std::vector<RomFinding> findings = CheckRom(c.image, c.intro, c.write);
    EXPECT_EQ(findings, c.expected);
    EXPECT_EQ(HasRomCheckError(findings), HasRomCheckError(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Images, RomCheck, ::testing::ValuesIn(CheckCases()),
                         [](const auto& info) { return info.param.name; });

TEST(RomCheckTexts, EveryFindingHasItsOwnSentenceWithItsAddresses) {
    const RomCheckKind kinds[] = {RomCheckKind::InterleavedSmd,      RomCheckKind::MissingSega,
                                  RomCheckKind::SaveRamOverIntro,    RomCheckKind::EepromOverIntro,
                                  RomCheckKind::PastCartridgeWindow, RomCheckKind::DefaultSaveRamLost};
    std::vector<std::string> seen;
    for (RomCheckKind kind : kinds) {
        const RomFinding finding{kind, RomCheckSeverity::Warning, 0x200001, 0x20FFFF};
        const std::string text = RomFindingText(finding);
        SCOPED_TRACE(text);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find('%'), std::string::npos);
        for (const std::string& other : seen) EXPECT_NE(text, other);
        seen.push_back(text);
    }
    const RomFinding saveRam{RomCheckKind::SaveRamOverIntro, RomCheckSeverity::Warning, 0x200001, 0x20FFFF};
    EXPECT_NE(RomFindingText(saveRam).find("200001-20FFFF"), std::string::npos);
    const RomFinding smd{RomCheckKind::InterleavedSmd, RomCheckSeverity::Error};
    EXPECT_NE(RomFindingText(smd).find("Convert it"), std::string::npos);
    // Addresses read as the header shows them, without "0x".
    EXPECT_EQ(RomFindingText(saveRam).find("0x"), std::string::npos);
}

}  // namespace
}  // namespace kestrane
