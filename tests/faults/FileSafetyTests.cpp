// No command loses a file: each way of naming files wrongly, through the real kestrane-cli,
// is refused with its exit status and one line naming the file and the cause, and every
// file named on the command line (inputs included) stays byte for byte as it was, with no
// temporary file left. Edits run in parallel on one ROM image all keep their changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "FaultSupport.h"
#include "cli/Command.h"
#include "picture/BmpFile.h"
#include "rom/intro/IntroLayout.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
#include "util/WritePlan.h"

namespace kestrane::faults {
namespace {

namespace fs = std::filesystem;
using fixtures::WriteTestFile;

struct FileCase {
    std::string name;
    std::vector<std::string> args;
    int status;        // 1 error, 2 usage fault
    std::string says;  // a part of the message: the cause in our words
    std::function<void(const fs::path&)> setup = {};
    // Root ignores permissions: an unwritable folder is shown through the test hook, so
    // such a case runs kestrane-cli in this process.
    bool deniedFolder = false;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

void Files(const fs::path& folder) {
    WriteTestFile(folder / "game.bin", fixtures::MakeTestRom());
    WriteTestFile(folder / "intro.bin", RomWithIntro());
    WriteTestFile(folder / "payload.bin", fixtures::MakeTestPayload());
    WriteTestFile(folder / "title.bmp", WriteBmp(TestPicture(7)));
    WriteTestFile(folder / "title.kstpal", Bytes(64, 0x0E));
    WriteTestFile(folder / "title.map", fixtures::MakePattern(35840, 2));
    WriteTestFile(folder / "old.bps", fixtures::MakePattern(40, 3));
    fs::create_directory(folder / "sub");
    fs::create_symlink("intro.bin", folder / "link.bin");
    fs::create_hard_link(folder / "intro.bin", folder / "hard.bin");
    fs::create_symlink("loop.bin", folder / "loop.bin");
    ::mkfifo((folder / "fifo").c_str(), 0644);
}

// A device node of our own where we may make one (root); a link to /dev/null elsewhere.
void Device(const fs::path& folder) {
    if (::mknod((folder / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        fs::create_symlink("/dev/null", folder / "device");
    }
}

// "@NAME" in an argument stands for the folder's absolute path to NAME.
std::vector<FileCase> Table() {
    return {
        // An output that is an input, under any spelling.
        {"PreviewOverTheRom",
         {"preview", "intro.bin", "--output", "intro.bin"},
         2,
         "the same file as the ROM image"},
        {"PreviewOverTheRomDotSlash", {"preview", "intro.bin", "--output", "./intro.bin"}, 2, "same file"},
        {"PreviewOverTheRomAbsolute", {"preview", "intro.bin", "--output", "@intro.bin"}, 2, "same file"},
        {"PreviewOverTheRomBySymlink", {"preview", "intro.bin", "--output", "link.bin"}, 2, "same file"},
        {"PreviewOverTheRomByHardLink", {"preview", "intro.bin", "--output", "hard.bin"}, 2, "same file"},
        {"PreviewOverTheRomThroughAFolder",
         {"preview", "intro.bin", "--output", "sub/../intro.bin"},
         2,
         "same file"},
        {"PatchOverTheRom", {"edit", "intro.bin", "--speed", "32", "--bps", "link.bin"}, 2, "ROM image"},
        {"InstallOverThePayload",
         {"install", "game.bin", "--payload", "payload.bin", "--output", "payload.bin"},
         2,
         "the same file as the intro payload"},
        {"InstallOverThePalette",
         {"install", "game.bin", "--payload", "payload.bin", "--palette", "title.kstpal", "--output",
          "./title.kstpal"},
         2,
         "the same file as the palette file"},
        {"EditOverThePixelMap",
         {"edit", "intro.bin", "--pixel-map", "title.map", "--output", "title.map"},
         2,
         "the same file as the pixel map"},
        {"ConvertOverThePicture",
         {"convert", "title.bmp", "--output", "title.bmp"},
         2,
         "the same file as the picture"},
        {"PaletteExportOverTheRom", {"palette", "export", "intro.bin", "hard.bin"}, 2, "same file"},
        // Two outputs that are one file.
        {"OutputAndPatchOneFile",
         {"install", "game.bin", "--payload", "payload.bin", "--output", "out.bin", "--bps", "./out.bin"},
         2,
         "which is written too"},
        {"SavedBmpAndMapOneFile",
         {"convert", "title.bmp", "--output", "map.bin", "--save-bmp", "@map.bin"},
         2,
         "which is written too"},
        {"AutoPaletteAndMapOneFile",
         {"convert", "title.bmp", "--output", "map.bin", "--auto-palette", "./map.bin"},
         2,
         "different files"},
        {"BpsAndIpsOneOldFile",
         {"edit", "intro.bin", "--speed", "48", "--bps", "old.bps", "--ips", "@old.bps"},
         2,
         "same file"},
        {"EmptyOutput",
         {"install", "game.bin", "--payload", "payload.bin", "--output="},
         2,
         "needs a file name"},
        {"EmptyPatch", {"edit", "intro.bin", "--speed", "48", "--bps="}, 2, ""},
        // Outputs that are no regular file are never replaced or written through.
        {"OutputIsAFolder", {"preview", "intro.bin", "--output", "sub"}, 1, "folder, not a file"},
        {"OutputIsAFifo", {"preview", "intro.bin", "--output", "fifo"}, 1, "FIFO"},
        {"OutputIsADevice", {"convert", "title.bmp", "--output", "device"}, 1, "device", Device},
        {"PatchIsAFifo", {"edit", "intro.bin", "--speed", "32", "--ips", "fifo"}, 1, "FIFO"},
        // Inputs that are no regular file are refused at once, never read (a FIFO would block).
        {"RomIsAFifo", {"info", "fifo"}, 1, "FIFO"},
        {"EditedRomIsAFifo", {"edit", "fifo", "--speed", "32"}, 1, "FIFO"},
        {"PaletteIsAFifo", {"edit", "intro.bin", "--palette", "fifo"}, 1, "FIFO"},
        {"PictureIsADevice", {"convert", "device", "--output", "map.bin"}, 1, "device", Device},
        // Every output is checked before the first is written.
        {"PatchInAMissingFolder",
         {"install", "game.bin", "--payload", "payload.bin", "--bps", "none/x.bps"},
         1,
         "folder does not exist"},
        {"OneOutputInAMissingFolder",
         {"convert", "title.bmp", "--output", "map.bin", "--working-copy", "copy.bmp", "--save-bmp",
          "none/s.bmp"},
         1,
         "folder does not exist"},
        {"ReadOnlyPatch",
         {"edit", "intro.bin", "--speed", "64", "--bps", "old.bps"},
         1,
         "read-only",
         [](const fs::path& f) { fixtures::SetReadOnly(f / "old.bps", true); }},
        {"PatchInAnUnwritableFolder",
         {"edit", "intro.bin", "--speed", "64", "--ips", "sub/x.ips"},
         1,
         "its folder does not allow new files",
         {},
         true},
        {"MapInAnUnwritableFolder",
         {"convert", "title.bmp", "--output", "map.bin", "--save-bmp", "sub/x.bmp"},
         1,
         "its folder does not allow new files",
         {},
         true},
        // The real cause, not "does not exist".
        {"RomIsASymlinkLoop", {"info", "loop.bin"}, 1, "symbolic links form a loop"},
        {"OutputIsASymlinkLoop",
         {"preview", "intro.bin", "--output", "loop.bin"},
         1,
         "symbolic links form a loop"},
        {"RomNameTooLong", {"info", std::string(300, 'r') + ".bin"}, 1, "too long"},
        // Each file named whole, as given, and the file that is wrong blamed.
        {"EditedRomInAMissingFolder",
         {"edit", "none/intro.bin", "--speed", "32"},
         1,
         "Cannot read \"none/intro.bin\": the file does not exist."},
        {"InstalledRomInAMissingFolder",
         {"install", "none/game.bin", "--payload", "payload.bin"},
         1,
         "Cannot read \"none/game.bin\": the file does not exist."},
        {"ImportIntoARomInAMissingFolder",
         {"palette", "import", "none/intro.bin", "title.kstpal"},
         1,
         "Cannot read \"none/intro.bin\": the file does not exist."},
        {"OutputIsAFolderWithItsSlash",
         {"preview", "intro.bin", "--output", "sub/"},
         1,
         "Cannot write \"sub/\": it is a folder, not a file."},
        {"EditedRomIsADevice",
         {"edit", "/dev/zero", "--speed", "32"},
         1,
         "Cannot read \"/dev/zero\": it is a device, not a regular file."},
        {"PreviewOverTheRomNamedTwoWays",
         {"preview", "sub/../intro.bin", "--output", "./hard.bin"},
         2,
         "Cannot write \"./hard.bin\": it is the same file as the ROM image \"sub/../intro.bin\""},
        {"RunAFolder", {"run", "sub/"}, 1, "Cannot run \"sub/\": it is a folder, not a file."},
        {"RunAMissingRom",
         {"run", "none/intro.bin"},
         1,
         "Cannot run \"none/intro.bin\": the file does not exist."},
        // Control characters in a name are shown, not sent to the terminal.
        {"ControlCharactersInAName", {"info", "bad\x1b[31m\nname.bin"}, 1, "bad\\x1B[31m\\x0Aname.bin"},
    };
}

// The arguments with "@NAME" made absolute.
std::vector<std::string> Absolute(std::vector<std::string> args, const fs::path& folder) {
    for (std::string& arg : args) {
        const size_t at = arg.find('@');
        if (at != std::string::npos) arg = arg.substr(0, at) + (folder / arg.substr(at + 1)).string();
    }
    return args;
}

ChildResult RunInProcess(const std::vector<std::string>& args, const fs::path& folder) {
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    testing::SetFolderDenialHook([](const fs::path& f) {
        std::error_code ec;
        return fs::equivalent(f, "sub", ec);
    });
    std::ostringstream out;
    std::ostringstream err;
    cli::Streams streams{out, err};
    ChildResult result;
    result.exitStatus = cli::RunCli(args, streams);
    testing::SetFolderDenialHook({});
    fs::current_path(before);
    result.out = out.str();
    result.err = err.str();
    return result;
}

class FileSafety : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileSafety, RefusedAndEveryFileKept) {
    const FileCase& c = GetParam();
    fixtures::TempFolder folder;
    Files(folder.Path());
    if (c.setup) c.setup(folder.Path());
    const FolderState before = ReadFolder(folder.Path());
    const FolderState subBefore = ReadFolder(folder / "sub");
    const std::vector<std::string> args = Absolute(c.args, folder.Path());
    const ChildResult result =
        c.deniedFolder ? RunInProcess(args, folder.Path()) : RunChild(CliExecutable(), args, folder.Path());
    EXPECT_FALSE(result.signal.has_value()) << result.err;
    EXPECT_EQ(result.exitStatus, std::optional<int>(c.status)) << result.err;
    // Exit 1: one line. Exit 2: the line and the pointer to the command's help.
    EXPECT_EQ(result.ErrLines(), c.status == 2 ? 2 : 1) << result.err;
    const std::string first = result.err.substr(0, result.err.find('\n'));
    EXPECT_EQ(first.rfind("kestrane-cli", 0), 0u) << result.err;
    EXPECT_NE(first.find(c.says), std::string::npos) << result.err;
    EXPECT_EQ(std::count(first.begin(), first.end(), '\x1b'), 0) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(ReadFolder(folder.Path()), before);
    EXPECT_EQ(ReadFolder(folder / "sub"), subBefore);
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
}

INSTANTIATE_TEST_SUITE_P(Cli, FileSafety, ::testing::ValuesIn(Table()),
                         [](const auto& info) { return info.param.name; });

// Edits of different fields run at once on one ROM image, round after round: every run
// that reports success has its change in the final file, and no temporary file is left.
TEST(ParallelEdits, EveryReportedSuccessIsInTheResult) {
    fixtures::TempFolder folder;
    Bytes rom = fixtures::MakeTestRom(4 * 1024 * 1024 - 40 * 1024);
    const auto at = static_cast<int64_t>(rom.size());
    InsertIntroBlock(rom, at, fixtures::MakeTestPayload());
    ApplyIntroPointer(rom, at);
    WriteTestFile(folder / "game.bin", rom);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Bytes palette = fixtures::MakePattern(64, static_cast<uint8_t>(round + 1));
        const Bytes map = fixtures::MakePattern(35840, static_cast<uint8_t>(round + 11));
        WriteTestFile(folder / "p.kstpal", palette);
        WriteTestFile(folder / "p.map", map);
        const int speed = 16 * (round + 1);
        const bool rewind = round % 2 == 0;
        const std::vector<std::vector<std::string>> runs = {
            {"edit", "game.bin", "--speed", std::to_string(speed)},
            {"edit", "game.bin", rewind ? "--auto-rewind" : "--no-auto-rewind"},
            {"palette", "import", "game.bin", "p.kstpal"},
            {"edit", "game.bin", "--pixel-map", "p.map"},
        };
        const std::vector<ChildResult> results = RunChildrenAtOnce(CliExecutable(), runs, folder.Path());
        const Bytes now = fixtures::ReadTestFile(folder / "game.bin");
        ASSERT_GE(now.size(), static_cast<size_t>(at + PictureOffset + 35840));
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(results[i].exitStatus, std::optional<int>(0)) << results[i].err;
        }
        EXPECT_EQ(now[at + SpeedOffset], speed);
        EXPECT_EQ(now[at + RewindOffset], rewind ? RewindOn : RewindOff);
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), now.begin() + at + PaletteOffset));
        EXPECT_TRUE(std::equal(map.begin(), map.end(), now.begin() + at + PictureOffset));
        const FolderState state = ReadFolder(folder.Path());
        EXPECT_EQ(state.size(), 3u) << "a temporary file was left";
    }
}

