#include <gtest/gtest.h>

#include "CliRun.h"
#include "util/AppPaths.h"

namespace kestrane::cli {
namespace {

TEST(CliBasics, HelpListsTheCommandsInOrder) {
    const CliResult result = RunCommandLine({"--help"});
    EXPECT_EQ(result.status, ExitOk);
    const size_t install = result.out.find("  install");
    const size_t info = result.out.find("  info");
    const size_t palette = result.out.find("  palette");
    const size_t convert = result.out.find("  convert");
    ASSERT_NE(convert, std::string::npos) << result.out;
    EXPECT_LT(install, info);
    EXPECT_LT(info, palette);
    EXPECT_LT(palette, convert);
    EXPECT_TRUE(result.err.empty());
}

TEST(CliBasics, VersionAndCommandHelp) {
    EXPECT_EQ(RunCommandLine({"--version"}).out, std::string("kestrane-cli ") + VersionText() + "\n");
    for (const char* command : {"install", "info", "palette", "convert"}) {
        SCOPED_TRACE(command);
        const CliResult result = RunCommandLine({command, "--help"});
        EXPECT_EQ(result.status, ExitOk);
        EXPECT_NE(result.out.find(std::string("kestrane-cli ") + command), std::string::npos) << result.out;
        EXPECT_EQ(RunCommandLine({"help", command}).out, result.out);
    }
    // --help wins over whatever else is given, but not after "--".
    EXPECT_EQ(RunCommandLine({"install", "nothing.bin", "--speed", "7", "--help"}).status, ExitOk);
    EXPECT_EQ(RunCommandLine({"info", "--", "--help"}).status, ExitError);
}

TEST(CliBasics, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"install"},
        {"install", "a.bin", "b.bin", "--output", "c.bin"},
        {"install", "a.bin", "--bogus"},
        {"install", "a.bin", "--speed"},
        {"install", "a.bin", "--speed", "20"},
        {"install", "a.bin", "--speed", "272"},
        {"install", "a.bin", "--speed", "-16"},
        {"install", "a.bin", "--speed", "sixteen"},
        {"install", "a.bin", "--output"},
        {"install", "a.bin", "--pixel-map", "m.bin", "--picture", "p.bmp"},
        {"install", "a.bin", "--greyscale"},
        {"install", "a.bin", "--picture", "p.bmp", "--transparent", "17"},
        {"info"},
        {"info", "a.bin", "b.bin"},
        {"info", "a.bin", "--intro-at", "0xZZ"},
        {"palette"},
        {"palette", "swap", "a.bin", "b.kstpal"},
        {"palette", "export", "a.bin"},
        {"palette", "export", "a.bin", "b.kstpal", "c"},
        {"palette", "import", "a.bin", "b.kstpal", "--intro-at"},
        {"palette", "import", "a.bin", "b.kstpal", "--intro-at", "-5"},
        {"palette", "import", "a.bin", "b.kstpal", "--intro-at", "12a"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const auto& arg : args) line += arg + " ";
        SCOPED_TRACE(line);
        const CliResult result = RunCommandLine(args);
        EXPECT_EQ(result.status, ExitUsage) << result.err;
        EXPECT_FALSE(result.err.empty());
        EXPECT_TRUE(result.out.empty());
    }
}

}  // namespace
}  // namespace kestrane::cli
