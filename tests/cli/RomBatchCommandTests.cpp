#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "PatchAppliers.h"
#include "RomFixtures.h"
#include "picture/Bitmap.h"
#include "picture/BmpFile.h"
#include "rom/intro/IntroLayout.h"
#include "util/ByteAccess.h"

// install and edit given several ROM images: each image written on its own, the outputs
// checked against each other before any is written.

namespace kestrane::cli {
namespace {

namespace fs = std::filesystem;
using fixtures::MakeTestPayload;
using fixtures::MakeTestRom;
using fixtures::ReadTestFile;
using fixtures::WriteTestFile;

// A folder, made the working folder so that names are given and said bare, with three
// plain ROM images of different sizes, the payload, a picture and an empty folder out.
class RomBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(folder_.Path());
        for (const auto& [name, size] : {std::pair{"a.bin", 0x80000}, {"b.bin", 0x60000}, {"c.md", 0x40000}}) {
            WriteTestFile(name, MakeTestRom(size));
        }
        WriteTestFile("test.dll", MakeTestPayload());
        Bitmap picture(320, 224, PixelFormat::Bpp24);
        for (int y = 0; y < 224; ++y) {
            for (int x = 0; x < 320; ++x) picture.SetPixel(x, y, Rgb{uint8_t(x), uint8_t(y), uint8_t(x ^ y)});
        }
        WriteTestFile("title.bmp", WriteBmp(picture));
        fs::create_directory("out");
    }
    void TearDown() override { fs::current_path(previous_); }

    // What a single run makes of rom with the same options, for comparison.
    Bytes SingleRun(const std::string& command, const std::string& rom, const std::vector<std::string>& options) {
        std::vector<std::string> args{command, rom, "--output", "single.bin"};
        args.insert(args.end(), options.begin(), options.end());
        const CliResult result = RunCommandLine(args);
        EXPECT_EQ(result.status, ExitOk) << result.err;
        Bytes bytes = ReadTestFile("single.bin");
        fs::remove("single.bin");
        return bytes;
    }

    // Every file in the folder and below, with its bytes.
    std::map<std::string, Bytes> Files() const {
        std::map<std::string, Bytes> files;
        for (const auto& entry : fs::recursive_directory_iterator(".")) {
            if (entry.is_regular_file()) files[entry.path().generic_string()] = ReadTestFile(entry.path());
        }
        return files;
    }

    fixtures::TempFolder folder_;
    fs::path previous_;
};

const std::vector<std::string> Picture = {"--payload", "test.dll", "--picture", "title.bmp", "--auto-palette",
                                          "--lines", "4", "--speed", "32"};

// A name the command made by joining a folder and a file name ("out/a.bin"), with the
// separator the system joins them with ("out\\a.bin" on Windows); in JSON, with its escapes.
std::string Joined(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}
std::string JsonJoined(const std::string& folder, const std::string& name) {
    std::string text;
    for (char c : Joined(folder, name)) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return text;
}