// A name changed, or the file made read-only, while a command waits for the lock that the
// test holds on the ROM image: what the command locks, reads and replaces is what the
// names lead to once it has the lock, and a result it reports is never lost.
struct RaceCase {
    std::string name;
    std::vector<std::string> args;
    std::string held;  // the file the test locks, as an edit in place would
    std::function<void(const fs::path&)> change;
    bool holderWrites;  // the test's edit writes its result before it lets go
    int status;
    std::string says;
    std::function<void(const fs::path&)> check;
};

void PrintTo(const RaceCase& c, std::ostream* os) {
    *os << c.name;
}

class Race : public ::testing::TestWithParam<RaceCase> {};

// The intro ROM image with one byte of its intro block's palette set, told apart by mark.
Bytes MarkedRom(uint8_t mark) {
    Bytes rom = RomWithIntro();
    rom[fixtures::TestRomSize + PaletteOffset + 1] = mark;
    return rom;
}

Bytes WithSpeed(Bytes rom, int speed) {
    rom[fixtures::TestRomSize + SpeedOffset] = static_cast<uint8_t>(speed);
    return rom;
}

std::vector<RaceCase> Races() {
    auto repoint = [](const fs::path& folder) {
        fs::remove(folder / "link.bin");
        fs::create_symlink("b.bin", folder / "link.bin");
    };
    auto replaceRom = [](const fs::path& folder) { fs::rename(folder / "b.bin", folder / "a.bin"); };
    auto same = [](const fs::path& file, const Bytes& bytes) {
        EXPECT_EQ(fixtures::ReadTestFile(file), bytes);
    };
    return {
        {"SymlinkRepointed",
         {"edit", "link.bin", "--speed", "48"},
         "a.bin",
         repoint,
         false,
         0,
         "",
         [=](const fs::path& f) {
             same(f / "a.bin", MarkedRom(1));
             same(f / "b.bin", WithSpeed(MarkedRom(2), 48));
         }},
        {"NameReplacedByMove",
         {"edit", "a.bin", "--speed", "48"},
         "a.bin",
         replaceRom,
         false,
         0,
         "",
         [=](const fs::path& f) {
             same(f / "a.bin", WithSpeed(MarkedRom(2), 48));
             same(f / "out.bin", MarkedRom(1));
         }},
        {"HardLinkedOutputWhileRomReplaced",
         {"edit", "a.bin", "--output", "out.bin", "--speed", "48"},
         "a.bin",
         replaceRom,
         false,
         0,
         "",
         [=](const fs::path& f) {
             same(f / "a.bin", MarkedRom(2));
             same(f / "out.bin", WithSpeed(MarkedRom(2), 48));
         }},
        {"OutputOverAnEditInProgress",
         {"edit", "b.bin", "--output", "a.bin", "--speed", "48"},
         "a.bin",
         nullptr,
         true,
         0,
         "",
         [=](const fs::path& f) { same(f / "a.bin", WithSpeed(MarkedRom(2), 48)); }},
        {"MadeReadOnly",
         {"edit", "a.bin", "--speed", "48"},
         "a.bin",
         [](const fs::path& f) { fs::permissions(f / "a.bin", fs::perms(0444)); },
         false,
         1,
         "read-only",
         [=](const fs::path& f) {
             same(f / "a.bin", MarkedRom(1));
             EXPECT_EQ(fs::status(f / "a.bin").permissions() & fs::perms::mask, fs::perms(0444));
         }},
    };
}

