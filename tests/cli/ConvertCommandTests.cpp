#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <map>
#include <sstream>

#include "PictureTestSupport.h"
#include "cli/CliSupport.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/AutoPaletteArgs.h"
#include "cli/PictureArgs.h"
#include "imageio/PngEncoder.h"
#include "picture/BmpFile.h"
#include "picture/PixelMap.h"
#include "util/Error.h"
#include "util/WritePlan.h"

namespace kestrane {
namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class ConvertCommand : public ::testing::Test {
  protected:
    Outcome Run(std::vector<std::string> args) {
        std::ostringstream out, err;
        cli::Streams streams{out, err};
        args.insert(args.begin(), "convert");
        const int status = cli::RunCli(args, streams);
        return {status, out.str(), err.str()};
    }
    std::string Path(const std::string& name) { return (folder_ / name).string(); }
    std::string WriteBitmap(const std::string& name, const Bitmap& bitmap) {
        test::WriteBytes(folder_ / name, WriteBmp(bitmap));
        return Path(name);
    }
    std::string RedPicture() {
        return WriteBitmap("red.bmp",
                           test::MakeBitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24, [](int, int) {
                               return Rgb{255, 0, 0};
                           }));
    }

    test::TempFolder folder_;
};

TEST_F(ConvertCommand, WritesThePixelMapWithTheComplementByDefault) {
    const std::string picture = RedPicture();
    Outcome o = Run({picture, "--output", Path("map.bin")});
    ASSERT_EQ(o.status, cli::ExitOk) << o.err;
    EXPECT_EQ(o.out, "Pixel Map " + Path("map.bin") + " saved!\n");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(test::ReadBytes(Path("map.bin")), std::vector<uint8_t>(PixelMapSize, 0x66));

    o = Run({"--invert", picture, "-o", Path("map.bin")});
    ASSERT_EQ(o.status, cli::ExitOk) << o.err;
    EXPECT_EQ(test::ReadBytes(Path("map.bin")), std::vector<uint8_t>(PixelMapSize, 0x99));
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"map.bin", "red.bmp"}));
}

TEST_F(ConvertCommand, TransparentNumberRecoloursWhite) {
    const std::string picture = WriteBitmap(
        "white.bmp", test::MakeBitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24, [](int, int) {
            return Rgb{255, 255, 255};
        }));
    for (auto [number, byte] : {std::pair{"1", 0x00}, {"16", 0xFF}, {"5", 0x44}}) {
        SCOPED_TRACE(number);
        const Outcome o = Run({picture, "--transparent", number, "--output", Path("map.bin")});
        ASSERT_EQ(o.status, cli::ExitOk) << o.err;
        EXPECT_EQ(test::ReadBytes(Path("map.bin")), std::vector<uint8_t>(PixelMapSize, byte));
    }
}

TEST_F(ConvertCommand, DepthOptionsApplyInTheFixedOrderWhateverTheirOrderHere) {
    const Bitmap source = test::NoisyPicture();
    const std::string picture = WriteBitmap("noise.bmp", source);
    PictureOptions options;
    options.depth16 = options.depth8 = options.greyscale = true;
    const std::vector<uint8_t> expected = PictureToPixelMap(PreparePicture(source, options).bitmap, false);
    for (const auto& order : {std::vector<std::string>{"--depth", "8", "--depth", "16"},
                              std::vector<std::string>{"--depth", "16", "--depth", "8", "--depth", "8"}}) {
        std::vector<std::string> args = {picture, "--greyscale", "--output", Path("map.bin")};
        args.insert(args.end(), order.begin(), order.end());
        const Outcome o = Run(args);
        ASSERT_EQ(o.status, cli::ExitOk) << o.err;
        EXPECT_EQ(test::ReadBytes(Path("map.bin")), expected);
    }
}

TEST_F(ConvertCommand, WritesTheWorkingCopyAndTheReducedBitmapOnRequest) {
    const std::string picture = RedPicture();
    const Outcome o = Run({picture, "--output", Path("map.bin"), "--working-copy", Path("copy"), "--save-bmp",
                           Path("small.bmp")});
    ASSERT_EQ(o.status, cli::ExitOk) << o.err;
    const Bitmap prepared = PreparePicture(ReadBmp(test::ReadBytes(picture)), {}).bitmap;
    EXPECT_EQ(test::ReadBytes(Path("copy")), EncodeWorkingCopy(prepared));
    EXPECT_EQ(test::ReadBytes(Path("small.bmp")), EncodeSavedPicture(prepared));
}

