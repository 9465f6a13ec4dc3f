// kestrane-cli preview: the picture files it writes are what the core renders.

#include <gtest/gtest.h>

#include <QImage>

#include "ExtrasTestSupport.h"
#include "RomFixtures.h"
#include "TilePattern.h"
#include "rom/intro/LineExtension.h"
#include "picture/BmpFile.h"
#include "rom/intro/IntroLayout.h"
#include "rom/intro/Preview.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
#include "util/ByteAccess.h"
#include "util/Error.h"

namespace kestrane::extras {
namespace {

using fixtures::TilePatternPixelMap;

class PreviewCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        Bytes image = fixtures::MakeTestRom();
        InsertIntroBlock(image, fixtures::TestRomSize, fixtures::MakeTestPayload());
        ApplyIntroPointer(image, fixtures::TestRomSize);
        ApplyPicture(image, fixtures::TestRomSize, TilePatternPixelMap());
        WriteTestFile(rom_, image);
        image_ = image;
    }

    TempFolder temp_;
    std::filesystem::path rom_ = temp_ / "game with intro.bin";
    Bytes image_;
};

Bitmap FromQImage(const QImage& image) {
    Bitmap bitmap(image.width(), image.height(), PixelFormat::Bpp24);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            bitmap.SetPixel(x, y,
                            Rgb{static_cast<uint8_t>(qRed(pixel)), static_cast<uint8_t>(qGreen(pixel)),
                                static_cast<uint8_t>(qBlue(pixel))});
        }
    }
    return bitmap;
}

TEST_F(PreviewCommand, WritesThePngOfWhatTheInstalledIntroShows) {
    const auto png = temp_ / "preview.png";
    const CliResult result = RunCliCommand({"preview", rom_.string(), "--output", png.string()});
    ASSERT_EQ(result.status, 0) << Describe(result);
    QImage written;
    ASSERT_TRUE(written.load(QString::fromStdString(png.string()), "PNG"));
    EXPECT_EQ(FromQImage(written), RenderInstalledIntro(image_, fixtures::TestRomSize));
    EXPECT_EQ(ReadTestFile(rom_), image_);
}

TEST_F(PreviewCommand, ScalesAndWritesABitmapForABmpName) {
    const auto bmp = temp_ / "preview.BMP";
    const CliResult result =
        RunCliCommand({"preview", rom_.string(), "--output", bmp.string(), "--scale", "2"});
    ASSERT_EQ(result.status, 0) << Describe(result);
    const Bitmap written = ReadBmp(ReadTestFile(bmp));
    EXPECT_EQ(ConvertFormat(written, PixelFormat::Bpp24),
              ScaleBitmap(RenderInstalledIntro(image_, fixtures::TestRomSize), 2));
}