TEST_P(Race, WhatIsReplacedIsWhatTheNamesLeadToOnceLocked) {
    const RaceCase& c = GetParam();
    fixtures::TempFolder folder;
    WriteTestFile(folder / "a.bin", MarkedRom(1));
    WriteTestFile(folder / "b.bin", MarkedRom(2));
    fs::create_symlink("a.bin", folder / "link.bin");
    fs::create_hard_link(folder / "a.bin", folder / "out.bin");
    std::optional<RunningChild> child;
    {
        WritePlan holder;
        const auto in = holder.AddInput(folder / c.held, RomImageRole);
        const auto out = holder.AddOutput(folder / c.held, in);
        Bytes held = holder.Take(in);  // locked from here
        child.emplace(CliExecutable(), c.args, folder.Path());
        // The command has looked at the names once it has the held file open; a command that
        // does not wait for the lock may have finished by then.
        child->WaitUntilItHolds(folder / c.held);
        if (c.change) c.change(folder.Path());
        if (c.holderWrites) {
            held[fixtures::TestRomSize + RewindOffset] = RewindOn;
            holder.Set(out, std::move(held));
            holder.Commit();
        }
    }
    const ChildResult result = child->Wait();
    EXPECT_EQ(result.exitStatus, std::optional<int>(c.status)) << result.err;
    if (!c.says.empty()) {
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    c.check(folder.Path());
    for (const auto& [name, bytes] : ReadFolder(folder.Path())) EXPECT_FALSE(IsWriterTemporary(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Cli, Race, ::testing::ValuesIn(Races()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kestrane::faults
