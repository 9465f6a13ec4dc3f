// convert --save-png and --exact: a picture converted, written as an indexed PNG and read
// back as drawn gives the same pixel map and palette.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "PictureTestSupport.h"
#include "imageio/ImageDecoders.h"
#include "imageio/PngEncoder.h"
#include "rom/intro/LineExtension.h"
#include "picture/AutoPalette.h"
#include "picture/BmpFile.h"
#include "picture/PixelMap.h"

namespace kestrane {
namespace {

using cli::RunCommandLine;

class ExactPictureCommand : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) { return (folder_ / name).string(); }
    std::string NoisyBitmap() {
        test::WriteBytes(folder_ / "noise.bmp", WriteBmp(test::NoisyPicture()));
        return Path("noise.bmp");
    }
    test::TempFolder folder_;
};

TEST_F(ExactPictureCommand, APngWrittenByConvertComesBackByteForByte) {
    const std::string picture = NoisyBitmap();
    for (const auto& [lines, dither] : {std::pair{"1", "none"}, std::pair{"4", "floyd-steinberg"}}) {
        SCOPED_TRACE(std::string(lines) + " lines");
        const cli::CliResult first =
            RunCommandLine({"convert", picture, "--auto-palette", Path("first.kstpal"), "--lines", lines, "--dither",
                            dither, "--output", Path("first.bin"), "--save-png", Path("drawn.png")});
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.out.find("as drawn"), std::string::npos) << first.out;
        const std::vector<uint8_t> map = test::ReadBytes(Path("first.bin"));
        const std::optional<PaletteLines> carried = LinesOfPixelMap(map);
        ASSERT_EQ(carried ? LinesInUse(*carried) : 1, std::stoi(lines));

        // The PNG holds the lines in order: line L's entry N at index 16 L + N.
        const Bitmap png = FilePictureLoader().Load(Path("drawn.png"));
        ASSERT_EQ(png.FilePalette().size(), 16u * std::stoi(lines));
        const std::vector<uint8_t> palette = test::ReadBytes(Path("first.kstpal"));
        for (int n = 0; n < 16; ++n) {
            const uint16_t word = static_cast<uint16_t>(palette[2 * n] << 8 | palette[2 * n + 1]);
            EXPECT_EQ(png.FilePalette()[n], ConsoleColorOfWord(word)) << "entry " << n;
        }

        const cli::CliResult back =
            RunCommandLine({"convert", Path("drawn.png"), "--auto-palette", Path("back.kstpal"), "--exact", "--output",
                            Path("back.bin"), "--save-png", Path("again.png")});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_NE(back.out.find(std::string("Picture taken as drawn: ") + lines + " palette line"), std::string::npos)
            << back.out;
        EXPECT_EQ(test::ReadBytes(Path("back.bin")), map);
        EXPECT_EQ(test::ReadBytes(Path("back.kstpal")), palette);
        EXPECT_EQ(test::ReadBytes(Path("again.png")), test::ReadBytes(Path("drawn.png")));
    }
}

// Four lines asked for, one in use: a picture of one line, its map the tiles alone, both
// times.
TEST_F(ExactPictureCommand, APictureOfFourLinesAskedForAndOneUsedComesBackTheSame) {
    const Bitmap twoColours = test::MakeBitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24, [](int x, int) {
        return x < 160 ? Rgb{10, 10, 10} : Rgb{200, 30, 30};
    });
    test::WriteBytes(folder_ / "two.bmp", WriteBmp(twoColours));
    ASSERT_EQ(RunCommandLine({"convert", Path("two.bmp"), "--auto-palette", Path("first.kstpal"), "--lines", "4",
                              "--output", Path("first.bin"), "--save-png", Path("drawn.png")})
                  .status,
              0);
    EXPECT_EQ(test::ReadBytes(Path("first.bin")).size(), static_cast<size_t>(PixelMapSize));
    ASSERT_EQ(RunCommandLine({"convert", Path("drawn.png"), "--auto-palette", Path("back.kstpal"), "--exact",
                              "--output", Path("back.bin")})
                  .status,
              0);
    EXPECT_EQ(test::ReadBytes(Path("back.bin")), test::ReadBytes(Path("first.bin")));
    EXPECT_EQ(test::ReadBytes(Path("back.kstpal")), test::ReadBytes(Path("first.kstpal")));
}

// More lines asked for than the tiles take: the map carries the lines in use alone, as the
// PNG does, so that the PNG read back as drawn gives the same map.
TEST_F(ExactPictureCommand, APictureUsingFewerLinesThanAskedComesBackByteForByte) {
    for (const char* name : {"title.png", "title.gif"}) {
        SCOPED_TRACE(name);
        const std::string picture = std::string(KESTRANE_PICTURE_FIXTURES) + "/" + name;
        const cli::CliResult first =
            RunCommandLine({"convert", picture, "--auto-palette", Path("first.kstpal"), "--lines", "3", "--output",
                            Path("first.bin"), "--save-png", Path("drawn.png")});
        ASSERT_EQ(first.status, 0) << first.err;
        const std::vector<uint8_t> map = test::ReadBytes(Path("first.bin"));
        const std::optional<PaletteLines> carried = LinesOfPixelMap(map);
        ASSERT_TRUE(carried);
        ASSERT_EQ(LinesInUse(*carried), 2);
        EXPECT_EQ(carried->extra[1], PaletteLine{});
        EXPECT_EQ(carried->extra[2], PaletteLine{});

        const cli::CliResult back =
            RunCommandLine({"convert", Path("drawn.png"), "--auto-palette", Path("back.kstpal"), "--exact", "--output",
                            Path("back.bin"), "--save-png", Path("again.png")});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(test::ReadBytes(Path("back.bin")), map);
        EXPECT_EQ(test::ReadBytes(Path("back.kstpal")), test::ReadBytes(Path("first.kstpal")));
        EXPECT_EQ(test::ReadBytes(Path("again.png")), test::ReadBytes(Path("drawn.png")));
    }
}

