// The auto palette through kestrane-cli: convert writing the pixel map and the palette
// file, install putting both into a ROM image, and the picture read back from the ROM's
// bytes showing exactly what the chosen palette and indices show.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "CliRun.h"
#include "CommandSupport.h"
#include "RomFixtures.h"
#include "picture/AutoPalette.h"
#include "picture/BmpFile.h"
#include "picture/Picture.h"
#include "rom/intro/IntroLayout.h"
#include "util/FileIo.h"

namespace kestrane::cli {
namespace {

using fixtures::MakeTestPayload;
using fixtures::MakeTestRom;
using fixtures::ReadTestFile;
using fixtures::TempFolder;
using fixtures::WriteTestFile;

// A picture with smooth shades and hard edges, so that every mode has work to do.
Bitmap TestPicture() {
    Bitmap bitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const bool box = x > 200 && x < 280 && y > 40 && y < 120;
            const auto r = static_cast<uint8_t>(box ? 240 : x * 255 / 319);
            const auto g = static_cast<uint8_t>(box ? 200 : y * 255 / 223);
            const auto b = static_cast<uint8_t>(box ? 20 : 128 + 100 * std::sin(x / 17.0 + y / 23.0));
            bitmap.SetPixel(x, y, {r, g, b});
        }
    }
    return bitmap;
}

class AutoPaletteCommand : public CommandFolder {
  protected:
    void SetUp() override { WriteFiles(TestPicture()); }
};

struct Mode {
    std::string name;
    std::vector<std::string> options;
    DitherOptions dither;
};

void PrintTo(const Mode& mode, std::ostream* os) {
    *os << mode.name;
}

class AutoPaletteModes : public AutoPaletteCommand, public ::testing::WithParamInterface<Mode> {};

