// Pictures of more colours through kestrane-cli: --shadow and --row-palettes with the auto
// palette, convert's pixel map and true-colour PNG, install, edit and preview of an intro of
// version 2.0, info's mode, and the mixes of options that make no sense.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "CliRun.h"
#include "CommandSupport.h"
#include "MoreColoursFixtures.h"
#include "RomFixtures.h"
#include "imageio/ImageDecoders.h"
#include "picture/BmpFile.h"
#include "picture/MoreColours.h"
#include "picture/Picture.h"
#include "rom/intro/IntroLayout.h"
#include "rom/intro/IntroPalette.h"
#include "rom/intro/MoreColoursPart.h"
#include "util/FileIo.h"

namespace kestrane::cli {
namespace {

using fixtures::ReadTestFile;
using fixtures::WriteTestFile;


class MoreColoursCommand : public CommandFolder {
  protected:
    void SetUp() override {
        WriteFiles(test_pictures::HueBands());
        WriteTestFile(path("intro20.dll"), fixtures::MakeMoreColoursPayload());
        Bytes payload14 = fixtures::MakeTestPayload(static_cast<size_t>(IntroBlockSpan));
        payload14[IntroVersionOffset + 1] = 4;
        WriteTestFile(path("intro14.dll"), payload14);
    }

