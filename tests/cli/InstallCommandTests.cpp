#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

#include "CliRun.h"
#include "RomFixtures.h"
#include "util/ByteAccess.h"
#include "PatchAppliers.h"
#include "ExtrasTestSupport.h"
#include "cli/AutoPaletteArgs.h"
#include "cli/PictureArgs.h"
#include "picture/Bitmap.h"
#include "picture/BmpFile.h"
#include "rom/intro/IntroLayout.h"
#include "util/AppPaths.h"
#include "util/FileIo.h"

namespace kestrane::cli {
namespace {

namespace fs = std::filesystem;
using fixtures::MakePattern;
using fixtures::MakeTestPayload;
using fixtures::MakeTestRom;
using fixtures::ReadTestFile;
using fixtures::TempFolder;
using fixtures::WriteTestFile;

// The bytes that installing the test payload into the test ROM must give, built
// field by field from the layout.
Bytes ExpectedInstall(const Bytes& rom, const Bytes& payload, int64_t at) {
    Bytes image = rom;
    image[0] = 0x00;
    image.resize(static_cast<size_t>(at), 0xFF);
    image.insert(image.end(), payload.begin(), payload.end());
    for (int i = 0; i < 4; ++i) image[static_cast<size_t>(at) + 320 + i] = rom[4 + i];
    image[4] = static_cast<uint8_t>(at >> 24);
    image[5] = static_cast<uint8_t>(at >> 16);
    image[6] = static_cast<uint8_t>(at >> 8);
    image[7] = static_cast<uint8_t>(at);
    // From intro 1.4 on the block's words, and the filler byte before it as the low byte of
    // the game's last word, add up to 0, so that the sum from 0x200 is the game's.
    const std::string_view mark = "KESTRANE-INTRO";
    const bool marked = payload.size() >= 946 && std::equal(mark.begin(), mark.end(), payload.begin() + 928);
    if (marked && std::pair(payload[942], payload[943]) >= std::pair<uint8_t, uint8_t>(1, 4)) {
        uint16_t sum = rom.size() % 2 != 0 ? 0x00FF : 0;
        for (auto i = static_cast<size_t>(at); i + 1 < image.size(); i += 2) {
            sum = static_cast<uint16_t>(sum + ReadBE16(image, static_cast<int64_t>(i)));
        }
        WriteBE16(image, at + 944, static_cast<uint16_t>(ReadBE16(image, at + 944) - sum));
    }
    return image;
}

class InstallCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteTestFile(rom(), MakeTestRom());
        WriteTestFile(payload(), MakeTestPayload());
    }
    void TearDown() override { kestrane::testing::SetWriteFaultHook({}); }

    std::string rom() const { return (folder / "game.bin").string(); }
    std::string payload() const { return (folder / "test.dll").string(); }
    std::string path(const char* name) const { return (folder / name).string(); }

    TempFolder folder;
};

TEST_F(InstallCommand, AppendsThePayloadKeepsTheGamesVectorAndPointsAtTheIntro) {
    const CliResult result = RunCommandLine({"install", rom(), "--payload", payload()});
    ASSERT_EQ(result.status, ExitOk) << result.err;
    EXPECT_TRUE(result.err.empty());
    const Bytes image = ReadTestFile(rom());
    EXPECT_TRUE(image == ExpectedInstall(MakeTestRom(), MakeTestPayload(), 0x80000));
    // The spot checks of the layout, on top of the whole comparison.
    EXPECT_EQ(image.size(), 0x80000u + 2048u);
    EXPECT_EQ(Bytes(image.begin() + 4, image.begin() + 8), (Bytes{0x00, 0x08, 0x00, 0x00}));
    EXPECT_EQ(Bytes(image.begin() + 0x80140, image.begin() + 0x80144), (Bytes{0x00, 0x00, 0x02, 0x00}));
    EXPECT_EQ(image[0x802BA], fixtures::TestPayloadSpeed);
    EXPECT_EQ(image[0x802B3], fixtures::TestPayloadRewind);
    EXPECT_NE(result.out.find("80000"), std::string::npos);
    EXPECT_NE(result.out.find("80360"), std::string::npos);
    EXPECT_NE(result.out.find("88620"), std::string::npos);
}