TEST_P(AutoPaletteModes, InstalledPictureShowsWhatThePaletteAndIndicesShow) {
    std::vector<std::string> args = {"install",         path("game.bin"),  "--payload",
                                     path("intro.dll"), "--output",        path("out.bin"),
                                     "--picture",       path("title.bmp"), "--auto-palette"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const CliResult result = RunCommandLine(args);
    ASSERT_EQ(result.status, ExitOk) << result.err;

    const AutoPalettePicture expected = PrepareAutoPalette(TestPicture(), GetParam().dither);
    const Bytes image = ReadTestFile(path("out.bin"));
    EXPECT_TRUE(ScreenFromRom(image, fixtures::TestRomSize) ==
                RenderAsConsoleShows(expected.bitmap, expected.words));
    // Only the 16 words are written: the 32 bytes after them stay the payload's.
    const Bytes payload = MakeTestPayload(static_cast<size_t>(IntroBlockSpan));
    const auto after = image.begin() + fixtures::TestRomSize + PaletteOffset + PaletteSize;
    EXPECT_TRUE(std::equal(after, after + 32, payload.begin() + PaletteOffset + PaletteSize));
}

TEST_P(AutoPaletteModes, ConvertWritesTheSameMapAndPaletteAsInstall) {
    std::vector<std::string> args = {"convert",         path("title.bmp"), "--output",
                                     path("title.bin"), "--auto-palette",  path("title.kstpal")};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const CliResult converted = RunCommandLine(args);
    ASSERT_EQ(converted.status, ExitOk) << converted.err;
    const Bytes map = ReadTestFile(path("title.bin"));
    const Bytes palette = ReadTestFile(path("title.kstpal"));
    ASSERT_EQ(map.size(), 35840u);
    ASSERT_EQ(palette.size(), 64u);
    EXPECT_TRUE(std::all_of(palette.begin() + 32, palette.end(), [](uint8_t b) { return b == 0; }));
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(palette[2 * i] & 0xF1, 0) << "entry " << i;

    std::vector<std::string> install = {"install",         path("game.bin"),  "--payload",
                                        path("intro.dll"), "--output",        path("out.bin"),
                                        "--picture",       path("title.bmp"), "--auto-palette"};
    install.insert(install.end(), GetParam().options.begin(), GetParam().options.end());
    ASSERT_EQ(RunCommandLine(install).status, ExitOk);
    const Bytes image = ReadTestFile(path("out.bin"));
    const auto at = image.begin() + fixtures::TestRomSize;
    EXPECT_TRUE(std::equal(map.begin(), map.end(), at + PictureOffset));
    EXPECT_TRUE(std::equal(palette.begin(), palette.begin() + 32, at + PaletteOffset));
}

INSTANTIATE_TEST_SUITE_P(
    Dithering, AutoPaletteModes,
    ::testing::Values(Mode{"none", {}, {DitherMode::None, 100}},
                      Mode{"floyd", {"--dither", "floyd-steinberg"}, {DitherMode::FloydSteinberg, 100}},
                      Mode{"bayer", {"--dither=bayer", "--dither-strength", "40"}, {DitherMode::Bayer, 40}},
                      Mode{"pattern", {"--dither", "pattern"}, {DitherMode::Pattern, 100}},
                      Mode{"zero", {"--dither", "bayer", "--dither-strength=0"}, {DitherMode::None, 100}},
                      Mode{"rgb", {"--closeness", "rgb"}, {DitherMode::None, 100, RgbClosenessWeight}},
                      Mode{"floydRgb",
                           {"--closeness=rgb", "--dither", "floyd-steinberg"},
                           {DitherMode::FloydSteinberg, 100, RgbClosenessWeight}},
                      Mode{"perceptual", {"--closeness", "perceptual"}, {DitherMode::None, 100}}),
    [](const auto& info) { return info.param.name; });

TEST_F(AutoPaletteCommand, ConvertedFilesGoIntoARomThroughPixelMapAndPaletteFile) {
    ASSERT_EQ(RunCommandLine({"convert", path("title.bmp"), "-o", path("title.bin"), "--auto-palette",
                              path("title.kstpal")})
                  .status,
              ExitOk);
    const CliResult result =
        RunCommandLine({"install", path("game.bin"), "--payload", path("intro.dll"), "--pixel-map",
                        path("title.bin"), "--palette", path("title.kstpal")});
    ASSERT_EQ(result.status, ExitOk) << result.err;
    const AutoPalettePicture expected = PrepareAutoPalette(TestPicture());
    EXPECT_TRUE(ScreenFromRom(ReadTestFile(path("game.bin")), fixtures::TestRomSize) ==
                RenderAsConsoleShows(expected.bitmap, expected.words));
}

TEST_F(AutoPaletteCommand, GreyscaleGivesGreyConsoleColours) {
    ASSERT_EQ(RunCommandLine({"convert", path("title.bmp"), "-o", path("title.bin"), "--auto-palette",
                              path("title.kstpal"), "--greyscale"})
                  .status,
              ExitOk);
    const Bytes palette = ReadTestFile(path("title.kstpal"));
    for (size_t i = 0; i < 16; ++i) {
        const Rgb c = ConsoleColorOfWord(static_cast<uint16_t>(palette[2 * i] << 8 | palette[2 * i + 1]));
        EXPECT_TRUE(c.r == c.g && c.g == c.b) << "entry " << i;
    }
}

TEST_F(AutoPaletteCommand, UsageErrorsExitWithTwoAndWriteNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--dither", "random"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--dither"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--dither-strength", "101"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--dither-strength", "-1"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--dither-strength", "ten"},
        {"convert", "title.bmp", "-o", "title.bin", "--dither", "bayer"},
        {"convert", "title.bmp", "-o", "title.bin", "--dither-strength", "50"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--closeness", "lab"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--closeness", "RGB"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--closeness"},
        {"convert", "title.bmp", "-o", "title.bin", "--closeness", "rgb"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--transparent", "3"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--invert"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--depth", "8"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "title.bin"},
        {"install", "game.bin", "--payload", "intro.dll", "--auto-palette"},
        {"install", "game.bin", "--payload", "intro.dll", "--pixel-map", "title.bin", "--auto-palette"},
        {"install", "game.bin", "--payload", "intro.dll", "--picture", "title.bmp", "--auto-palette",
         "--palette", "p.kstpal"},
        {"install", "game.bin", "--payload", "intro.dll", "--picture", "title.bmp", "--dither", "bayer"},
        {"install", "game.bin", "--payload", "intro.dll", "--picture", "title.bmp", "--auto-palette",
         "--dither", "ordered"},
        {"install", "game.bin", "--payload", "intro.dll", "--picture", "title.bmp", "--auto-palette",
         "--transparent", "2"},
    };
    ExpectEachRefused(cases, ExitUsage);
}

// A file value that is one of the command's own options is the option, left without its file:
// refused naming both, where it used to become a file of that name and drop the option.
TEST_F(AutoPaletteCommand, AnOptionGivenForAFileIsRefusedNamingBoth) {
    struct Case {
        std::vector<std::string> args;
        std::string complaint;
    };
    const std::vector<Case> cases = {
        {{"convert", "title.bmp", "--output", "m.bin", "--auto-palette", "--exact"},
         "--auto-palette needs a file name, not the option --exact (for a file of that name, write ./--exact)"},
        {{"convert", "title.bmp", "--output", "m.bin", "--auto-palette", "--greyscale"},
         "--auto-palette needs a file name, not the option --greyscale"},
        {{"convert", "title.bmp", "--output", "m.bin", "--auto-palette", "--lines", "4"},
         "--auto-palette needs a file name, not the option --lines"},
        {{"convert", "title.bmp", "--output", "m.bin", "--auto-palette", "--lines=4"},
         "--auto-palette needs a file name, not the option --lines"},
        {{"convert", "title.bmp", "--output", "-o", "m.bin"}, "--output needs a file name, not the option -o"},
        {{"convert", "title.bmp", "--output=--save-png", "s.png"},
         "--output needs a file name, not the option --save-png"},
        {{"install", "game.bin", "--payload", "intro.dll", "--picture", "--auto-palette", "title.bmp"},
         "--picture needs a file name, not the option --auto-palette"},
        {{"edit", "game.bin", "--picture", "title.bmp", "--output", "--auto-palette"},
         "--output needs a file name, not the option --auto-palette"},
    };
    // In the folder, so that a file named after an option would be written there.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const auto before = folder.Names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.complaint);
        const CliResult result = RunCommandLine(c.args);
        EXPECT_EQ(result.status, ExitUsage) << result.err;
        EXPECT_NE(result.err.find(c.complaint), std::string::npos) << result.err;
        EXPECT_TRUE(folder.Names() == before);
    }
    // A file of such a name is still named as a path.
    const CliResult reduced =
        RunCommandLine({"convert", "title.bmp", "--output", "m.bin", "--auto-palette", "./--greyscale"});
    EXPECT_EQ(reduced.status, ExitOk) << reduced.err;
    EXPECT_TRUE(std::filesystem::exists("--greyscale"));
    std::filesystem::current_path(previous);
}

// The refusal of --exact names the picture, as every other picture error does.
TEST_F(AutoPaletteCommand, ExactsRefusalNamesThePicture) {
    ASSERT_EQ(RunCommandLine({"install", path("game.bin"), "--payload", path("intro.dll"), "--output",
                              path("installed.bin")})
                  .status,
              ExitOk);
    const std::vector<std::vector<std::string>> cases = {
        {"convert", path("title.bmp"), "-o", path("map.bin"), "--auto-palette", path("p.kstpal"), "--exact"},
        {"install", path("game.bin"), "--payload", path("intro.dll"), "--picture", path("title.bmp"),
         "--auto-palette", "--exact"},
        {"edit", path("installed.bin"), "--picture", path("title.bmp"), "--auto-palette", "--exact"},
        {"preview", path("installed.bin"), "-o", path("shot.png"), "--picture", path("title.bmp"),
         "--auto-palette", "--exact"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args.front());
        const CliResult result = RunCommandLine(args);
        EXPECT_EQ(result.status, ExitError);
        EXPECT_EQ(result.err.rfind("kestrane-cli: The picture " + path("title.bmp") +
                                       " cannot be taken as drawn: its 8x8 tile in column ",
                                   0),
                  0u)
            << result.err;
        EXPECT_FALSE(std::filesystem::exists(path("map.bin")));
        EXPECT_FALSE(std::filesystem::exists(path("shot.png")));
    }
}

// The strength weighs a dither's mixes: without a dither only the default 100 is taken.
TEST_F(AutoPaletteCommand, DitherStrengthWithoutADitherIsRefused) {
    ExpectEachRefused(
        {
            {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--dither-strength", "50"},
            {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--dither", "none",
             "--dither-strength", "0"},
            {"install", "game.bin", "--payload", "intro.dll", "--picture", "title.bmp", "--auto-palette",
             "--dither-strength", "99"},
        },
        ExitUsage);
    const CliResult refused = RunCommandLine({"convert", path("title.bmp"), "-o", path("title.bin"),
                                              "--auto-palette", path("p.kstpal"), "--dither-strength", "50"});
    EXPECT_NE(refused.err.find("--dither-strength needs a dither: give --dither floyd-steinberg, bayer or pattern"),
              std::string::npos)
        << refused.err;
    // What the page passes, and a strength with a dither, are taken.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--dither", "none", "--dither-strength", "100"},
          std::vector<std::string>{"--dither", "bayer", "--dither-strength", "40"}}) {
        std::vector<std::string> args = {"convert", path("title.bmp"), "-o", path("title.bin"), "--auto-palette",
                                         path("p.kstpal")};
        args.insert(args.end(), options.begin(), options.end());
        const CliResult taken = RunCommandLine(args);
        EXPECT_EQ(taken.status, ExitOk) << taken.err;
    }
}

