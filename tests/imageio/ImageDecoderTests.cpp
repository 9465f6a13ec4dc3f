// The PNG, JPEG and GIF readers: the same pixels as Qt's readers give, and a refusal that
// names the cause for a damaged picture or one too large.
#include <gtest/gtest.h>

#include <QImage>

#include "PictureTestSupport.h"
#include "imageio/ImageDecoders.h"
#include "imageio/PngEncoder.h"
#include "picture/Picture.h"
#include "util/Error.h"

namespace kestrane {
namespace {

std::filesystem::path PictureFixture(const std::string& name) {
    return std::filesystem::path(KESTRANE_PICTURE_FIXTURES) / name;
}

class ImageDecoder : public ::testing::Test {
  protected:
    const PictureLoader loader_ = FilePictureLoader();

    std::filesystem::path Save(const QImage& image, const std::string& name) {
        const auto path = folder_ / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return path;
    }
    std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        test::WriteBytes(folder_ / name, bytes);
        return folder_ / name;
    }
    // The loader's message for a file it must refuse.
    std::string Refusal(const std::filesystem::path& path) {
        try {
            loader_.Load(path);
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::InvalidGraphic) << e.what();
            return e.what();
        }
        ADD_FAILURE() << path << " was read";
        return {};
    }
    test::TempFolder folder_;
};

QImage Gradient(QImage::Format format, int width = 13, int height = 7) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(x * 19, y * 36, 255 - x * 7, 40 + x * 15));
    return image.convertToFormat(format);
}

QImage PaletteWithClearEntry() {
    QImage image(6, 4, QImage::Format_Indexed8);
    image.setColorTable({qRgb(200, 10, 10), qRgba(10, 200, 10, 0), qRgb(10, 10, 200)});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) image.setPixel(x, y, (x + y) % 3);
    return image;
}