TEST_F(InstallCommand, WithOutputOnlyTheCopyIsPatched) {
    fixtures::SetReadOnly(rom(), true);  // the input is only read
    const CliResult result =
        RunCommandLine({"install", rom(), "--output", path("out.bin"), "--payload", payload()});
    ASSERT_EQ(result.status, ExitOk) << result.err;
    EXPECT_TRUE(ReadTestFile(rom()) == MakeTestRom());
    EXPECT_TRUE(ReadTestFile(path("out.bin")) == ExpectedInstall(MakeTestRom(), MakeTestPayload(), 0x80000));
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"game.bin", "out.bin", "test.dll"}));
}

TEST_F(InstallCommand, PutsInPictureAndPaletteAndParameters) {
    WriteTestFile(path("pic.bin"), MakePattern(35840, 4));
    WriteTestFile(path("p.kstpal"), MakePattern(64, 8));
    fixtures::SetReadOnly(path("pic.bin"), true);
    fixtures::SetReadOnly(path("p.kstpal"), true);
    const CliResult result =
        RunCommandLine({"install", rom(), "--payload=" + payload(), "--pixel-map", path("pic.bin"),
                        "--palette", path("p.kstpal"), "--speed", "256", "--auto-rewind"});
    ASSERT_EQ(result.status, ExitOk) << result.err;
    Bytes expected = ExpectedInstall(MakeTestRom(), MakeTestPayload(), 0x80000);
    expected.resize(0x803E0 + 35840);
    const Bytes map = MakePattern(35840, 4);
    std::copy(map.begin(), map.end(), expected.begin() + 0x803E0);
    const Bytes palette = MakePattern(64, 8);
    std::copy(palette.begin(), palette.end(), expected.begin() + 0x80360);
    expected[0x802BA] = 0x00;
    expected[0x802B3] = 0xF1;
    EXPECT_TRUE(ReadTestFile(rom()) == expected);
}

TEST_F(InstallCommand, SuccessLinesNameEachFileAsGiven) {
    fs::create_directory(path("sub"));
    WriteTestFile(path("sub/pic.bin"), MakePattern(35840, 4));
    WriteTestFile(path("sub/p.kstpal"), MakePattern(64, 8));
    const CliResult result = RunCommandLine(
        {"install", rom(), "--payload", payload(), "--output", path("sub/out.bin"), "--pixel-map",
         path("sub/pic.bin"), "--palette", path("sub/p.kstpal"), "--bps", path("sub/out.bps")});
    ASSERT_EQ(result.status, ExitOk) << result.err;
    for (const std::string& line :
         {"Intro inserted into " + path("sub/out.bin") + " at 80000 from " + payload() + ";",
          "Picture " + path("sub/pic.bin") + " put in at 803E0.",
          "Palette file " + path("sub/p.kstpal") + " imported!",
          "Patch written to " + path("sub/out.bps") + " ("}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    }
}

TEST_F(InstallCommand, ChangesOnlyTheParametersThatAreGiven) {
    const struct {
        std::vector<std::string> options;
        uint8_t speed, rewind;
    } cases[] = {
        {{}, fixtures::TestPayloadSpeed, fixtures::TestPayloadRewind},
        {{"--speed", "0"}, 0x00, fixtures::TestPayloadRewind},
        {{"--speed", "240"}, 0xF0, fixtures::TestPayloadRewind},
        {{"--auto-rewind"}, fixtures::TestPayloadSpeed, 0xF1},
        {{"--no-auto-rewind", "--speed", "32"}, 0x20, 0x01},
        // The last one given counts.
        {{"--auto-rewind", "--speed=16", "--no-auto-rewind", "--speed", "48"}, 0x30, 0x01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.size());
        std::vector<std::string> args = {"install", rom(),      "--payload",
                                         payload(), "--output", path("out.bin")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliResult result = RunCommandLine(args);
        ASSERT_EQ(result.status, ExitOk) << result.err;
        const Bytes image = ReadTestFile(path("out.bin"));
        EXPECT_EQ(image[0x802BA], c.speed);
        EXPECT_EQ(image[0x802B3], c.rewind);
    }
}

TEST_F(InstallCommand, ConvertsAndInsertsAPicture) {
    Bitmap picture(320, 224, PixelFormat::Bpp24);
    for (int y = 0; y < 224; ++y) {
        for (int x = 0; x < 320; ++x)
            picture.SetPixel(x, y, Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 128});
    }
    WriteTestFile(path("title.bmp"), WriteBmp(picture));
    const CliResult result = RunCommandLine({"install", rom(), "--payload", payload(), "--picture",
                                             path("title.bmp"), "--transparent", "3", "--greyscale"});
    ASSERT_EQ(result.status, ExitOk) << result.err;
    PictureArgs options;
    options.options.transparentNumber = 3;
    options.options.greyscale = true;
    const Bytes map = IntroPictureOfLoaded(ReadTestFile(path("title.bmp")), "title.bmp", {}, options).pixelMap;
    ASSERT_EQ(map.size(), 35840u);
    const Bytes image = ReadTestFile(rom());
    ASSERT_EQ(image.size(), 0x803E0u + 35840u);
    EXPECT_TRUE(std::equal(map.begin(), map.end(), image.begin() + 0x803E0));
}