    CliResult Run(std::vector<std::string> args) {
        const CliResult result = RunCommandLine(args);
        EXPECT_EQ(result.status, ExitOk) << result.err;
        return result;
    }
    Bitmap ReadPng(const std::string& name) {
        return FilePictureLoader().DecodeScreen(ReadTestFile(path(name)), name);
    }
};

TEST_F(MoreColoursCommand, ConvertWritesTheMapWithThePartAndATrueColourPng) {
    const CliResult result = Run({"convert", path("title.bmp"), "--output", path("title.bin"), "--auto-palette",
                                  path("p.kstpal"), "--shadow", "--row-palettes", "--save-png", path("title.png")});
    const Bytes map = ReadTestFile(path("title.bin"));
    ASSERT_EQ(map.size(), 36992u);
    const Bytes palette = ReadTestFile(path("p.kstpal"));
    const auto picture = MoreColoursOfPixelMap(map, PaletteLineOfBytes(palette));
    ASSERT_TRUE(picture.has_value());
    EXPECT_TRUE(picture->UsesShadow());
    EXPECT_TRUE(picture->UsesRows());
    const Bitmap screen = DrawMoreColoursScreen(*picture);
    EXPECT_EQ(ReadPng("title.png"), screen);
    EXPECT_NE(result.out.find("More colours: shadowed tiles and row palettes, " +
                              std::to_string(ColoursOnScreen(screen)) + " colours on screen\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("PNG " + path("title.png") +
                              " is a true-colour picture of the screen as shown: a picture of more colours has "
                              "no indexed form"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Pixel Map " + path("title.bin") + " saved!\n"), std::string::npos);
}

TEST_F(MoreColoursCommand, InstallOfA20IntroShowsInInfoAndPreviewAndEditsKeepIt) {
    Run({"convert", path("title.bmp"), "-o", path("title.bin"), "--auto-palette", path("p.kstpal"), "--shadow"});
    Run({"install", path("game.bin"), "--payload", path("intro20.dll"), "--pixel-map", path("title.bin"),
         "--palette", path("p.kstpal")});
    const Bytes image = ReadTestFile(path("game.bin"));
    const int64_t at = fixtures::TestRomSize;
    const auto picture = ReadMoreColoursPicture(image, at);
    ASSERT_TRUE(picture.has_value());
    const Bitmap screen = DrawMoreColoursScreen(*picture);
    const std::string colours = std::to_string(ColoursOnScreen(screen));

    EXPECT_NE(Run({"info", path("game.bin")}).out.find("Mode:          more colours: shadowed tiles, " + colours +
                                                        " colours on screen\n"),
              std::string::npos);
    EXPECT_NE(Run({"info", path("game.bin"), "--json"})
                  .out.find(",\"mode\":{\"shadowedTiles\":true,\"rowPalettes\":false,\"coloursOnScreen\":" +
                            colours + "},\"speed\":"),
              std::string::npos);
    Run({"preview", path("game.bin"), "--output", path("screen.png")});
    EXPECT_EQ(ReadPng("screen.png"), screen);

    // The speed leaves the part; a picture of four lines zeroes it, and info says no mode.
    Run({"edit", path("game.bin"), "--speed", "48"});
    EXPECT_TRUE(ReadMoreColoursPicture(ReadTestFile(path("game.bin")), at).has_value());
    Run({"edit", path("game.bin"), "--picture", path("title.bmp"), "--auto-palette", "--lines", "4"});
    EXPECT_FALSE(ReadMoreColoursPicture(ReadTestFile(path("game.bin")), at).has_value());
    EXPECT_EQ(Run({"info", path("game.bin")}).out.find("Mode:"), std::string::npos);
    // edit --picture with --row-palettes puts a new one in.
    const CliResult edit = Run({"edit", path("game.bin"), "--picture", path("title.bmp"), "--auto-palette",
                                "--row-palettes"});
    EXPECT_NE(edit.out.find("More colours: row palettes, "), std::string::npos) << edit.out;
    EXPECT_TRUE(ReadMoreColoursPicture(ReadTestFile(path("game.bin")), at)->UsesRows());
}

TEST_F(MoreColoursCommand, AnIntroWithoutRoomForThePartRefusesThePicture) {
    // Made under other names: a refused command must leave no title.bin or p.kstpal.
    Run({"convert", path("title.bmp"), "-o", path("more.bin"), "--auto-palette", path("more.kstpal"),
         "--row-palettes"});
    const std::vector<std::vector<std::string>> cases = {
        {"install", "game.bin", "--payload", "intro14.dll", "--pixel-map", "more.bin"},
        {"install", "game.bin", "--payload", "intro.dll", "--picture", "title.bmp", "--auto-palette", "--shadow"},
    };
    ExpectEachRefused(cases, ExitError);
    const CliResult refused = RunCommandLine(
        {"install", path("game.bin"), "--payload", path("intro14.dll"), "--pixel-map", path("more.bin")});
    EXPECT_NE(refused.err.find("the intro (version 1.4) has no room for a picture of more colours"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("install the intro again with this Kestrane"), std::string::npos);
}

TEST_F(MoreColoursCommand, MixesThatMakeNoSenseAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"convert", "title.bmp", "-o", "title.bin", "--shadow"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--shadow", "--exact"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--row-palettes", "--lines", "3"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--shadow", "--lines", "1"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--shadow", "--save-bmp",
         "s.bmp"},
        {"convert", "title.bmp", "-o", "title.bin", "--auto-palette", "p.kstpal", "--row-palettes",
         "--working-copy", "w.bmp"},
        {"install", "game.bin", "--payload", "intro20.dll", "--picture", "title.bmp", "--row-palettes"},
        {"edit", "game.bin", "--picture", "title.bmp", "--shadow"},
        {"edit", "game.bin", "--auto-palette", "--shadow"},
        {"edit", "game.bin", "--picture", "title.bmp", "--auto-palette", "--shadow", "--exact"},
        {"preview", "game.bin", "-o", "s.png", "--picture", "title.bmp", "--auto-palette", "--shadow", "--lines",
         "2"},
    };
    ExpectEachRefused(cases, ExitUsage);
    // --lines 4 says what they imply.
    Run({"convert", path("title.bmp"), "-o", path("title.bin"), "--auto-palette", path("p.kstpal"), "--shadow",
         "--lines", "4"});
}

TEST_F(MoreColoursCommand, HelpTellsBothTechniques) {
    for (const char* command : {"convert", "install", "edit", "preview"}) {
        SCOPED_TRACE(command);
        const CliResult result = Run({command, "--help"});
        EXPECT_NE(result.out.find("--shadow"), std::string::npos);
        EXPECT_NE(result.out.find("--row-palettes"), std::string::npos);
    }
}

}  // namespace
}  // namespace kestrane::cli

namespace kestrane::cli {
namespace {

// Maps of other kinds longer than the picture area are refused in the words they always were.
TEST_F(MoreColoursCommand, OtherLongMapsKeepTheirMessage) {
    Run({"install", path("game.bin"), "--payload", path("intro20.dll")});
    for (const size_t size : {size_t{36353}, size_t{36992}, size_t{40000}}) {
        SCOPED_TRACE(size);
        WriteTestFile(path("long.bin"), fixtures::MakePattern(size, 9));
        const CliResult result = RunCommandLine({"edit", path("game.bin"), "--pixel-map", path("long.bin")});
        EXPECT_EQ(result.status, ExitError);
        EXPECT_EQ(result.err, "kestrane-cli: Cannot use \"" + path("long.bin") +
                                  "\" as a pixel map: it is larger than 36352 bytes, the most a pixel map may "
                                  "hold.\n");
    }
}

}  // namespace
}  // namespace kestrane::cli