std::vector<std::string> Args(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A batch command of the refusal tables, with what each needs beside its ROM images: the
// payload for install, a change for edit.
CliResult RunBatchCase(const std::vector<std::string>& args) {
    const bool install = args.front() == "install";
    return RunCommandLine(Args(args, install ? std::vector<std::string>{"--payload", "test.dll"}
                                             : std::vector<std::string>{"--speed", "16"}));
}

TEST_F(RomBatch, EachRomImageGetsWhatASingleRunGivesIt) {
    std::map<std::string, Bytes> expected;
    for (const char* rom : {"a.bin", "b.bin", "c.md"}) expected[rom] = SingleRun("install", rom, Picture);

    const CliResult intoFolder = RunCommandLine(Args({"install", "a.bin", "b.bin", "c.md", "--output-dir", "out"}, Picture));
    ASSERT_EQ(intoFolder.status, ExitOk) << intoFolder.out << intoFolder.err;
    EXPECT_EQ(intoFolder.out,
              "a.bin: intro inserted at 80000 into " + Joined("out", "a.bin") + ".\n" +
                  "b.bin: intro inserted at 60000 into " + Joined("out", "b.bin") + ".\n" +
                  "c.md: intro inserted at 40000 into " + Joined("out", "c.md") + ".\n" +
              "3 ROM images: 3 written, 0 not changed.\n");
    for (const auto& [rom, bytes] : expected) {
        EXPECT_TRUE(ReadTestFile(fs::path("out") / rom) == bytes) << rom;
        EXPECT_TRUE(ReadTestFile(rom) == MakeTestRom(ReadTestFile(rom).size())) << rom << " is only read";
    }

    // Without --output-dir each is changed in place.
    const CliResult inPlace = RunCommandLine(Args({"install", "a.bin", "b.bin", "c.md"}, Picture));
    ASSERT_EQ(inPlace.status, ExitOk) << inPlace.out << inPlace.err;
    for (const auto& [rom, bytes] : expected) EXPECT_TRUE(ReadTestFile(rom) == bytes) << rom;
}

TEST_F(RomBatch, ARefusedRomImageStaysAsItWasAndTheOthersAreWritten) {
    // One already carrying the intro, one that is no Genesis image, one whose save RAM the
    // intro would lie under, one missing, among good ones.
    ASSERT_EQ(RunCommandLine({"install", "b.bin", "--payload", "test.dll"}).status, ExitOk);
    WriteTestFile("notes.bin", Bytes{'n', 'o', 't', 'e', 's'});
    Bytes saveRam = MakeTestRom(0x200000);
    saveRam[0x1B0] = 'R';
    saveRam[0x1B1] = 'A';
    saveRam[0x1B2] = 0xF8;
    saveRam[0x1B3] = 0x20;
    WriteBE32(saveRam, 0x1B4, 0x200001);
    WriteBE32(saveRam, 0x1B8, 0x20FFFF);
    WriteTestFile("saves.bin", saveRam);
    const auto before = Files();
    const Bytes goodA = SingleRun("install", "a.bin", Picture);
    const Bytes goodC = SingleRun("install", "c.md", Picture);

    const CliResult result =
        RunCommandLine(Args({"install", "a.bin", "b.bin", "notes.bin", "saves.bin", "gone.bin", "c.md"}, Picture));
    EXPECT_EQ(result.status, ExitError);
    std::istringstream lines(result.out);
    std::vector<std::string> said;
    for (std::string line; std::getline(lines, line);) said.push_back(line);
    ASSERT_EQ(said.size(), 7u) << result.out;
    EXPECT_EQ(said[0], "a.bin: intro inserted at 80000 into a.bin.");
    EXPECT_EQ(said[1].rfind("Cannot change \"b.bin\": it already carries the intro at 0x60000", 0), 0u) << said[1];
    EXPECT_EQ(said[2].rfind("Cannot change \"notes.bin\"", 0), 0u) << said[2];
    EXPECT_EQ(said[3].rfind("saves.bin: The header declares save RAM at 200001-20FFFF, over the intro", 0), 0u)
        << said[3];
    EXPECT_NE(said[4].find("\"gone.bin\""), std::string::npos) << said[4];
    EXPECT_EQ(said[5], "c.md: intro inserted at 40000 into c.md.");
    EXPECT_EQ(said[6], "6 ROM images: 2 written, 4 not changed.");

    auto after = Files();
    EXPECT_TRUE(after["./a.bin"] == goodA);
    EXPECT_TRUE(after["./c.md"] == goodC);
    after["./a.bin"] = before.at("./a.bin");
    after["./c.md"] = before.at("./c.md");
    EXPECT_TRUE(after == before) << "the refused ones are untouched and no other file is left";
}

TEST_F(RomBatch, OutputsThatAreOneFileAreRefusedBeforeAnythingIsWritten) {
    fs::create_directory("other");
    WriteTestFile("other/a.bin", MakeTestRom(0x20000));
    fs::create_hard_link("a.bin", "same-as-a.bin");
    fs::create_directory("patches");
    WriteTestFile("a.md", MakeTestRom(0x20000));
    WriteTestFile("p.kstpal", fixtures::MakePattern(32, 3));
    const auto before = Files();
    std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"install", "a.bin", "b.bin", "a.bin"}, "a.bin and a.bin would both be written to a.bin"},
        {{"install", "a.bin", "same-as-a.bin"}, "a.bin and same-as-a.bin would both be written to same-as-a.bin"},
        {{"install", "./a.bin", "b.bin", "a.bin"}, "./a.bin and a.bin would both be written to a.bin"},
        {{"install", "a.bin", "other/a.bin", "--output-dir", "out"},
         "a.bin and other/a.bin would both be written to " + Joined("out", "a.bin")},
        {{"install", "other/a.bin", "a.bin", "--output-dir", "."}, Joined(".", "a.bin") + ", written for other/a.bin, is a.bin"},
        {{"install", "a.bin", "a.md", "--output-dir", "out", "--bps", "patches"},
         "a.bin and a.md would both be written to " + Joined("patches", "a.bps")},
        {{"edit", "a.bin", "a.md", "--ips", "."}, "a.bin and a.md would both be written to " + Joined(".", "a.ips")},
        {{"install", "a.bin", "b.bin", "--picture", "out/a.bin", "--output-dir", "out"},
         Joined("out", "a.bin") + ", written for a.bin, is out/a.bin, which is read"},
        {{"edit", "a.bin", "p.kstpal", "--palette", "p.kstpal"}, "p.kstpal, written for p.kstpal, is p.kstpal"},
        {{"install", "a.bin", "b.bin", "--output", "x.bin"}, "--output names one file, for one ROM image"},
        {{"install", "a.bin", "--output", "x.bin", "--output-dir", "out"},
         "give either --output or --output-dir, not both"},
        {{"install", "a.bin", "", "--output-dir", "out"}, "the ROM image name is empty"},
    };
    // A link not yet leading anywhere is the file it will be written to, as the write plan
    // follows it: here out/b.bin is out/a.bin, which a.bin's output makes.
    std::error_code noLinks;
    fs::create_symlink("a.bin", fs::path("out") / "b.bin", noLinks);
    if (!noLinks) {
        cases.push_back({{"install", "a.bin", "b.bin", "--output-dir", "out"},
                         "a.bin and b.bin would both be written to " + Joined("out", "b.bin")});
    }
    for (const auto& [args, complaint] : cases) {
        SCOPED_TRACE(complaint);
        const CliResult result = RunBatchCase(args);
        EXPECT_EQ(result.status, ExitUsage) << result.out;
        EXPECT_NE(result.err.find(complaint), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_TRUE(Files() == before);
    }
}