TEST_F(InstallCommand, AnOddSizedRomGetsAFillerByte) {
    WriteTestFile(rom(), MakeTestRom(0x7FFFF));
    ASSERT_EQ(RunCommandLine({"install", rom(), "--payload", payload()}).status, ExitOk);
    EXPECT_TRUE(ReadTestFile(rom()) == ExpectedInstall(MakeTestRom(0x7FFFF), MakeTestPayload(), 0x80000));
    EXPECT_EQ(ReadTestFile(rom())[0x7FFFF], 0xFF);
}

TEST_F(InstallCommand, UsesThePayloadItFindsByDefault) {
    const auto found = FindPayload();
    const CliResult result = RunCommandLine({"install", rom(), "--output", path("out.bin")});
    if (found) {
        EXPECT_EQ(result.status, ExitOk) << result.err;
        EXPECT_TRUE(ReadTestFile(path("out.bin")) ==
                    ExpectedInstall(MakeTestRom(), ReadTestFile(*found), 0x80000));
    } else {
        EXPECT_EQ(result.status, ExitError);
        EXPECT_NE(result.err.find("--payload"), std::string::npos);
    }
}

TEST_F(InstallCommand, BadInputsExitWithOneAndChangeNothing) {
    WriteTestFile(path("short.dll"), MakeTestPayload(927));
    WriteTestFile(path("big.kstpal"), MakePattern(65, 1));
    WriteTestFile(path("big.bin"), MakePattern(36353, 1));
    WriteTestFile(path("ro.bin"), MakeTestRom());
    fixtures::SetReadOnly(path("ro.bin"), true);
    WriteTestFile(path("huge.bin"), MakeTestRom(0x3F6E22));
    WriteTestFile(path("not-a-picture.bmp"), MakePattern(100, 1));
    WriteTestFile(path("empty.bin"), {});
    WriteTestFile(path("empty.kstpal"), {});
    WriteTestFile(path("odd.kstpal"), MakePattern(63, 1));
    Bytes marked = MakePattern(36000, 1);
    std::copy_n("KPL4", 4, marked.begin() + 35840);
    WriteTestFile(path("marked.bin"), marked);
    // Already carries the intro.
    WriteTestFile(path("done.bin"), ExpectedInstall(MakeTestRom(), MakeTestPayload(), 0x80000));
    fs::create_directory(path("dir"));

    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string named;
    } cases[] = {
        // Each names its file as given, whole.
        {"missing ROM", {"install", path("none.bin"), "--payload", payload()}, path("none.bin")},
        {"missing ROM in a missing folder",
         {"install", path("no/none.bin"), "--payload", payload()},
         "Cannot read \"" + path("no/none.bin") + "\": the file does not exist."},
        {"ROM is a folder",
         {"install", path("dir"), "--payload", payload()},
         path("dir") + "\": it is a folder"},
        {"read-only ROM", {"install", path("ro.bin"), "--payload", payload()}, path("ro.bin")},
        {"short payload", {"install", rom(), "--payload", path("short.dll")}, path("short.dll")},
        {"missing payload", {"install", rom(), "--payload", path("none.dll")}, path("none.dll")},
        {"palette too long",
         {"install", rom(), "--payload", payload(), "--palette", path("big.kstpal")},
         path("big.kstpal")},
        {"empty palette",
         {"install", rom(), "--payload", payload(), "--palette", path("empty.kstpal")},
         "Cannot use \"" + path("empty.kstpal") +
             "\" as a palette file: it is 0 bytes long; a palette file holds 2 to 64 bytes, two for each "
             "colour."},
        {"palette of an odd size",
         {"install", rom(), "--payload", payload(), "--palette", path("odd.kstpal")},
         "it is 63 bytes long; a palette file holds 2 to 64 bytes"},
        {"pixel map too long",
         {"install", rom(), "--payload", payload(), "--pixel-map", path("big.bin")},
         path("big.bin")},
        {"empty pixel map",
         {"install", rom(), "--payload", payload(), "--pixel-map", path("empty.bin")},
         "Cannot use \"" + path("empty.bin") +
             "\" as a pixel map: it is empty; a pixel map holds 35840 bytes, or 36352 with palette lines."},
        {"pixel map with part of the palette lines",
         {"install", rom(), "--payload", payload(), "--pixel-map", path("marked.bin")},
         "the pixel map is 36000 bytes long and carries palette lines"},
        {"picture that is none",
         {"install", rom(), "--payload", payload(), "--picture", path("not-a-picture.bmp")},
         path("not-a-picture.bmp")},
        {"past the cartridge window",
         {"install", path("huge.bin"), "--payload", payload()},
         path("huge.bin")},
        {"intro already there", {"install", path("done.bin"), "--payload", payload()}, path("done.bin")},
        {"output folder missing",
         {"install", rom(), "--payload", payload(), "--output", path("no/out.bin")},
         "Cannot write \"" + path("no/out.bin") + "\": its folder does not exist."},
        {"read-only output",
         {"install", rom(), "--payload", payload(), "--output", path("ro.bin")},
         path("ro.bin")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, Bytes> before;
        for (const auto& name : folder.Names()) {
            if (fs::is_regular_file(folder / name)) before[name] = ReadTestFile(folder / name);
        }
        const CliResult result = RunCommandLine(c.args);
        EXPECT_EQ(result.status, ExitError);
        EXPECT_EQ(result.ErrLines(), 1) << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
        std::map<std::string, Bytes> after;
        for (const auto& name : folder.Names()) {
            if (fs::is_regular_file(folder / name)) after[name] = ReadTestFile(folder / name);
        }
        EXPECT_TRUE(after == before);
    }
}