TEST_F(PreviewCommand, ShowsAPaletteAboutToBeWrittenWithoutWritingIt) {
    const auto palette = temp_ / "red.kstpal";
    Bytes paletteFile(32, 0x00);
    for (size_t i = 0; i < 32; i += 2) paletteFile[i + 1] = 0x0E;  // all red
    WriteTestFile(palette, paletteFile);
    const auto bmp = temp_ / "red.bmp";
    const CliResult result =
        RunCliCommand({"preview", rom_.string(), "--output", bmp.string(), "--palette", palette.string()});
    ASSERT_EQ(result.status, 0) << Describe(result);
    const Bitmap written = ReadBmp(ReadTestFile(bmp));
    EXPECT_EQ(written.GetPixel(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(written.GetPixel(319, 223), (Rgb{255, 0, 0}));
    EXPECT_EQ(ReadTestFile(rom_), image_);
}

TEST_F(PreviewCommand, APictureAboutToBePutInLooksAsItWillAfterEditingItIn) {
    Bitmap picture(320, 224, PixelFormat::Bpp24);
    for (int y = 0; y < 224; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Hues that change across the screen, so that the auto palette takes several lines.
            picture.SetPixel(x, y,
                             Rgb{static_cast<uint8_t>(x * 4 / 5), static_cast<uint8_t>(y),
                                 static_cast<uint8_t>(x < 160 ? 0x80 : 255 - y)});
        }
    }
    const auto bmp = temp_ / "title.bmp";
    WriteTestFile(bmp, WriteBmp(picture));
    // The picture options and the auto palette of install and edit, lines included.
    const struct {
        std::vector<std::string> options;
        std::string lines;
    } cases[] = {
        {{"--greyscale"}, "(320x224, 1 palette line)"},
        {{"--auto-palette"}, "(320x224, 1 palette line)"},
        {{"--auto-palette", "--lines", "4", "--dither", "bayer"}, "(320x224, 4 palette lines)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.back());
        WriteTestFile(rom_, image_);
        const auto before = temp_ / "before.bmp";
        const auto after = temp_ / "after.bmp";
        std::vector<std::string> preview = {"preview",       rom_.string(), "--output",
                                            before.string(), "--picture",   bmp.string()};
        preview.insert(preview.end(), c.options.begin(), c.options.end());
        const CliResult previewed = RunCliCommand(preview);
        ASSERT_EQ(previewed.status, 0) << Describe(previewed);
        EXPECT_NE(
            previewed.out.find(" in " + rom_.string() + " written to " + before.string() + " " + c.lines),
            std::string::npos)
            << previewed.out;
        EXPECT_EQ(ReadTestFile(rom_), image_);
        std::vector<std::string> edit = {"edit", rom_.string(), "--picture", bmp.string()};
        edit.insert(edit.end(), c.options.begin(), c.options.end());
        const CliResult edited = RunCliCommand(edit);
        ASSERT_EQ(edited.status, 0) << Describe(edited);
        ASSERT_EQ(RunCliCommand({"preview", rom_.string(), "--output", after.string()}).status, 0);
        EXPECT_EQ(ReadTestFile(before), ReadTestFile(after));
        EXPECT_NE(ReadBmp(ReadTestFile(after)),
                  ConvertFormat(RenderInstalledIntro(image_, fixtures::TestRomSize), PixelFormat::Bpp24));
    }
}

TEST_F(PreviewCommand, RefusesWhatItCannotDo) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::string out = (temp_ / "out.png").string();
    const auto plain = temp_ / "plain.bin";
    WriteTestFile(plain, fixtures::MakeTestRom());
    const auto empty = temp_ / "empty.map";
    WriteTestFile(empty, {});
    const auto palette = temp_ / "odd.kstpal";
    WriteTestFile(palette, Bytes(31, 0x0E));
    const auto bmp = temp_ / "title.bmp";
    WriteTestFile(bmp, WriteBmp(Bitmap(320, 224, PixelFormat::Bpp24)));
    const std::vector<Case> cases = {
        {{"preview", rom_.string()}, 2, "--output"},
        {{"preview", rom_.string(), "--output", out, "--scale", "9"}, 2, "--scale"},
        {{"preview", rom_.string(), "--output", out, "--scale", "0"}, 2, "--scale"},
        {{"preview", rom_.string(), "--output", out, "--greyscale"}, 2, "--picture"},
        {{"preview", plain.string(), "--output", out}, 1, "No intro found"},
        {{"preview", (temp_ / "missing.bin").string(), "--output", out},
         1,
         "Cannot read \"" + (temp_ / "missing.bin").string() + "\": the file does not exist."},
        {{"preview", rom_.string(), "--output", out, "--pixel-map", empty.string()}, 1, "it is empty"},
        {{"preview", rom_.string(), "--output", out, "--palette", palette.string()},
         1,
         "it is 31 bytes long"},
        {{"preview", rom_.string(), "--output", out, "--auto-palette"},
         2,
         "--auto-palette needs a --picture"},
        {{"preview", rom_.string(), "--output", out, "--picture", bmp.string(), "--lines", "2"},
         2,
         "--lines needs --auto-palette"},
    };
    for (const Case& c : cases) {
        const CliResult result = RunCliCommand(c.args);
        SCOPED_TRACE(Describe(result));
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
}  // namespace kestrane::extras