TEST_F(AutoPaletteCommand, BadFilesExitWithOneLineAndWriteNothing) {
    WriteTestFile(path("small.bmp"), WriteBmp(Bitmap(32, 32, PixelFormat::Bpp24)));
    WriteTestFile(path("junk.bmp"), Bytes(100, 0x42));
    WriteTestFile(path("locked.kstpal"), Bytes(64, 0x11));
    fixtures::SetReadOnly(path("locked.kstpal"), true);
    const std::vector<std::vector<std::string>> cases = {
        {"convert", "missing.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal"},
        {"convert", "small.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal"},
        {"convert", "junk.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "locked.kstpal"},
        {"install", "game.bin", "--payload", "intro.dll", "--picture", "small.bmp", "--auto-palette"},
        {"install", "game.bin", "--payload", "intro.dll", "--picture", "missing.bmp", "--auto-palette"},
    };
    ExpectEachRefused(cases, ExitError);
    EXPECT_TRUE(ReadTestFile(path("locked.kstpal")) == Bytes(64, 0x11));
}

TEST_F(AutoPaletteCommand, HelpListsTheOptions) {
    for (const char* command : {"convert", "install"}) {
        SCOPED_TRACE(command);
        const CliResult result = RunCommandLine({command, "--help"});
        EXPECT_EQ(result.status, ExitOk);
        EXPECT_NE(result.out.find("--auto-palette"), std::string::npos);
        EXPECT_NE(result.out.find("--dither MODE"), std::string::npos);
        EXPECT_NE(result.out.find("--dither-strength"), std::string::npos);
        EXPECT_NE(result.out.find("--closeness MEASURE"), std::string::npos);
        EXPECT_NE(result.out.find("perceptual (default) or rgb"), std::string::npos);
    }
}

}  // namespace
}  // namespace kestrane::cli