TEST_F(InstallCommand, ForceInstallsASecondIntroBehindTheFirst) {
    ASSERT_EQ(RunCommandLine({"install", rom(), "--payload", payload()}).status, ExitOk);
    const CliResult result = RunCommandLine({"install", rom(), "--payload", payload(), "--force"});
    ASSERT_EQ(result.status, ExitOk) << result.err;
    const Bytes image = ReadTestFile(rom());
    EXPECT_EQ(image.size(), 0x80000u + 2 * 2048u);
    EXPECT_EQ(Bytes(image.begin() + 4, image.begin() + 8), (Bytes{0x00, 0x08, 0x08, 0x00}));
    // The second intro starts the first.
    EXPECT_EQ(Bytes(image.begin() + 0x80800 + 320, image.begin() + 0x80800 + 324),
              (Bytes{0x00, 0x08, 0x00, 0x00}));
}

// One write, all or nothing: a failure at any step of it leaves the ROM image (or the
// missing output) as it was, and no stray file.
TEST_F(InstallCommand, AllOrNothingAtEveryWriteStep) {
    WriteTestFile(path("pic.bin"), MakePattern(35840, 4));
    for (bool withOutput : {false, true}) {
        SCOPED_TRACE(withOutput ? "--output" : "in place");
        const auto namesBefore = folder.Names();
        std::vector<std::string> args = {"install",     rom(),           "--payload", payload(),
                                         "--pixel-map", path("pic.bin"), "--speed",   "48"};
        if (withOutput) args.insert(args.end(), {"--output", path("out.bin")});
        int failingStep = 0;
        for (;; ++failingStep) {
            SCOPED_TRACE(failingStep);
            bool hit = false;
            fixtures::FailWriteStep(failingStep, hit);
            const CliResult result = RunCommandLine(args);
            kestrane::testing::SetWriteFaultHook({});
            if (!hit) {
                EXPECT_EQ(result.status, ExitOk) << result.err;
                break;
            }
            EXPECT_EQ(result.status, ExitError);
            EXPECT_EQ(result.ErrLines(), 1) << result.err;
            EXPECT_TRUE(ReadTestFile(rom()) == MakeTestRom());
            EXPECT_EQ(folder.Names(), namesBefore);
        }
        EXPECT_GE(failingStep, 5);
        const std::string written = withOutput ? path("out.bin") : rom();
        EXPECT_EQ(ReadTestFile(written)[0x802BA], 0x30);
        WriteTestFile(rom(), MakeTestRom());
    }
}

}  // namespace
}  // namespace kestrane::cli