// A folder to write into that is missing or no folder is an error of the files, for one ROM
// image as for several, told of the first file that would go there; nothing is written.
TEST_F(RomBatch, AMissingFolderIsAnErrorNamingTheFileForAnyNumberOfImages) {
    const auto before = Files();
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"install", "a.bin", "--output-dir", "missing"},
         "Cannot write \"" + Joined("missing", "a.bin") + "\": its folder does not exist."},
        {{"install", "a.bin", "b.bin", "--output-dir", "missing"},
         "Cannot write \"" + Joined("missing", "a.bin") + "\": its folder does not exist."},
        {{"install", "b.bin", "--json", "--bps", "a.bin"},
         "Cannot write \"" + Joined("a.bin", "b.bps") + "\": the folder it names is not a folder."},
        {{"edit", "a.bin", "b.bin", "--ips", "gone"},
         "Cannot write \"" + Joined("gone", "a.ips") + "\": its folder does not exist."},
    };
    for (const auto& [args, complaint] : cases) {
        SCOPED_TRACE(complaint);
        const CliResult result = RunBatchCase(args);
        EXPECT_EQ(result.status, ExitError) << result.err;
        EXPECT_EQ(result.err, "kestrane-cli: " + complaint + "\n");
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_TRUE(Files() == before);
    }
}

// One ROM image with --json (or --output-dir) may still be written to --output, and its
// summary counts one image.
TEST_F(RomBatch, OneRomImageOfABatchTakesOutputAndIsCountedAsOne) {
    const CliResult json = RunCommandLine({"install", "c.md", "--payload", "test.dll", "--output", "o.bin", "--json"});
    ASSERT_EQ(json.status, ExitOk) << json.err;
    EXPECT_EQ(json.out.rfind("[\n{\"rom\":\"c.md\",\"output\":\"o.bin\",\"status\":\"done\"", 0), 0u) << json.out;
    EXPECT_TRUE(ReadTestFile("o.bin") == SingleRun("install", "c.md", {"--payload", "test.dll"}));
    EXPECT_TRUE(ReadTestFile("c.md") == MakeTestRom(0x40000));

    const CliResult one = RunCommandLine({"install", "c.md", "--payload", "test.dll", "--output-dir", "out"});
    ASSERT_EQ(one.status, ExitOk) << one.err;
    EXPECT_EQ(one.out, "c.md: intro inserted at 40000 into " + Joined("out", "c.md") +
                           ".\n1 ROM image: 1 written, 0 not changed.\n");
}

