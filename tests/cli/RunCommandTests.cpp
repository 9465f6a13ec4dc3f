// The run command: the emulator it finds or is given, started with the ROM image as its only
// argument, and its failures. Fake emulators record their arguments; no real emulator is
// ever started here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ExtrasTestSupport.h"
#include "FakeEmulator.h"
#include "RomFixtures.h"

namespace kestrane::extras {
namespace {

namespace fs = std::filesystem;
using fixtures::RecordedArguments;
using fixtures::WriteFakeEmulator;

class RunCommand : public fixtures::EmulatorSandbox {};

TEST_F(RunCommand, RunStartsTheEmulatorFoundWithTheRomAsItsOnlyArgument) {
    const fs::path bin = temp_ / "bin";
    WriteFakeEmulator(bin / "mednafen");
    setenv("PATH", bin.string().c_str(), 1);
    const CliResult result = RunCliCommand({"run", rom_.string()});
    ASSERT_EQ(result.status, 0) << Describe(result);
    EXPECT_NE(result.out.find("mednafen"), std::string::npos) << Describe(result);
    const std::vector<std::string> expected = {(bin / "mednafen").string(), fs::absolute(rom_).string()};
    EXPECT_EQ(RecordedArguments(bin), expected);
}

TEST_F(RunCommand, ArgumentsReachTheEmulatorAsTheyAreWithNoShellBetween) {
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

TEST_F(RunCommand, ARelativeRomNameReachesTheEmulatorAsAnAbsolutePath) {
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

TEST_F(RunCommand, NamedEmulatorIsLookedUpOnThePathWhenItHasNoFolder) {
    const fs::path bin = temp_ / "bin";
    WriteFakeEmulator(bin / "genplus");
    setenv("PATH", bin.string().c_str(), 1);
    const CliResult result = RunCliCommand({"run", rom_.string(), "--emulator", "genplus"});
    ASSERT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(RecordedArguments(bin).size(), 2u);
}

TEST_F(RunCommand, FailuresExitWithOneClearLine) {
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

}  // namespace
}  // namespace kestrane::extras