namespace kestrane::extras {
namespace {

// Patches made beside the install, and the checks before its first write.

namespace fs = std::filesystem;

class InstallChecksAndPatches : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteTestFile(payload_, fixtures::MakeTestPayload());
        WriteTestFile(pixelMap_, fixtures::MakePattern(35840, 0x3C));
    }

    CliResult Install(const fs::path& rom, const std::vector<std::string>& options) {
        std::vector<std::string> args = {"install", rom.string(), "--payload", payload_.string()};
        args.insert(args.end(), options.begin(), options.end());
        return RunCliCommand(args);
    }

    TempFolder temp_;
    fs::path payload_ = temp_ / "int.dll";
    fs::path pixelMap_ = temp_ / "picture.bin";
};

struct PatchedGame {
    std::string name;
    size_t size;
    bool toOutput;
};

void PrintTo(const PatchedGame& c, std::ostream* os) {
    *os << c.name;
}

class InstallWithPatches : public InstallChecksAndPatches, public ::testing::WithParamInterface<PatchedGame> {};

TEST_P(InstallWithPatches, BothPatchesRebuildThePatchedRomFromTheOriginal) {
    const fs::path rom = temp_ / "game.bin";
    const Bytes original = fixtures::MakeTestRom(GetParam().size);
    WriteTestFile(rom, original);
    const fs::path output = GetParam().toOutput ? temp_ / "patched.bin" : rom;
    const fs::path bps = temp_ / "game.bps";
    const fs::path ips = temp_ / "game.ips";
    const CliResult result = Install(rom, {"--output", output.string(), "--pixel-map", pixelMap_.string(),
                                           "--speed", "32", "--bps", bps.string(), "--ips", ips.string()});
    ASSERT_EQ(result.status, 0) << Describe(result);
    const Bytes patched = ReadTestFile(output);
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

TEST_F(InstallChecksAndPatches, APatchNamedLikeTheRomIsRefusedBeforeAnythingIsWritten) {
    const fs::path rom = temp_ / "game.bin";
    WriteTestFile(rom, fixtures::MakeTestRom());
    const CliResult result = Install(rom, {"--ips", rom.string()});
    EXPECT_EQ(result.status, 2) << Describe(result);
    EXPECT_EQ(ReadTestFile(rom), fixtures::MakeTestRom());
}

TEST_F(InstallChecksAndPatches, AnInterleavedSmdDumpIsRefusedWithTheAdviceAndNothingIsWritten) {
    const fs::path rom = temp_ / "game.smd";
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

TEST_F(InstallChecksAndPatches, WarningsGoToStderrAndTheInstallGoesAhead) {
    Bytes noSega = fixtures::MakeTestRom();
    noSega[0x100] = 'X';
    const fs::path rom = temp_ / "no-sega.bin";
    WriteTestFile(rom, noSega);
    const CliResult result = Install(rom, {});
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_NE(result.err.find("warning: " + rom.string() + ": "), std::string::npos) << Describe(result);
    EXPECT_NE(result.err.find("no \"SEGA\" at 100"), std::string::npos) << Describe(result);
    EXPECT_EQ(ReadTestFile(rom).size(), noSega.size() + fixtures::TestPayloadSize);
}

TEST_F(InstallChecksAndPatches, AnIntroPastTheCartridgeWindowIsRefusedByTheCheck) {
    const fs::path rom = temp_ / "big.bin";
    WriteTestFile(rom, fixtures::MakeTestRom(0x3F8000));
    const CliResult result = Install(rom, {});
    EXPECT_EQ(result.status, 1) << Describe(result);
    EXPECT_NE(result.err.find("4 MiB"), std::string::npos) << Describe(result);
    EXPECT_EQ(ReadTestFile(rom), fixtures::MakeTestRom(0x3F8000));
}

}  // namespace
}  // namespace kestrane::extras