TEST_F(ConvertCommand, ReadsOtherFormats) {
    Bitmap blue(PictureWidth, PictureHeight, PixelFormat::Bpp24);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) blue.SetPixel(x, y, Rgb{0, 0, 255});
    test::WriteBytes(Path("blue.png"), EncodePng(blue));
    const Outcome o = Run({Path("blue.png"), "--invert", "--output", Path("map.bin")});
    ASSERT_EQ(o.status, cli::ExitOk) << o.err;
    EXPECT_EQ(test::ReadBytes(Path("map.bin")), std::vector<uint8_t>(PixelMapSize, 0xCC));
}

TEST_F(ConvertCommand, UsageErrorsExitWithTwoAndWriteNothing) {
    const std::string picture = RedPicture();
    const std::string map = Path("map.bin");
    struct Case {
        std::vector<std::string> args;
        const char* complaint;
    };
    const Case cases[] = {
        {{}, "no image"},
        {{picture}, "no --output"},
        {{picture, "--output"}, "--output needs a file name"},
        {{picture, "--output", map, "--transparent", "0"}, "1 to 16"},
        {{picture, "--output", map, "--transparent", "17"}, "1 to 16"},
        {{picture, "--output", map, "--transparent", "x"}, "1 to 16"},
        {{picture, "--output", map, "--transparent"}, "--transparent needs a value"},
        {{picture, "--output", map, "--depth", "12"}, "32, 24, 16, 15 or 8"},
        {{picture, "--output", map, "--depth", "4"}, "32, 24, 16, 15 or 8"},
        {{picture, "--output", map, "--colour"}, "unknown option --colour"},
        {{picture, picture, "--output", map}, "more than one image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.complaint);
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.status, cli::ExitUsage);
        EXPECT_NE(o.err.find(c.complaint), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(map));
}

TEST_F(ConvertCommand, HelpListsThePictureOptions) {
    const Outcome o = Run({"--help"});
    EXPECT_EQ(o.status, cli::ExitOk);
    for (const char* option : {"--output", "--working-copy", "--save-bmp", "--transparent", "--greyscale",
                               "--depth", "--invert"}) {
        EXPECT_NE(o.out.find(option), std::string::npos) << option;
    }
}

TEST_F(ConvertCommand, FailuresExitWithOneAndOneLineAndWriteNothing) {
    const std::string map = Path("map.bin");
    const std::string wrongSize = WriteBitmap("wide.bmp", Bitmap(320, 240, PixelFormat::Bpp24));
    test::WriteBytes(folder_ / "broken.bmp",
                     test::ReadBytes(test::FixturePath("bad-rle8-below-picture.bmp")));
    test::WriteBytes(folder_ / "text.png", {'h', 'e', 'l', 'l', 'o'});
    struct Case {
        std::string image;
        const char* complaint;
    };
    const Case cases[] = {
        {wrongSize, "wide.bmp is 320x240 pixels; it should be 320x224 pixels"},
        {Path("broken.bmp"), "broken.bmp is not a bitmap that can be read"},
        {Path("text.png"), "text.png is not a picture file that can be read"},
        {Path("missing.bmp"), "missing.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const Outcome o = Run({c.image, "--output", map, "--working-copy", Path("copy")});
        EXPECT_EQ(o.status, cli::ExitError);
        EXPECT_NE(o.err.find(c.complaint), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_FALSE(std::filesystem::exists(map));
        EXPECT_FALSE(std::filesystem::exists(Path("copy")));
    }
}

TEST_F(ConvertCommand, AReadOnlyOutputStopsTheCommandBeforeAnythingIsWritten) {
    const std::string picture = RedPicture();
    test::WriteBytes(folder_ / "copy", {5});
    std::filesystem::permissions(folder_ / "copy", std::filesystem::perms::owner_read);
    const Outcome o = Run({picture, "--output", Path("map.bin"), "--working-copy", Path("copy")});
    std::filesystem::permissions(folder_ / "copy", std::filesystem::perms::owner_all);
    EXPECT_EQ(o.status, cli::ExitError);
    EXPECT_FALSE(std::filesystem::exists(Path("map.bin")));
    EXPECT_EQ(test::ReadBytes(Path("copy")), std::vector<uint8_t>{5});
}

// Another run writes the same new files while this one is about to rename its own into
// place (before its first rename, or between two): this run takes back only what it put
// there, starts again on top of the other run's files, and ends with all of its own.
TEST_F(ConvertCommand, AnotherRunsFilesAtTheSameNewNamesStartItAgain) {
    const std::string picture = WriteBitmap("noise.bmp", test::NoisyPicture());
    const std::vector<std::string> names = {"m.bin", "p.kstpal", "s.png"};
    const std::vector<std::string> args = {picture, "--output", Path("m.bin"), "--auto-palette",
                                           Path("p.kstpal"), "--save-png", Path("s.png")};
    const Outcome reference = Run(args);
    ASSERT_EQ(reference.status, cli::ExitOk) << reference.err;
    std::map<std::string, std::vector<uint8_t>> ours;
    for (const std::string& name : names) {
        ours[name] = test::ReadBytes(Path(name));
        std::filesystem::remove(Path(name));
    }
    for (const std::string at : {"m.bin", "p.kstpal"}) {
        SCOPED_TRACE("the other run writes just before the rename of " + at);
        bool written = false;
        testing::SetBeforeRenameHook([&](const std::filesystem::path& name) {
            if (written || name.filename() != at) return;
            written = true;
            // Windows replaces no open file: there the map this run has put in place and
            // holds open stays its own.
            for (const std::string& other : names) {
                test::WriteBytes(folder_ / "theirs", std::vector<uint8_t>(40, 9));
                std::error_code refused;
                std::filesystem::rename(folder_ / "theirs", folder_ / other, refused);
                if (refused) std::filesystem::remove(folder_ / "theirs");
            }
        });
        const Outcome o = Run(args);
        testing::SetBeforeRenameHook({});
        ASSERT_TRUE(written);
        EXPECT_EQ(o.status, cli::ExitOk) << o.err;
        EXPECT_EQ(o.out, reference.out);
        EXPECT_EQ(o.err, "");
        for (const std::string& name : names) EXPECT_EQ(test::ReadBytes(Path(name)), ours[name]) << name;
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"m.bin", "noise.bmp", "p.kstpal", "s.png"}));
        for (const std::string& name : names) std::filesystem::remove(Path(name));
    }
}