// Every layout a PNG, JPEG or GIF file may hold gives the pixels Qt's reader gives, and
// 32 bits exactly where Qt sees an alpha channel.
TEST_F(ImageDecoder, ReadsEveryLayoutAsQtsReadersDo) {
    const std::vector<std::filesystem::path> files = {
        Save(Gradient(QImage::Format_RGB32), "rgb.png"),
        Save(Gradient(QImage::Format_ARGB32), "rgba.png"),
        Save(Gradient(QImage::Format_RGBA64), "rgba16.png"),
        Save(Gradient(QImage::Format_Grayscale8), "grey.png"),
        Save(Gradient(QImage::Format_Grayscale16), "grey16.png"),
        Save(Gradient(QImage::Format_Mono), "mono.png"),
        Save(PaletteWithClearEntry(), "palette.png"),
        Save(Gradient(QImage::Format_RGB32, 35, 17), "rgb.jpg"),
        Save(Gradient(QImage::Format_Grayscale8, 35, 17), "grey.jpg"),
        PictureFixture("title.png"),
        PictureFixture("interlaced.png"),
        PictureFixture("title.jpg"),
        PictureFixture("cmyk.jpg"),
        PictureFixture("title.gif"),
        PictureFixture("frames.gif"),
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        QImage expected(QString::fromStdString(file.string()));
        ASSERT_FALSE(expected.isNull());
        const bool alpha = expected.hasAlphaChannel();
        expected = expected.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        const Bitmap bitmap = loader_.Load(file);
        EXPECT_EQ(bitmap.Format(), alpha ? PixelFormat::Bpp32 : PixelFormat::Bpp24);
        ASSERT_EQ(bitmap.Width(), expected.width());
        ASSERT_EQ(bitmap.Height(), expected.height());
        int wrong = 0;
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                const uint32_t want = expected.pixel(x, y) & 0x00FFFFFFu;
                if (bitmap.RawPixel(x, y) != want && wrong++ < 3) {
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << std::hex
                                  << bitmap.RawPixel(x, y) << ", Qt reads " << want;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A palette PNG keeps its file's indices and palette beside its colours, as Qt reads them;
// other pictures have none.
TEST_F(ImageDecoder, APalettePngKeepsItsIndices) {
    for (const auto& [image, name] : {std::pair{PaletteWithClearEntry(), "palette.png"},
                                      std::pair{Gradient(QImage::Format_Mono), "mono.png"}}) {
        SCOPED_TRACE(name);
        const Bitmap bitmap = loader_.Load(Save(image, name));
        const QImage expected(QString::fromStdString((folder_ / name).string()));
        ASSERT_TRUE(expected.format() == QImage::Format_Indexed8 || expected.format() == QImage::Format_Mono ||
                    expected.format() == QImage::Format_MonoLSB);
        ASSERT_EQ(bitmap.FileIndices().size(), static_cast<size_t>(bitmap.Width() * bitmap.Height()));
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                const uint8_t index = bitmap.FileIndices()[static_cast<size_t>(y) * bitmap.Width() + x];
                ASSERT_EQ(index, expected.pixelIndex(x, y)) << x << "," << y;
                const Rgb c = bitmap.FilePalette()[index];
                ASSERT_EQ(qRgb(c.r, c.g, c.b), expected.color(index) | 0xFF000000u);
            }
        }
    }
    EXPECT_TRUE(loader_.Load(Save(Gradient(QImage::Format_RGB32), "rgb.png")).FileIndices().empty());
}

// An indexed bitmap makes a palette PNG of its table and indices, which Qt reads as one and
// our reader takes back whole.
TEST_F(ImageDecoder, AnIndexedBitmapMakesAPalettePng) {
    std::vector<Rgb> table;
    for (int i = 0; i < 40; ++i) table.push_back({static_cast<uint8_t>(i * 6), static_cast<uint8_t>(255 - i), 7});
    const Bitmap indexed = test::MakeBitmap(37, 11, PixelFormat::Bpp8, [&](int x, int y) {
        return table[(x * 3 + y) % 40];
    }, table);
    const auto file = Write("indexed.png", EncodePng(indexed));
    const QImage read(QString::fromStdString(file.string()));
    ASSERT_EQ(read.format(), QImage::Format_Indexed8);
    ASSERT_EQ(read.colorCount(), 40);
    const Bitmap back = loader_.Load(file);
    ASSERT_EQ(back.FilePalette(), table);
    for (int y = 0; y < indexed.Height(); ++y) {
        for (int x = 0; x < indexed.Width(); ++x) {
            ASSERT_EQ(read.pixelIndex(x, y), static_cast<int>(indexed.RawPixel(x, y)));
            ASSERT_EQ(back.FileIndices()[static_cast<size_t>(y) * indexed.Width() + x], indexed.RawPixel(x, y));
            ASSERT_EQ(back.GetPixel(x, y), indexed.GetPixel(x, y));
        }
    }
}

// A file cut anywhere, or with its data damaged, is refused with the cause: never a
// picture whose missing part is filled in.
TEST_F(ImageDecoder, DamagedPicturesAreRefusedWithTheirCause) {
    struct Damage {
        std::string file;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string says;
    };
    auto cutTo = [](double part) {
        return [part](std::vector<uint8_t>& b) { b.resize(static_cast<size_t>(b.size() * part)); };
    };
    auto cutLast = [](size_t count) {
        return [count](std::vector<uint8_t>& b) { b.resize(b.size() - count); };
    };
    // Data overwritten in the middle: the cause is the library's, so only the start is fixed.
    auto smear = [](std::vector<uint8_t>& b) { std::fill_n(b.begin() + b.size() / 2, 16, 0xFF); };
    const std::vector<Damage> table = {
        {"title.png", cutTo(0.02), "is a damaged PNG picture: it ends early."},
        {"title.png", cutTo(0.5), "is a damaged PNG picture: it ends early."},
        {"title.png", cutLast(1), "is a damaged PNG picture: it ends early."},
        {"title.png", smear, "is a damaged PNG picture: "},
        {"title.jpg", cutTo(0.02), "is a damaged JPEG picture: it ends early."},
        {"title.jpg", cutTo(0.5), "is a damaged JPEG picture: it ends early."},
        {"title.jpg", cutLast(2), "is a damaged JPEG picture: it ends early."},
        {"title.jpg", smear, "is a damaged JPEG picture: "},
        {"title.gif", cutTo(0.01), "is a damaged GIF picture: it ends early."},
        {"title.gif", cutTo(0.5), "is a damaged GIF picture: it ends early."},
        {"title.gif", cutLast(1), "is a damaged GIF picture: it ends early."},
        {"frames.gif", cutLast(10), "is a damaged GIF picture: it ends early."},
        {"title.gif", smear, "is a damaged GIF picture: "},
    };
    for (const Damage& d : table) {
        std::vector<uint8_t> bytes = test::ReadBytes(PictureFixture(d.file));
        d.damage(bytes);
        // The file named as given, whole.
        const std::filesystem::path broken = Write("broken-" + d.file, bytes);
        const std::string message = Refusal(broken);
        EXPECT_EQ(message.rfind(broken.string() + " " + d.says, 0), 0u) << message;
        EXPECT_EQ(message.back(), '.') << message;
    }
}

TEST_F(ImageDecoder, PicturesOverTheSizeLimitAreTooLarge) {
    for (const char* file : {"huge.png", "huge.jpg", "huge.gif"}) {
        EXPECT_EQ(Refusal(PictureFixture(file)),
                  PictureFixture(file).string() +
                      " is too large: its size of 20000x20000 pixels is larger than this program reads.");
    }
}

TEST_F(ImageDecoder, BytesThatAreNoPictureAreRefused) {
    EXPECT_EQ(Refusal(Write("notes.png", {'n', 'o', 't', 'e', 's'})),
              (folder_ / "notes.png").string() + " is not a picture file that can be read.");
    // A signature alone is a picture that ends at once.
    EXPECT_EQ(Refusal(Write("sign.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})),
              (folder_ / "sign.png").string() + " is a damaged PNG picture: it ends early.");
}

}  // namespace
}  // namespace kestrane