TEST_F(RomBatch, EditsSeveralWithPatchesIntoAFolder) {
    ASSERT_EQ(RunCommandLine({"install", "a.bin", "b.bin", "--payload", "test.dll"}).status, ExitOk);
    const Bytes a = ReadTestFile("a.bin");
    const Bytes b = ReadTestFile("b.bin");
    const std::vector<std::string> options = {"--picture", "title.bmp", "--speed", "48", "--no-auto-rewind"};
    const Bytes expectedA = SingleRun("edit", "a.bin", options);
    const Bytes expectedB = SingleRun("edit", "b.bin", options);
    fs::create_directory("patches");

    const CliResult result = RunCommandLine(
        Args({"edit", "a.bin", "b.bin", "--output-dir", "out", "--bps", "patches", "--ips", "patches"}, options));
    ASSERT_EQ(result.status, ExitOk) << result.out << result.err;
    EXPECT_NE(result.out.find("a.bin: intro at 80000 edited into " + Joined("out", "a.bin") + "; patch " +
                              Joined("patches", "a.bps") + " ("),
              std::string::npos)
        << result.out;
    for (const auto& [name, before, expected] : {std::tuple{"a", a, expectedA}, std::tuple{"b", b, expectedB}}) {
        SCOPED_TRACE(name);
        const Bytes written = ReadTestFile(fs::path("out") / (std::string(name) + ".bin"));
        EXPECT_TRUE(written == expected);
        EXPECT_TRUE(ReadTestFile(std::string(name) + ".bin") == before);
        EXPECT_TRUE(extras::ApplyBps(ReadTestFile(fs::path("patches") / (std::string(name) + ".bps")), before) ==
                    written);
        EXPECT_TRUE(extras::ApplyIps(ReadTestFile(fs::path("patches") / (std::string(name) + ".ips")), before) ==
                    written);
    }
}

TEST_F(RomBatch, JsonGivesOneObjectForEachRomImage) {
    ASSERT_EQ(RunCommandLine({"install", "b.bin", "--payload", "test.dll"}).status, ExitOk);
    const CliResult result = RunCommandLine(
        {"install", "a.bin", "b.bin", "--payload", "test.dll", "--output-dir", "out", "--json"});
    EXPECT_EQ(result.status, ExitError);
    EXPECT_EQ(result.out,
              "[\n"
              "{\"rom\":\"a.bin\",\"output\":\"" + JsonJoined("out", "a.bin") + "\",\"status\":\"done\"," +
                  "\"message\":\"intro inserted at 80000 into " + JsonJoined("out", "a.bin") +
                  ".\",\"introAt\":524288},\n" + "{\"rom\":\"b.bin\",\"output\":\"" + JsonJoined("out", "b.bin") +
                  "\",\"status\":\"failed\","
              "\"message\":\"Cannot change \\\"b.bin\\\": it already carries the intro at 0x60000 (use --force to "
              "add another).\",\"introAt\":null}\n"
              "]\n");
    EXPECT_TRUE(result.err.empty()) << result.err;
    // One ROM image with --json is an array of one.
    const CliResult one = RunCommandLine({"install", "c.md", "--payload", "test.dll", "--json"});
    ASSERT_EQ(one.status, ExitOk) << one.err;
    EXPECT_EQ(one.out.rfind("[\n{\"rom\":\"c.md\",\"output\":\"c.md\",\"status\":\"done\"", 0), 0u) << one.out;
}

TEST_F(RomBatch, ProgressShowsOnlyWhereAskedForAndForMoreThanThreeImages) {
    WriteTestFile("d.bin", MakeTestRom());
    for (const auto& [roms, shown] : {std::pair{std::vector<std::string>{"a.bin", "b.bin", "c.md"}, false},
                                      std::pair{std::vector<std::string>{"a.bin", "b.bin", "c.md", "d.bin"}, true}}) {
        std::ostringstream out, err, progress;
        Streams streams{out, err, &progress};
        std::vector<std::string> args{"install"};
        args.insert(args.end(), roms.begin(), roms.end());
        args.insert(args.end(), {"--payload", "test.dll", "--output-dir", "out", "--force"});
        ASSERT_EQ(RunCli(args, streams), ExitOk) << err.str();
        EXPECT_EQ(progress.str().find("4 of 4 ROM images (d.bin)") != std::string::npos, shown) << progress.str();
        EXPECT_EQ(progress.str().empty(), !shown);
        EXPECT_EQ(out.str().find("of 4"), std::string::npos) << "progress stays out of what is said";
        EXPECT_TRUE(err.str().empty()) << err.str();
    }
}

}  // namespace
}  // namespace kestrane::cli
