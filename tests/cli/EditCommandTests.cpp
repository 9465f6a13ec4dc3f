// Editing the intro already installed in a ROM image, from the command line.

#include <gtest/gtest.h>

#include "ExtrasTestSupport.h"
#include "PatchAppliers.h"
#include "RomFixtures.h"
#include "ops/IntroOperations.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/IntroLayout.h"
#include "rom/ReopenIntro.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
#include "util/Error.h"

namespace kestrane::extras {
namespace {

namespace fs = std::filesystem;

class EditCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteTestFile(payload_, fixtures::MakeTestPayload());
        WriteTestFile(pixelMap_, fixtures::MakePattern(35840, 0x3C));
        WriteTestFile(palette_, fixtures::MakePattern(64, 0x91));
    }

    // A game with the intro installed, as a file of its own.
    fs::path InstalledGame(const std::string& name, size_t romSize = fixtures::TestRomSize,
                           const std::vector<std::string>& extra = {}) {
        const fs::path rom = temp_ / name;
        WriteTestFile(rom, fixtures::MakeTestRom(romSize));
        std::vector<std::string> args = {"install", rom.string(), "--payload", payload_.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliResult result = RunCliCommand(args);
        EXPECT_EQ(result.status, 0) << Describe(result);
        return rom;
    }

    CliResult Edit(const fs::path& rom, const std::vector<std::string>& options) {
        std::vector<std::string> args = {"edit", rom.string()};
        args.insert(args.end(), options.begin(), options.end());
        return RunCliCommand(args);
    }

    TempFolder temp_;
    fs::path payload_ = temp_ / "int.dll";
    fs::path pixelMap_ = temp_ / "picture.bin";
    fs::path palette_ = temp_ / "colours.kstpal";
};

struct EditCase {
    std::string name;
    size_t romSize;
    std::vector<std::string> options;  // with PIXELMAP and PALETTE standing for the files
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class EditAfterReopening : public EditCommand, public ::testing::WithParamInterface<EditCase> {
  protected:
    std::vector<std::string> Options() const {
        std::vector<std::string> options = GetParam().options;
        for (std::string& option : options) {
            if (option == "PIXELMAP") option = pixelMap_.string();
            if (option == "PALETTE") option = palette_.string();
        }
        return options;
    }
};

// A ROM image patched, closed, then reopened and edited ends up byte for byte like one
// that got everything in a single run: the edit lands on the installed intro, and no
// second intro is appended.
TEST_P(EditAfterReopening, GivesTheSameBytesAsDoingItAllInOneRun) {
    const fs::path oneRun = InstalledGame("one-run.bin", GetParam().romSize, Options());
    const fs::path reopened = InstalledGame("reopened.bin", GetParam().romSize);
    const CliResult result = Edit(reopened, Options());
    ASSERT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(ReadTestFile(reopened), ReadTestFile(oneRun));
}

INSTANTIATE_TEST_SUITE_P(
    Options, EditAfterReopening,
    ::testing::Values(
        EditCase{"PixelMap", fixtures::TestRomSize, {"--pixel-map", "PIXELMAP"}},
        EditCase{"Palette", fixtures::TestRomSize, {"--palette", "PALETTE"}},
        EditCase{"Speed", fixtures::TestRomSize, {"--speed", "256"}},
        EditCase{"AutoRewind", fixtures::TestRomSize, {"--auto-rewind"}},
        EditCase{"Everything",
                 fixtures::TestRomSize,
                 {"--pixel-map", "PIXELMAP", "--palette", "PALETTE", "--speed", "48", "--auto-rewind"}},
        EditCase{"EverythingOnAnOddSizedGame",
                 fixtures::TestRomSize + 1,
                 {"--pixel-map", "PIXELMAP", "--palette", "PALETTE", "--speed", "0", "--no-auto-rewind"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(EditCommand, EditingTwiceKeepsOneIntroAndTheLastValues) {
    const fs::path rom = InstalledGame("game.bin");
    ASSERT_EQ(Edit(rom, {"--speed", "32"}).status, 0);
    ASSERT_EQ(Edit(rom, {"--speed", "64", "--auto-rewind"}).status, 0);
    const Bytes image = ReadTestFile(rom);
    EXPECT_EQ(image.size(), fixtures::TestRomSize + fixtures::TestPayloadSize);
    EXPECT_EQ(FindInstalledIntro(std::span<const uint8_t>(image)), int64_t{fixtures::TestRomSize});
    EXPECT_EQ(image[fixtures::TestRomSize + SpeedOffset], 64);
    EXPECT_EQ(image[fixtures::TestRomSize + RewindOffset], RewindOn);
}

TEST_F(EditCommand, ARomWithoutTheIntroIsRefusedAndLeftAlone) {
    const fs::path rom = temp_ / "plain.bin";
    WriteTestFile(rom, fixtures::MakeTestRom());
    const CliResult result = Edit(rom, {"--speed", "32"});
    EXPECT_EQ(result.status, 1) << Describe(result);
    EXPECT_NE(result.err.find("No intro installed in \"" + rom.string() + "\""), std::string::npos)
        << Describe(result);
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line";
    EXPECT_EQ(ReadTestFile(rom), fixtures::MakeTestRom());
}

TEST_F(EditCommand, AFailingInputLeavesTheRomUnchanged) {
    const fs::path rom = InstalledGame("game.bin");
    const Bytes before = ReadTestFile(rom);
    const fs::path tooBig = temp_ / "too-big.bin";
    WriteTestFile(tooBig, Bytes(36353, 0));
    const CliResult result = Edit(rom, {"--speed", "32", "--pixel-map", tooBig.string()});
    EXPECT_EQ(result.status, 1) << Describe(result);
    EXPECT_EQ(ReadTestFile(rom), before);
    EXPECT_EQ(Edit(rom, {"--speed", "32", "--palette", (temp_ / "missing.kstpal").string()}).status, 1);
    EXPECT_EQ(ReadTestFile(rom), before);
}

TEST_F(EditCommand, OutputLeavesTheRomAsItWasAndPatchesRebuildTheResult) {
    const fs::path rom = InstalledGame("game.bin");
    const Bytes before = ReadTestFile(rom);
    const fs::path output = temp_ / "edited.bin";
    const fs::path bps = temp_ / "edit.bps";
    const fs::path ips = temp_ / "edit.ips";
    const CliResult result = Edit(rom, {"--output", output.string(), "--pixel-map", pixelMap_.string(),
                                        "--bps", bps.string(), "--ips", ips.string()});
    ASSERT_EQ(result.status, 0) << Describe(result);
    // Each file is named as given.
    EXPECT_NE(result.out.find(" in " + output.string() + " edited."), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Picture " + pixelMap_.string() + " put in"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Patch written to " + ips.string()), std::string::npos) << result.out;
    // As install says it: what was done and put in first, then the patch files, last.
    const std::string patchLines = "Patch written to " + bps.string() + " (" +
                                   std::to_string(fs::file_size(bps)) + " bytes).\nPatch written to " +
                                   ips.string() + " (" + std::to_string(fs::file_size(ips)) + " bytes).\n";
    EXPECT_TRUE(result.out.starts_with("Intro at ")) << result.out;
    EXPECT_LT(result.out.find("Picture "), result.out.find("Patch written to ")) << result.out;
    EXPECT_TRUE(result.out.ends_with(patchLines)) << result.out;
    EXPECT_EQ(ReadTestFile(rom), before);
    const Bytes edited = ReadTestFile(output);
    EXPECT_NE(edited, before);
    EXPECT_EQ(ApplyBps(ReadTestFile(bps), before), edited);
    EXPECT_EQ(ApplyIps(ReadTestFile(ips), before), edited);
}

TEST_F(EditCommand, WrongUsageIsRefusedBeforeAnythingIsRead) {
    const fs::path rom = InstalledGame("game.bin");
    const Bytes before = ReadTestFile(rom);
    const std::vector<std::vector<std::string>> cases = {
        {},                                        // nothing to change
        {"--speed", "17"},                         // not a step of 16
        {"--speed", "32", "--bps", rom.string()},  // the patch would overwrite the ROM
        {"--speed", "32", "--ips", (temp_ / "." / "game.bin").string()},
        {"--speed", "32", "--bps", "same.p", "--ips", "same.p"},
        {"--pixel-map", pixelMap_.string(), "--picture", "x.png"},  // two pictures
        {"--transparent", "3"},                                     // picture option without a picture
        {"--frobnicate"},
    };
    for (const auto& options : cases) {
        const CliResult result = Edit(rom, options);
        SCOPED_TRACE(Describe(result));
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(ReadTestFile(rom), before);
    }
}

TEST_F(EditCommand, HelpListsTheOptions) {
    const CliResult result = RunCliCommand({"edit", "--help"});
    EXPECT_EQ(result.status, 0);
    for (const char* option :
         {"--pixel-map", "--picture", "--palette", "--speed", "--auto-rewind", "--bps", "--ips"}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
    }
}

// The window's way: reopen the patched ROM image at its intro, then the ordinary file
// operations of the window work on the installed block.
TEST_F(EditCommand, ReopeningAtTheInstalledIntroLetsTheWindowsOperationsEditIt) {
    const fs::path oneRun = InstalledGame("one-run.bin", fixtures::TestRomSize + 1,
                                          {"--pixel-map", pixelMap_.string(), "--palette", palette_.string(),
                                           "--speed", "80", "--auto-rewind"});
    const fs::path reopened = InstalledGame("reopened.bin", fixtures::TestRomSize + 1);

    const std::optional<ReopenedRom> rom = OpenInstalledIntro(fs::absolute(reopened), ReadWholeFile(reopened));
    ASSERT_TRUE(rom.has_value());
    EXPECT_EQ(rom->RomSize, int64_t{fixtures::TestRomSize + 2});
    EXPECT_EQ(rom->RomSizeSwapped, 0x02000800u);  // 0x80002 in big-endian byte order
    EXPECT_EQ(rom->RomFileName, "reopened.bin");
    // Own picture, Import palette and Save intro parameters, one after the other.
    Bytes image = ReadTestFile(rom->RomPath);
    image =
        EditIntro(image, {.changes = {.picture = {.pixelMap = ReadTestFile(pixelMap_)}}, .introAt = rom->RomSize}).image;
    image = ImportPaletteFile(image, rom->RomSize, ReadTestFile(palette_)).image;
    image = EditIntro(image, {.changes = {.playback = {.speed = 80, .autoRewind = true}}, .introAt = rom->RomSize}).image;
    EXPECT_EQ(image, ReadTestFile(oneRun));
}

TEST_F(EditCommand, ReopeningARomWithoutTheIntroGivesNothing) {
    const fs::path plain = temp_ / "plain.bin";
    WriteTestFile(plain, fixtures::MakeTestRom());
    EXPECT_EQ(OpenInstalledIntro(plain, ReadWholeFile(plain)), std::nullopt);
    // Inserted but not yet pointed at: the game still starts first, so it is no installed intro.
    Bytes inserted = fixtures::MakeTestRom();
    InsertIntroBlock(inserted, fixtures::TestRomSize, fixtures::MakeTestPayload());
    WriteTestFile(plain, inserted);
    EXPECT_EQ(OpenInstalledIntro(plain, ReadWholeFile(plain)), std::nullopt);
    EXPECT_THROW(OpenInstalledIntro(temp_ / "missing.bin", ReadWholeFile(temp_ / "missing.bin")), Error);
}

}  // namespace
}  // namespace kestrane::extras
