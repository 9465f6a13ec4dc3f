// Four palette lines through kestrane-cli: convert writing the 36352-byte pixel map and line
// 0 as the palette file, install and edit putting a four-line picture in, info and preview
// telling the lines, and a one-line picture put in over it showing one line again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "CommandSupport.h"
#include "RomFixtures.h"
#include "rom/intro/LineExtension.h"
#include "picture/AutoPalette.h"
#include "rom/intro/PictureArea.h"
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

// Hues around a circle with rings of lightness: far more colours than one line holds.
Bitmap ManyHues() {
    Bitmap bitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const double angle = std::atan2(y - 112.0, x - 160.0);
            const double ring = 0.6 + 0.4 * std::cos(std::hypot(x - 160.0, y - 112.0) / 9.0);
            auto channel = [&](double phase) {
                return static_cast<uint8_t>(std::lround(255 * ring * (0.5 + 0.5 * std::cos(angle + phase))));
            };
            bitmap.SetPixel(x, y, {channel(0), channel(2.094), channel(4.189)});
        }
    }
    return bitmap;
}

class PaletteLinesCommand : public CommandFolder {
  protected:
    void SetUp() override { WriteFiles(ManyHues()); }

    CliResult Run(std::vector<std::string> args) {
        const CliResult result = RunCommandLine(args);
        EXPECT_EQ(result.status, ExitOk) << result.err;
        return result;
    }
};

TEST_F(PaletteLinesCommand, ConvertWritesTheLinesBehindTheTilesAndLineZeroAsThePaletteFile) {
    const CliResult result = Run({"convert", path("title.bmp"), "--output", path("title.bin"),
                                  "--auto-palette", path("title.kstpal"), "--lines", "4"});
    const AutoPalettePicture expected = PrepareAutoPalette(ManyHues(), {}, 4);
    ASSERT_EQ(expected.extraLines.size(), 3u);
    EXPECT_EQ(ReadTestFile(path("title.bin")), AutoPalettePixelMap(expected));
    EXPECT_EQ(ReadTestFile(path("title.bin")).size(), 36352u);
    const auto file = PaletteFileOf(expected.words);
    EXPECT_EQ(ReadTestFile(path("title.kstpal")), Bytes(file.begin(), file.end()));
    EXPECT_NE(result.out.find("Palette line 3: "), std::string::npos) << result.out;

    // Through --pixel-map and --palette, the installed intro shows what the lines show.
    Run({"install", path("game.bin"), "--payload", path("intro.dll"), "--pixel-map", path("title.bin"),
         "--palette", path("title.kstpal")});
    EXPECT_TRUE(ScreenFromRom(ReadTestFile(path("game.bin")), fixtures::TestRomSize) ==
                RenderAsConsoleShows(expected));
}

TEST_F(PaletteLinesCommand, InstallAndEditPutTheLinesInAndInfoAndPreviewTellThem) {
    Run({"install", path("game.bin"), "--payload", path("intro.dll"), "--picture", path("title.bmp"),
         "--auto-palette", "--lines", "4", "--dither", "floyd-steinberg"});
    const AutoPalettePicture expected = PrepareAutoPalette(ManyHues(), {DitherMode::FloydSteinberg, 100}, 4);
    EXPECT_TRUE(ScreenFromRom(ReadTestFile(path("game.bin")), fixtures::TestRomSize) ==
                RenderAsConsoleShows(expected));

    const CliResult info = Run({"info", path("game.bin")});
    EXPECT_NE(info.out.find("Lines:         4 (lines 1 to 3 at "), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Line 3:        "), std::string::npos) << info.out;
    const CliResult json = Run({"info", path("game.bin"), "--json"});
    EXPECT_NE(json.out.find("\"lines\":4,\"pictureLines\":[[\""), std::string::npos) << json.out;
    const CliResult preview = Run({"preview", path("game.bin"), "--output", path("screen.png")});
    EXPECT_NE(preview.out.find("4 palette lines"), std::string::npos) << preview.out;

    // A picture of one line put in over it shows with line 0 alone.
    Run({"edit", path("game.bin"), "--picture", path("title.bmp"), "--auto-palette"});
    const AutoPalettePicture one = PrepareAutoPalette(ManyHues());
    EXPECT_TRUE(ScreenFromRom(ReadTestFile(path("game.bin")), fixtures::TestRomSize) ==
                RenderAsConsoleShows(one));
    EXPECT_NE(Run({"info", path("game.bin")}).out.find("Lines:         1\n"), std::string::npos);
    EXPECT_NE(Run({"info", path("game.bin"), "--json"}).out.find("\"lines\":1,\"pictureLines\":[]"),
              std::string::npos);

    // And edit gives it four lines again.
    Run({"edit", path("game.bin"), "--picture", path("title.bmp"), "--auto-palette", "--lines=4", "--dither",
         "floyd-steinberg"});
    EXPECT_TRUE(ScreenFromRom(ReadTestFile(path("game.bin")), fixtures::TestRomSize) ==
                RenderAsConsoleShows(expected));
}

TEST_F(PaletteLinesCommand, InfoNamesASingleExtraLineInTheSingular) {
    Run({"install", path("game.bin"), "--payload", path("intro.dll"), "--picture", path("title.bmp"),
         "--auto-palette", "--lines", "2"});
    const CliResult info = Run({"info", path("game.bin")});
    EXPECT_NE(info.out.find("Lines:         2 (line 1 at 88FE6, in the picture)\n"), std::string::npos) << info.out;
}

TEST_F(PaletteLinesCommand, BadLineOptionsAreUsageErrorsThatWriteNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--lines", "5"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--lines", "0"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--lines", "two"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--lines"},
        {"convert", "title.bmp", "-o", "title.bin", "--lines", "4"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--lines", "4",
         "--save-bmp", "s.bmp"},
        {"install", "game.bin", "--payload", "intro.dll", "--picture", "title.bmp", "--lines", "4"},
        {"edit", "game.bin", "--picture", "title.bmp", "--lines", "4"},
        {"edit", "game.bin", "--auto-palette", "--lines", "4"},
        {"edit", "game.bin", "--picture", "title.bmp", "--auto-palette", "--palette", "p.kstpal"},
    };
    ExpectEachRefused(cases, ExitUsage);
}

TEST_F(PaletteLinesCommand, HelpTellsTheLines) {
    for (const char* command : {"convert", "install", "edit"}) {
        SCOPED_TRACE(command);
        const CliResult result = Run({command, "--help"});
        EXPECT_NE(result.out.find("--lines N"), std::string::npos);
    }
    EXPECT_NE(Run({"edit", "--help"}).out.find("--auto-palette"), std::string::npos);
}

}  // namespace
}  // namespace kestrane::cli
