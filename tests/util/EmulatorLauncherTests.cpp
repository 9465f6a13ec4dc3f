// Finding an emulator and starting it detached, with fake emulators that record their
// arguments. No real emulator is ever started here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeEmulator.h"
#include "util/EmulatorLauncher.h"
#include "util/Error.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using fixtures::WriteFakeEmulator;

class EmulatorLauncher : public fixtures::EmulatorSandbox {};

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
}  // namespace kestrane