TEST_F(ExactPictureCommand, ExactRefusesAPictureThatDoesNotFitAndWritesNothing) {
    const std::string picture = NoisyBitmap();
    const cli::CliResult o = RunCommandLine(
        {"convert", picture, "--auto-palette", Path("p.kstpal"), "--exact", "--output", Path("map.bin")});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot be taken as drawn: its 8x8 tile in column 0, row 0"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("is not one of the console's 512"), std::string::npos) << o.err;
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"noise.bmp"});
}

// An indexed picture with a colour off the console's levels is not drawn for the console,
// however near a level it lies: --exact refuses it, and without it it is reduced.
TEST_F(ExactPictureCommand, AnIndexedPictureWithAnOffLevelColourIsRefusedOrReduced) {
    const std::vector<Rgb> table = {{0, 0, 0}, {90, 90, 90}, {255, 255, 255}};
    Bitmap indexed(PictureWidth, PictureHeight, PixelFormat::Bpp8, table);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) indexed.SetRawPixel(x, y, x < 160 ? 0 : x < 240 ? 1 : 2);
    test::WriteBytes(folder_ / "off-level.png", EncodePng(indexed));
    test::WriteBytes(folder_ / "off-level.bmp", WriteBmp(indexed));
    for (const char* name : {"off-level.png", "off-level.bmp"}) {
        SCOPED_TRACE(name);
        const cli::CliResult refused = RunCommandLine(
            {"convert", Path(name), "--auto-palette", Path("p.kstpal"), "--exact", "--output", Path("map.bin")});
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("its 8x8 tile in column 20, row 0 (counted from 0; colours #5A5A5A) has a colour "
                                   "that is not one of the console's 512"),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"off-level.bmp", "off-level.png"}));

        const cli::CliResult reduced =
            RunCommandLine({"convert", Path(name), "--auto-palette", Path("p.kstpal"), "--output", Path("map.bin")});
        ASSERT_EQ(reduced.status, 0) << reduced.err;
        EXPECT_EQ(reduced.out.find("as drawn"), std::string::npos) << reduced.out;
        const PaletteLine words = PrepareAutoPalette(FilePictureLoader().Load(Path(name))).words;
        const std::vector<uint8_t> palette = test::ReadBytes(Path("p.kstpal"));
        ASSERT_GE(palette.size(), 32u);
        for (int n = 0; n < 16; ++n)
            EXPECT_EQ(palette[2 * n] << 8 | palette[2 * n + 1], words[n]) << "entry " << n;
        std::filesystem::remove(Path("p.kstpal"));
        std::filesystem::remove(Path("map.bin"));
    }
}

TEST_F(ExactPictureCommand, OneLineFilesAreRefusedForAPictureDrawnInSeveral) {
    // Two tiles of 16 colours, no colour shared but black: two lines as drawn.
    const Bitmap drawn = test::MakeBitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24, [](int x, int y) {
        const int n = (y % 8 * 8 + x % 8) % 16;
        const int k = (x < 8 ? 1 : 20) + n;
        return n == 0 ? Rgb{} : Rgb{ConsoleLevels[k % 8], ConsoleLevels[k / 8 % 8], ConsoleLevels[k / 64]};
    });
    test::WriteBytes(folder_ / "drawn.bmp", WriteBmp(drawn));
    const cli::CliResult o = RunCommandLine({"convert", Path("drawn.bmp"), "--auto-palette", Path("p.kstpal"),
                                             "--output", Path("map.bin"), "--save-bmp", Path("small.bmp")});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("this picture, taken as drawn, has 2"), std::string::npos) << o.err;
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"drawn.bmp"});
}

TEST_F(ExactPictureCommand, TheFixedTablesPngHoldsItsSixteenColours) {
    const std::string picture = NoisyBitmap();
    const cli::CliResult o =
        RunCommandLine({"convert", picture, "--output", Path("map.bin"), "--save-png", Path("small.png")});
    ASSERT_EQ(o.status, 0) << o.err;
    const Bitmap prepared = PreparePicture(test::NoisyPicture(), {}).bitmap;
    const Bitmap png = FilePictureLoader().Load(Path("small.png"));
    EXPECT_EQ(png.FilePalette(), prepared.ColorTable());
    EXPECT_EQ(ConvertFormat(png, PixelFormat::Bpp24), ConvertFormat(prepared, PixelFormat::Bpp24));
}

TEST_F(ExactPictureCommand, ExactNeedsTheAutoPalette) {
    const std::string picture = NoisyBitmap();
    const std::vector<std::vector<std::string>> commands = {
        {"convert", picture, "--output", Path("map.bin")},
        {"install", Path("game.bin"), "--picture", picture},
        {"edit", Path("game.bin"), "--picture", picture},
        {"preview", Path("game.bin"), "--picture", picture, "--output", Path("try.png")},
    };
    for (std::vector<std::string> args : commands) {
        SCOPED_TRACE(args[0]);
        args.push_back("--exact");
        const cli::CliResult o = RunCommandLine(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find("--exact needs --auto-palette"), std::string::npos) << o.err;
    }
}

}  // namespace
}  // namespace kestrane