TEST_F(ConvertCommand, IsReachedThroughTheCommandLine) {
    const std::string picture = RedPicture();
    std::ostringstream out, err;
    cli::Streams streams{out, err};
    EXPECT_EQ(cli::RunCli({"convert", picture, "--output", Path("map.bin")}, streams), cli::ExitOk)
        << err.str();
    EXPECT_EQ(test::ReadBytes(Path("map.bin")), std::vector<uint8_t>(PixelMapSize, 0x66));
}

// The picture options as install, edit, preview and convert declare them, parsed alone.
cli::PictureArgs ParsePictureOptions(const std::vector<std::string>& args) {
    CLI::App command;
    cli::PictureArgs picture;
    cli::AddPictureOptions(command, picture);
    const cli::CommandArguments sorted = cli::SortArguments(command, args);
    command.parse(std::vector<std::string>(sorted.options.rbegin(), sorted.options.rend()));
    return picture;
}

TEST(PictureArgs, TakesEveryPictureOptionInBothSpellings) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--depth", "15", "--greyscale", "--transparent", "16", "--invert",
                                   "--depth", "32"},
          std::vector<std::string>{"--depth=15", "--greyscale", "--transparent=16", "--invert",
                                   "--depth=32"}}) {
        const cli::PictureArgs picture = ParsePictureOptions(args);
        EXPECT_TRUE(picture.options.depth15 && picture.options.depth32 && picture.options.greyscale &&
                    picture.invert && picture.given);
        EXPECT_FALSE(picture.options.depth8 || picture.options.depth16 || picture.options.depth24);
        EXPECT_EQ(picture.options.transparentNumber, 16);
    }
    EXPECT_FALSE(ParsePictureOptions({}).given);
    for (const char* bad : {"+5", "1000", "", "5 ", "0", "17"}) {
        EXPECT_THROW(ParsePictureOptions({"--transparent", bad}), cli::UsageError) << bad;
        EXPECT_THROW(ParsePictureOptions({std::string("--transparent=") + bad}), cli::UsageError) << bad;
    }
    EXPECT_THROW(ParsePictureOptions({"--invert=1"}), cli::UsageError);
}

TEST(PictureArgs, APictureFileOfAnotherSizeGivesNoPixelMap) {
    const std::vector<uint8_t> small = WriteBmp(Bitmap(32, 32, PixelFormat::Bpp24));
    EXPECT_THROW(cli::IntroPictureOfLoaded(small, "small.bmp", {}, {}), Error);
    const std::vector<uint8_t> ok = WriteBmp(Bitmap(320, 224, PixelFormat::Bpp24));
    EXPECT_EQ(cli::IntroPictureOfLoaded(ok, "ok.bmp", {}, {}).pixelMap, std::vector<uint8_t>(PixelMapSize, 0xFF));
}

}  // namespace
}  // namespace kestrane
