// The command line prints the ROM checks' warnings and refuses their errors before anything
// is written: install, edit and info on crafted images.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExtrasTestSupport.h"
#include "RomFixtures.h"
#include "RomHeaderFields.h"
#include "rom/intro/IntroLayout.h"

namespace kestrane::extras {
namespace {

using fixtures::WithProductField;
using fixtures::WithSaveRam;

// The command line prints warnings and refuses errors before anything is written.
class RomChecksOnTheCommandLine : public ::testing::Test {
  protected:
    std::filesystem::path Installed(Bytes rom, const std::string& name) {
        const auto path = temp_ / name;
        WriteTestFile(path, rom);
        const CliResult result = RunCliCommand({"install", path.string(), "--payload", payload_.string()});
        EXPECT_EQ(result.status, 0) << Describe(result);
        return path;
    }
    void SetUp() override { WriteTestFile(payload_, fixtures::MakeTestPayload()); }

    TempFolder temp_;
    std::filesystem::path payload_ = temp_ / "int.dll";
};

// An intro put in before the header declared save RAM over it (or by an older version).
std::filesystem::path UnderSaveRam(const std::filesystem::path& installed) {
    WriteTestFile(installed, WithSaveRam(ReadTestFile(installed), 0x200001, 0x20FFFF));
    return installed;
}

TEST_F(RomChecksOnTheCommandLine, InstallUnderSaveRamIsRefusedEvenWithForce) {
    const Bytes original = WithSaveRam(fixtures::MakeTestRom(0x200000), 0x200001, 0x20FFFF);
    const auto rom = temp_ / "sram.bin";
    WriteTestFile(rom, original);
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "--force" : "without --force");
        std::vector<std::string> args{"install", rom.string(), "--payload", payload_.string()};
        if (force) args.push_back("--force");
        const CliResult result = RunCliCommand(args);
        EXPECT_EQ(result.status, 1) << Describe(result);
        EXPECT_NE(result.err.find("save RAM at 200001-20FFFF, over the intro block"), std::string::npos)
            << Describe(result);
        EXPECT_EQ(ReadTestFile(rom), original);
    }
}

TEST_F(RomChecksOnTheCommandLine, AnEepromGameIsRefusedAndALostDefaultSaveRamWarned) {
    const Bytes eepromGame = WithProductField(fixtures::MakeTestRom(0x200000), "GM T-50396 -00");
    const auto rom = temp_ / "eeprom.bin";
    WriteTestFile(rom, eepromGame);
    CliResult result = RunCliCommand({"install", rom.string(), "--payload", payload_.string(), "--force"});
    EXPECT_EQ(result.status, 1) << Describe(result);
    EXPECT_NE(result.err.find("serial EEPROM that the cartridge answers for at 200000-3FFFFF"), std::string::npos)
        << Describe(result);
    EXPECT_EQ(ReadTestFile(rom), eepromGame);

    const auto plain = temp_ / "plain.bin";
    WriteTestFile(plain, fixtures::MakeTestRom(0x200000));
    result = RunCliCommand({"install", plain.string(), "--payload", payload_.string()});
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_NE(result.err.find("warning"), std::string::npos) << Describe(result);
    EXPECT_NE(result.err.find("save RAM at 200000-20FFFF; with the intro at 200000-2091DF"), std::string::npos)
        << Describe(result);
    EXPECT_GT(ReadTestFile(plain).size(), 0x200000u);
}

TEST_F(RomChecksOnTheCommandLine, SaveRamInsideTheGamesRomAreaIsNoConcern) {
    const auto rom = temp_ / "banked.bin";
    WriteTestFile(rom, WithSaveRam(fixtures::MakeTestRom(0x3D0000), 0x200001, 0x20FFFF));
    const CliResult result = RunCliCommand({"install", rom.string(), "--payload", payload_.string()});
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.err, "") << Describe(result);
}

TEST_F(RomChecksOnTheCommandLine, EditWarnsAboutSaveRamOverTheIntroAndStillWrites) {
    const auto rom = UnderSaveRam(Installed(fixtures::MakeTestRom(0x200000), "sram.bin"));
    const CliResult result = RunCliCommand({"edit", rom.string(), "--speed", "64"});
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_NE(result.err.find("warning"), std::string::npos) << Describe(result);
    EXPECT_NE(result.err.find("save RAM"), std::string::npos) << Describe(result);
    EXPECT_EQ(ReadTestFile(rom).at(0x200000 + SpeedOffset), 64);
}

TEST_F(RomChecksOnTheCommandLine, InfoListsWhatTheChecksFind) {
    struct Case {
        std::string name;
        Bytes rom;
        std::string expected;  // empty: no check line at all
    };
    Bytes noSega = fixtures::MakeTestRom();
    noSega[0x100] = 'X';
    const std::vector<Case> cases = {
        {"plain.bin", fixtures::MakeTestRom(), ""},
        {"no-sega.bin", noSega, "Check:         warning: The header has no \"SEGA\" at 100"},
        {"big.bin", fixtures::MakeTestRom(0x3F8000),
         "Check:         error: The intro block would lie at 3F8000-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rom = temp_ / c.name;
        WriteTestFile(rom, c.rom);
        const CliResult result = RunCliCommand({"info", rom.string()});
        EXPECT_EQ(result.status, 0) << Describe(result);
        if (c.expected.empty()) {
            EXPECT_EQ(result.out.find("Check:"), std::string::npos) << Describe(result);
        } else {
            EXPECT_NE(result.out.find(c.expected), std::string::npos) << Describe(result);
        }
    }
    // An installed intro is checked where it is, as an edit would be; without one, as an
    // install would be.
    const auto installed = UnderSaveRam(Installed(fixtures::MakeTestRom(0x200000), "sram.bin"));
    CliResult result = RunCliCommand({"info", installed.string()});
    EXPECT_NE(result.out.find("warning: The header declares save RAM at 200001-20FFFF"), std::string::npos)
        << Describe(result);
    const auto bare = temp_ / "bare-sram.bin";
    WriteTestFile(bare, WithSaveRam(fixtures::MakeTestRom(0x200000), 0x200001, 0x20FFFF));
    result = RunCliCommand({"info", bare.string()});
    EXPECT_NE(result.out.find("error: The header declares save RAM at 200001-20FFFF"), std::string::npos)
        << Describe(result);
}

}  // namespace
}  // namespace kestrane::extras
