// kestrane-cli killed with SIGKILL at random points while it writes: the target is always
// the old file or the complete new one. A kill between creating the temporary file and
// renaming it leaves that file behind; the next write of the same target removes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "FaultSupport.h"
#include "picture/BmpFile.h"

namespace kestrane::faults {
namespace {

namespace fs = std::filesystem;
using fixtures::WriteTestFile;

struct KillCase {
    std::string name;
    std::string target;               // the file the command writes
    std::vector<std::string> inputs;  // the files it only reads
    std::vector<std::string> args;
};

void WriteKillInputs(const fs::path& folder, const Bytes& rom) {
    WriteTestFile(folder / "payload.bin", fixtures::MakeTestPayload());
    WriteTestFile(folder / "title.bmp", WriteBmp(TestPicture(3)));
    Bytes palette(64);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i);
    WriteTestFile(folder / "title.kstpal", palette);
    WriteTestFile(folder / Utf8Path("игра rom.bin"), rom);
}

class Kill : public ::testing::TestWithParam<KillCase> {};

TEST_P(Kill, TargetIsOldOrNewAfterEveryKill) {
    const KillCase& c = GetParam();
    // A ROM image as large as a cartridge allows with room for the intro, so that the
    // write takes long enough to be hit.
    const Bytes rom = fixtures::MakeTestRom(4 * 1024 * 1024 - 40 * 1024);
    fixtures::TempFolder folder;
    WriteKillInputs(folder.Path(), rom);
    const fs::path target = folder / Utf8Path(c.target);
    const Bytes old = fs::exists(target) ? fixtures::ReadTestFile(target) : fixtures::MakePattern(1000, 1);
    WriteTestFile(target, old);

    // The new file, and how long a whole run takes: the quickest of three undisturbed runs,
    // since one run slowed by a loaded machine would put most kills after the end.
    int64_t took = 0;
    for (int run = 0; run < 3; ++run) {
        WriteTestFile(target, old);
        const auto start = std::chrono::steady_clock::now();
        const ChildResult full = RunChild(CliExecutable(), c.args, folder.Path());
        const int64_t time =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                .count();
        ASSERT_EQ(full.exitStatus, std::optional<int>(0)) << full.err;
        took = run == 0 ? time : std::min(took, time);
    }
    const Bytes fresh = fixtures::ReadTestFile(target);
    ASSERT_NE(fresh, old);
    FolderState expected = ReadFolder(folder.Path());

    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<int64_t> delay(0, took * 5 / 4);
    int killed = 0;
    int leftovers = 0;
    // 40 runs, and more (up to 120) while fewer than 11 were killed before they ended.
    for (int i = 0; i < 40 || (killed <= 10 && i < 120); ++i) {
        SCOPED_TRACE("iteration " + std::to_string(i));
        WriteTestFile(target, old);
        killed += RunAndKill(CliExecutable(), c.args, folder.Path(), delay(random));
        const FolderState now = ReadFolder(folder.Path());
        const Bytes got = now.at(FileNameText(target));
        EXPECT_TRUE(got == old || got == fresh) << "the target is torn: " << got.size() << " bytes";
        for (const auto& [name, bytes] : now) {
            if (IsWriterTemporary(name)) {
                ++leftovers;
                continue;
            }
            EXPECT_TRUE(expected.count(name)) << "stray file " << name;
            if (name != FileNameText(target) && expected.count(name)) {
                EXPECT_EQ(bytes, expected.at(name)) << name;
            }
        }
    }
    EXPECT_GT(killed, 10) << "the delays missed the command: too few runs were killed";

    // One more undisturbed run leaves exactly the expected folder: leftovers of the killed
    // runs are gone.
    WriteTestFile(target, old);
    const ChildResult last = RunChild(CliExecutable(), c.args, folder.Path());
    ASSERT_EQ(last.exitStatus, std::optional<int>(0)) << last.err;
    EXPECT_EQ(ReadFolder(folder.Path()), expected);
    RecordProperty("killed", killed);
    RecordProperty("leftovers", leftovers);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Kill,
    ::testing::Values(KillCase{"InstallInPlace",
                               "игра rom.bin",
                               {},
                               {"install", "игра rom.bin", "--payload", "payload.bin", "--picture",
                                "title.bmp", "--palette", "title.kstpal", "--speed", "32", "--auto-rewind"}},
                      KillCase{"InstallOutput",
                               "вывод rom.bin",
                               {},
                               {"install", "игра rom.bin", "--output", "вывод rom.bin", "--payload",
                                "payload.bin", "--picture", "title.bmp", "--speed", "64"}},
                      KillCase{"Convert",
                               "title map.bin",
                               {},
                               {"convert", "title.bmp", "--output", "title map.bin", "--greyscale"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kestrane::faults
