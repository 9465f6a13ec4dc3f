// What install gained: patches of the installation and the checks before the first write.

#include <gtest/gtest.h>

#include "ExtrasTestSupport.h"
#include "PatchAppliers.h"
#include "RomFixtures.h"
#include "rom/IntroBlock.h"
#include "util/ByteAccess.h"

namespace kestrane::extras {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temp_ folder with a payload and a pixel map written before it starts, so
// tests can change files without seeing each other's.
class InstallCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteTestFile(payload_, fixtures::MakeTestPayload());
        // 35840 bytes is the length of a pixel map without palette lines, so install takes it as a
        // whole picture.
        WriteTestFile(pixelMap_, fixtures::MakePattern(35840, 0x3C));
    }

    // Without --output among the options, install rewrites rom itself, so tests that pass none
    // read the result back from the same path.
    CliResult Install(const fs::path& rom, const std::vector<std::string>& options) {
        std::vector<std::string> args = {"install", rom.string(), "--payload", payload_.string()};
        args.insert(args.end(), options.begin(), options.end());
        return RunCliCommand(args);
    }

    // Must stay declared before the two paths: members are initialised in declaration order, and
    // both paths are built from temp_.
    TempFolder temp_;
    fs::path payload_ = temp_ / "int.dll";
    fs::path pixelMap_ = temp_ / "picture.bin";
};

struct PatchedGame {
    std::string name;
    size_t size;
    bool toOutput;
};

// GoogleTest finds this by argument lookup and prints the name in failures instead of the raw
// bytes of the struct.
void PrintTo(const PatchedGame& c, std::ostream* os) {
    *os << c.name;
}

class InstallWithPatches : public InstallCommand, public ::testing::WithParamInterface<PatchedGame> {};

TEST_P(InstallWithPatches, BothPatchesRebuildThePatchedRomFromTheOriginal) {
    const fs::path rom = temp_ / "game.bin";
    // Kept in memory because the in-place cases overwrite the file, and both patches have to be
    // applied to the bytes from before the install.
    const Bytes original = fixtures::MakeTestRom(GetParam().size);
    WriteTestFile(rom, original);
    // With toOutput false, --output names the ROM itself, which install accepts as an edit in
    // place.
    const fs::path output = GetParam().toOutput ? temp_ / "patched.bin" : rom;
    const fs::path bps = temp_ / "game.bps";
    const fs::path ips = temp_ / "game.ips";
    const CliResult result = Install(rom, {"--output", output.string(), "--pixel-map", pixelMap_.string(),
                                           "--speed", "32", "--bps", bps.string(), "--ips", ips.string()});
    ASSERT_EQ(result.status, 0) << Describe(result);
    const Bytes patched = ReadTestFile(output);
    // Had the install changed nothing, patches without any effect would pass the two comparisons
    // below.
    ASSERT_NE(patched, original);
    EXPECT_EQ(ApplyBps(ReadTestFile(bps), original), patched);
    EXPECT_EQ(ApplyIps(ReadTestFile(ips), original), patched);
    EXPECT_NE(result.out.find("game.bps"), std::string::npos) << Describe(result);
    EXPECT_NE(result.out.find("game.ips"), std::string::npos) << Describe(result);
}

INSTANTIATE_TEST_SUITE_P(Games, InstallWithPatches,
                         ::testing::Values(PatchedGame{"InPlace", fixtures::TestRomSize, false},
                                           PatchedGame{"ToOutput", fixtures::TestRomSize, true},
                                           PatchedGame{"OddSized", fixtures::TestRomSize + 1, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(InstallCommand, APatchNamedLikeTheRomIsRefusedBeforeAnythingIsWritten) {
    const fs::path rom = temp_ / "game.bin";
    WriteTestFile(rom, fixtures::MakeTestRom());
    // The patch would replace the ROM it is made from, so this counts as a usage fault, status 2,
    // not as a failed install.
    const CliResult result = Install(rom, {"--ips", rom.string()});
    EXPECT_EQ(result.status, 2) << Describe(result);
    EXPECT_EQ(ReadTestFile(rom), fixtures::MakeTestRom());
}

TEST_F(InstallCommand, AnInterleavedSmdDumpIsRefusedWithTheAdviceAndNothingIsWritten) {
    const fs::path rom = temp_ / "game.smd";
    // A 512-byte header and eight blocks of 16384 bytes, 131584 bytes in all; the marks set at
    // offsets 8 and 9 are what tells an SMD header.
    Bytes dump(512 + 16384 * 8, 0x00);
    dump[8] = 0xAA;
    dump[9] = 0xBB;
    WriteBE32(dump, 4, 0x200);
    WriteTestFile(rom, dump);
    const fs::path output = temp_ / "out.bin";
    const fs::path bps = temp_ / "out.bps";
    const CliResult result = Install(rom, {"--output", output.string(), "--bps", bps.string()});
    EXPECT_EQ(result.status, 1) << Describe(result);
    EXPECT_NE(result.err.find("SMD"), std::string::npos) << Describe(result);
    EXPECT_NE(result.err.find("Convert it to a plain"), std::string::npos) << Describe(result);
    EXPECT_EQ(ReadTestFile(rom), dump);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(fs::exists(bps));
}

TEST_F(InstallCommand, WarningsGoToStderrAndTheInstallGoesAhead) {
    Bytes noSega = fixtures::MakeTestRom();
    // Breaks the word "SEGA" at its first letter; the warning gives the same offset in
    // hexadecimal, as 100.
    noSega[0x100] = 'X';
    const fs::path rom = temp_ / "no-sega.bin";
    WriteTestFile(rom, noSega);
    const CliResult result = Install(rom, {});
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_NE(result.err.find("warning: " + rom.string() + ": "), std::string::npos) << Describe(result);
    EXPECT_NE(result.err.find("no \"SEGA\" at 100"), std::string::npos) << Describe(result);
    // The file grows by exactly the payload, so the warning did not stop the install from writing.
    EXPECT_EQ(ReadTestFile(rom).size(), noSega.size() + fixtures::TestPayloadSize);
}

TEST_F(InstallCommand, AnIntroPastTheCartridgeWindowIsRefusedByTheCheck) {
    const fs::path rom = temp_ / "big.bin";
    // The ROM alone fits: 0x400000 - 0x3F8000 leaves 32768 bytes below 4 MiB, which the test
    // expects to be too few for the intro.
    WriteTestFile(rom, fixtures::MakeTestRom(0x3F8000));
    const CliResult result = Install(rom, {});
    EXPECT_EQ(result.status, 1) << Describe(result);
    EXPECT_NE(result.err.find("4 MiB"), std::string::npos) << Describe(result);
    EXPECT_EQ(ReadTestFile(rom), fixtures::MakeTestRom(0x3F8000));
}

}  // namespace
}  // namespace kestrane::extras
