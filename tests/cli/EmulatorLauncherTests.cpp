// Finding and starting an emulator, with fake emulators that record their arguments.
// No real emulator is ever started here.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "ExtrasTestSupport.h"
#include "RomFixtures.h"
#include "util/EmulatorLauncher.h"
#include "util/Error.h"

namespace kestrane::extras {
namespace {

namespace fs = std::filesystem;

// Writes a shell script that records its own path and each argument on a line of
// "args.txt" beside it (through a temporary file, so a reader never sees half of it).
void WriteFakeEmulator(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream script(path);
    // Only shell built-ins and absolute paths: the tests run it with PATH pointing elsewhere.
    script << "#!/bin/sh\n"
              "dir=\"${0%/*}\"\n"
              "printf '%s\\n' \"$0\" \"$@\" > \"$dir/args.tmp\"\n"
              "/bin/mv \"$dir/args.tmp\" \"$dir/args.txt\"\n";
    script.close();
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// The lines the fake emulator in folder recorded, waiting for it a little: it runs
// detached, so it may finish after the launcher returned.
std::vector<std::string> RecordedArguments(const fs::path& folder) {
    const fs::path file = folder / "args.txt";
    for (int i = 0; i < 200 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class EmulatorLauncher : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        // The machine's own emulators in /usr/games stay out of reach.
        testing::SetExtraEmulatorFolders(std::vector<fs::path>{});
        setenv("PATH", (temp_ / "empty").string().c_str(), 1);
        WriteTestFile(rom_, fixtures::MakeTestRom(0x1000));
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        testing::SetExtraEmulatorFolders(std::nullopt);
    }

    std::string savedPath_;
    TempFolder temp_;
    fs::path rom_ = temp_ / "game.bin";
};

TEST_F(EmulatorLauncher, PrefersBlastemWhereverItIsThenMednafen) {
    const fs::path first = temp_ / "first";
    const fs::path second = temp_ / "second";
    const fs::path games = temp_ / "games";
    const std::string path = first.string() + ":" + second.string();

    EXPECT_EQ(FindEmulator(path), std::nullopt);
    WriteFakeEmulator(games / "blastem");
    testing::SetExtraEmulatorFolders(std::vector<fs::path>{games});
    EXPECT_EQ(FindEmulator(path), games / "blastem");
    // blastem's colours are closer to the console's, so it wins over a mednafen on PATH.
    WriteFakeEmulator(second / "mednafen");
    EXPECT_EQ(FindEmulator(path), games / "blastem");
    fs::remove(games / "blastem");
    EXPECT_EQ(FindEmulator(path), second / "mednafen");
}

TEST_F(EmulatorLauncher, FindsTheKnownNamesInTheirOrder) {
    const fs::path first = temp_ / "first";
    const fs::path second = temp_ / "second";
    const std::string path = first.string() + "::" + second.string();
    WriteFakeEmulator(first / "mednafen");
    EXPECT_EQ(FindEmulator(path), first / "mednafen");
    WriteFakeEmulator(second / "blastem");
    EXPECT_EQ(FindEmulator(path), second / "blastem");
    // A file that is not executable, and a folder of the name, are no emulators.
    std::ofstream(first / "blastem") << "not a program";
    fs::permissions(first / "blastem", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(FindEmulator(path), second / "blastem");
    fs::remove(second / "blastem");
    fs::create_directories(second / "blastem");
    EXPECT_EQ(FindEmulator(path), first / "mednafen");
}

TEST_F(EmulatorLauncher, RunStartsTheEmulatorFoundWithTheRomAsItsOnlyArgument) {
    const fs::path bin = temp_ / "bin";
    WriteFakeEmulator(bin / "mednafen");
    setenv("PATH", bin.string().c_str(), 1);
    const CliResult result = RunCliCommand({"run", rom_.string()});
    ASSERT_EQ(result.status, 0) << Describe(result);
    EXPECT_NE(result.out.find("mednafen"), std::string::npos) << Describe(result);
    const std::vector<std::string> expected = {(bin / "mednafen").string(), fs::absolute(rom_).string()};
    EXPECT_EQ(RecordedArguments(bin), expected);
}

TEST_F(EmulatorLauncher, ArgumentsReachTheEmulatorAsTheyAreWithNoShellBetween) {
    const fs::path bin = temp_ / "my emulator";
    WriteFakeEmulator(bin / "emu");
    const fs::path strange = temp_ / "a game; touch pwned $(touch pwned2) `touch pwned3` *.bin";
    WriteTestFile(strange, fixtures::MakeTestRom(0x1000));
    const CliResult result = RunCliCommand({"run", strange.string(), "--emulator", (bin / "emu").string()});
    ASSERT_EQ(result.status, 0) << Describe(result);
    const std::vector<std::string> expected = {(bin / "emu").string(), fs::absolute(strange).string()};
    EXPECT_EQ(RecordedArguments(bin), expected);
    for (const char* name : {"pwned", "pwned2", "pwned3"}) {
        EXPECT_FALSE(fs::exists(temp_ / name)) << name;
        EXPECT_FALSE(fs::exists(fs::current_path() / name)) << name;
    }
}

TEST_F(EmulatorLauncher, ARelativeRomNameReachesTheEmulatorAsAnAbsolutePath) {
    // An emulator started elsewhere must still find the file; and a name that starts
    // with '-' must not read as one of its options.
    const fs::path bin = temp_ / "bin";
    WriteFakeEmulator(bin / "blastem");
    setenv("PATH", bin.string().c_str(), 1);
    const fs::path saved = fs::current_path();
    fs::current_path(temp_.Path());
    WriteTestFile(temp_ / "-game.bin", fixtures::MakeTestRom(0x1000));
    const CliResult result = RunCliCommand({"run", "--", "-game.bin"});
    fs::current_path(saved);
    ASSERT_EQ(result.status, 0) << Describe(result);
    const std::vector<std::string> args = RecordedArguments(bin);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(fs::path(args[1]), fs::absolute(temp_ / "-game.bin"));
}

TEST_F(EmulatorLauncher, NamedEmulatorIsLookedUpOnThePathWhenItHasNoFolder) {
    const fs::path bin = temp_ / "bin";
    WriteFakeEmulator(bin / "genplus");
    setenv("PATH", bin.string().c_str(), 1);
    const CliResult result = RunCliCommand({"run", rom_.string(), "--emulator", "genplus"});
    ASSERT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(RecordedArguments(bin).size(), 2u);
}

TEST_F(EmulatorLauncher, FailuresExitWithOneClearLine) {
    const fs::path notExecutable = temp_ / "emu.txt";
    std::ofstream(notExecutable) << "echo hi";
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"run", rom_.string()}, 1, "No emulator found"},
        {{"run", rom_.string(), "--emulator", "nosuchemulator"}, 1, "\"nosuchemulator\" was not found"},
        {{"run", rom_.string(), "--emulator", (temp_ / "missing").string()}, 1, "not an executable file"},
        {{"run", rom_.string(), "--emulator", notExecutable.string()}, 1, "not an executable file"},
        {{"run", (temp_ / "missing.bin").string()}, 1, "missing.bin"},
        {{"run"}, 2, "no ROM image"},
    };
    for (const Case& c : cases) {
        const CliResult result = RunCliCommand(c.args);
        SCOPED_TRACE(Describe(result));
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos);
        if (c.status == 1) {
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
        }
    }
}

TEST_F(EmulatorLauncher, StartDetachedReportsAProgramThatCannotRun) {
    // Executable bits but no valid program: exec fails in the child, and the parent hears of it.
    const fs::path broken = temp_ / "broken";
    std::ofstream(broken) << "\x7f"
                             "ELF garbage";
    fs::permissions(broken, fs::perms::owner_all);
    EXPECT_THROW(StartDetached({broken.string()}), Error);
    EXPECT_THROW(StartDetached({}), Error);
}

}  // namespace
}  // namespace kestrane::extras
