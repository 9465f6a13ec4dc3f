/*
 * Checks LoadPicture with the Qt decoder plugged in, by writing small images through Qt into a
 * temporary folder and loading them back. The decoder is shared state outside the fixture, so
 * SetUp registers it and TearDown sets an empty one, which keeps it from leaking into other tests
 * of the same program. Images go through Save, whose format string serves both as file extension
 * and as Qt's format name.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "PictureTestSupport.h"
#include "imageio/QtImageDecoder.h"
#include "picture/Picture.h"
#include "util/Error.h"

namespace kestrane {
namespace {

class QtImageDecoderTest : public ::testing::Test {
  protected:
    void SetUp() override { RegisterQtImageDecoder(); }
    void TearDown() override { SetImageDecoder({}); }

    std::filesystem::path Save(const QImage& image, const char* format) {
        const auto path = folder_ / (std::string("picture.") + format);
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
        return path;
    }
    test::TempFolder folder_;
};

TEST_F(QtImageDecoderTest, OpaquePicturesBecome24BitsAndTransparentOnes32) {
    QImage opaque(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) opaque.setPixel(x, y, qRgb(x * 50, y * 100, 7));
    const Bitmap fromPng = LoadPicture(Save(opaque, "png"));
    EXPECT_EQ(fromPng.Format(), PixelFormat::Bpp24);
    ASSERT_EQ(fromPng.Width(), 5);
    ASSERT_EQ(fromPng.Height(), 3);
    EXPECT_EQ(fromPng.GetPixel(4, 2), (Rgb{200, 200, 7}));
    EXPECT_EQ(fromPng.GetPixel(1, 0), (Rgb{50, 0, 7}));

    QImage clear(2, 2, QImage::Format_ARGB32);
    clear.fill(qRgba(10, 20, 30, 128));
    const Bitmap withAlpha = LoadPicture(Save(clear, "png"));
    EXPECT_EQ(withAlpha.Format(), PixelFormat::Bpp32);
    // Alpha 128 must not darken the colour: premultiplied values would be about half of these,
    // near 5, 10 and 15.
    EXPECT_EQ(withAlpha.GetPixel(0, 0), (Rgb{10, 20, 30}));
}

TEST_F(QtImageDecoderTest, ReadsJpegAndGifWhenQtHasThem) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    for (const char* format : {"jpg", "gif"}) {
        // The test writes its own samples, so what counts is whether Qt can write the format, not
        // just read it.
        if (!QImageWriter::supportedImageFormats().contains(format)) continue;
        SCOPED_TRACE(format);
        const Bitmap bitmap = LoadPicture(Save(image, format));
        EXPECT_EQ(bitmap.Width(), 8);
        const Rgb c = bitmap.GetPixel(3, 3);
        // JPEG is lossy, so pure red comes back only approximately.
        EXPECT_GT(c.r, 240);
        EXPECT_LT(c.g + c.b, 20);
    }
}

TEST_F(QtImageDecoderTest, BytesThatAreNoPictureAreRefused) {
    test::WriteBytes(folder_ / "notes.txt", {'n', 'o', 't', 'e', 's'});
    EXPECT_THROW(LoadPicture(folder_ / "notes.txt"), Error);
    // A PNG cut in half.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    std::vector<uint8_t> png = test::ReadBytes(Save(image, "png"));
    // The front half still has the PNG signature, so a look at the leading bytes alone would
    // accept this file.
    png.resize(png.size() / 2);
    test::WriteBytes(folder_ / "cut.png", png);
    EXPECT_THROW(LoadPicture(folder_ / "cut.png"), Error);
}

}  // namespace
}  // namespace kestrane
