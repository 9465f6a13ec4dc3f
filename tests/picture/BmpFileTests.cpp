#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PictureTestSupport.h"
#include "picture/BmpFile.h"
#include "util/Error.h"

namespace kestrane {
namespace {

using test::FixturePath;
using test::ReadBytes;

struct GoodFixture {
    const char* name;
    PixelFormat format;
    int bits;  // bits of each channel to compare: ImageMagick widens 4-bit channels by shifting, we
               // by repeating the bits, so 15 is 240 there and 255 here
};

std::ostream& operator<<(std::ostream& out, const GoodFixture& f) {
    return out << f.name;
}

class BmpVariant : public ::testing::TestWithParam<GoodFixture> {};

TEST_P(BmpVariant, ReadsThePixelsImageMagickReads) {
    const GoodFixture& f = GetParam();
    const Bitmap bitmap = ReadBmp(ReadBytes(FixturePath(std::string(f.name) + ".bmp")));
    const test::Ppm expected = test::ReadPpm(FixturePath(std::string(f.name) + ".ppm"));
    EXPECT_EQ(bitmap.Format(), f.format);
    ASSERT_EQ(bitmap.Width(), expected.width);
    ASSERT_EQ(bitmap.Height(), expected.height);
    int mismatches = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const Rgb got = bitmap.GetPixel(x, y);
            const Rgb want = expected.At(x, y);
            const int drop = 8 - f.bits;
            const bool close = got.r >> drop == want.r >> drop && got.g >> drop == want.g >> drop &&
                               got.b >> drop == want.b >> drop;
            if (!close && ++mismatches <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": got " << int{got.r} << "," << int{got.g}
                              << "," << int{got.b} << " want " << int{want.r} << "," << int{want.g} << ","
                              << int{want.b};
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BmpVariant,
    ::testing::Values(
        GoodFixture{"core-1", PixelFormat::Bpp1, 8}, GoodFixture{"core-4", PixelFormat::Bpp4, 8},
        GoodFixture{"core-8", PixelFormat::Bpp8, 8}, GoodFixture{"core-24", PixelFormat::Bpp24, 8},
        GoodFixture{"info-1", PixelFormat::Bpp1, 8}, GoodFixture{"info-4", PixelFormat::Bpp4, 8},
        GoodFixture{"info-4-short-table", PixelFormat::Bpp4, 8}, GoodFixture{"info-8", PixelFormat::Bpp8, 8},
        GoodFixture{"info-16-rgb", PixelFormat::Bpp15, 8},
        GoodFixture{"info-16-bitfields", PixelFormat::Bpp16, 8},
        GoodFixture{"info-24", PixelFormat::Bpp24, 8}, GoodFixture{"info-32", PixelFormat::Bpp32, 8},
        GoodFixture{"v4-24", PixelFormat::Bpp24, 8}, GoodFixture{"v5-24", PixelFormat::Bpp24, 8},
        GoodFixture{"v5-16-555", PixelFormat::Bpp15, 8}, GoodFixture{"v5-16-565", PixelFormat::Bpp16, 8},
        GoodFixture{"v5-16-4444", PixelFormat::Bpp24, 4},
        GoodFixture{"v5-32-bitfields", PixelFormat::Bpp32, 8}, GoodFixture{"topdown-8", PixelFormat::Bpp8, 8},
        GoodFixture{"topdown-24", PixelFormat::Bpp24, 8},
        GoodFixture{"topdown-32-bitfields", PixelFormat::Bpp32, 8},
        GoodFixture{"runs-4", PixelFormat::Bpp4, 8}, GoodFixture{"rle4", PixelFormat::Bpp4, 8},
        GoodFixture{"rle8", PixelFormat::Bpp8, 8}),
    [](const ::testing::TestParamInfo<GoodFixture>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

TEST(BmpRead, IndexedFilesKeepTheirTableAndIndexes) {
    const Bitmap bitmap = ReadBmp(ReadBytes(FixturePath("info-4-short-table.bmp")));
    EXPECT_EQ(bitmap.ColorTable().size(), 12u);
    const Bitmap full = ReadBmp(ReadBytes(FixturePath("info-4.bmp")));
    EXPECT_EQ(full.ColorTable().size(), 16u);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) ASSERT_EQ(bitmap.RawPixel(x, y), full.RawPixel(x, y));
}

// A 4x3 RLE8 picture built by hand: a run, a literal, a move that leaves pixels unset (0),
// and rows that end early.
TEST(BmpRead, RunLengthMovesLeaveSkippedPixelsAtIndexZero) {
    std::vector<uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t header[] = {40, 4, 3, 0x00080001, 1, 0, 0, 0, 4, 0};
    for (uint32_t v : header)
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
    for (int i = 0; i < 4; ++i) file.insert(file.end(), {static_cast<uint8_t>(i * 60), 0, 0, 0});
    file[10] = static_cast<uint8_t>(file.size());
    // Stored row 0 (the bottom): two of 1, then end of line. Row 1: literal 3 2 1, padded.
    // End of line, a move one to the right, and a run of two 2s; then the end.
    const uint8_t stream[] = {2, 1, 0, 0, 0, 3, 3, 2, 1, 0, 0, 0, 0, 2, 1, 0, 2, 2, 0, 1};
    file.insert(file.end(), std::begin(stream), std::end(stream));
    const Bitmap bitmap = ReadBmp(file);
    const uint32_t expected[3][4] = {{0, 2, 2, 0}, {3, 2, 1, 0}, {1, 1, 0, 0}};  // top row first
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(bitmap.RawPixel(x, y), expected[y][x]) << x << "," << y;
}

TEST(BmpRead, RunsPastTheEndOfARowAreCutThere) {
    const Bitmap bitmap = ReadBmp(ReadBytes(FixturePath("hand-rle8-run-past-row.bmp")));
    const uint32_t expected[2][4] = {{2, 2, 0, 0}, {1, 1, 1, 1}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(bitmap.RawPixel(x, y), expected[y][x]) << x << "," << y;
}

struct BadFixture {
    const char* name;
    const char* reason;  // a part of the message
};

std::ostream& operator<<(std::ostream& out, const BadFixture& f) {
    return out << f.name;
}

class MalformedBmp : public ::testing::TestWithParam<BadFixture> {};

TEST_P(MalformedBmp, IsRefusedWithItsReason) {
    const BadFixture& f = GetParam();
    const std::vector<uint8_t> bytes = ReadBytes(FixturePath(std::string(f.name) + ".bmp"));
    ASSERT_FALSE(bytes.empty());
    try {
        ReadBmp(bytes);
        FAIL() << "read without complaint";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::InvalidGraphic);
        EXPECT_NE(std::string(e.what()).find(f.reason), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, MalformedBmp,
    ::testing::Values(BadFixture{"bad-truncated-header", "the file ends inside the bitmap header"},
                      BadFixture{"bad-truncated-pixels", "pixel data runs past the end of the file"},
                      BadFixture{"bad-signature", "signature \"BM\""},
                      BadFixture{"bad-header-size", "header size of 41 bytes"},
                      BadFixture{"bad-zero-width", "size of 0x7 pixels is empty"},
                      BadFixture{"bad-negative-width", "size of -13x7 pixels is empty"},
                      BadFixture{"bad-lowest-height", "size of 13x2147483648 pixels is larger"},
                      BadFixture{"bad-huge-dimensions", "size of 100000x100000 pixels is larger"},
                      BadFixture{"bad-huge-area", "size of 16384x16384 pixels is larger"},
                      BadFixture{"bad-data-offset", "pixel data offset 2147483632 lies outside"},
                      BadFixture{"bad-data-offset-in-header", "pixel data offset 20 lies outside"},
                      BadFixture{"bad-bits-per-pixel", "7 bits per pixel"},
                      BadFixture{"bad-compression", "compression method 9 is unknown"},
                      BadFixture{"bad-jpeg-compression", "JPEG or PNG"},
                      BadFixture{"bad-bitfields-24", "bit-field masks with 24 bits per pixel"},
                      BadFixture{"bad-core-16", "16 bits per pixel"},
                      BadFixture{"bad-colour-count", "claims 300 colours"},
                      BadFixture{"bad-colour-table-truncated", "the file ends inside the colour table"},
                      BadFixture{"bad-rle8-with-4-bits", "RLE8 compressed with 4 bits per pixel"},
                      BadFixture{"bad-rle8-below-picture", "runs off the picture"},
                      BadFixture{"bad-rle8-no-end", "ends before the end-of-picture mark"},
                      BadFixture{"bad-rle8-literal-cut", "ends inside a literal run"},
                      BadFixture{"bad-rle8-delta-cut", "ends inside a move"},
                      BadFixture{"bad-rle4-below-picture", "runs off the picture"},
                      BadFixture{"bad-rle4-literal-below-picture", "runs off the picture"},
                      BadFixture{"bad-mask-gap", "red bit mask is not one run of bits"},
                      BadFixture{"bad-mask-too-wide", "red bit mask reaches past the 16 bits"},
                      BadFixture{"bad-masks-cut", "the file ends inside the bit-field masks"},
                      BadFixture{"bad-os2-huffman", "OS/2 compression method"}),
    [](const ::testing::TestParamInfo<BadFixture>& info) {
        std::string name = info.param.name + 4;
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

TEST(MalformedBmp, EveryCutOfAValidFileIsRefusedOrReadNeverCrashes) {
    for (const char* name : {"info-24.bmp", "rle8.bmp", "rle4.bmp", "core-8.bmp", "v5-32-bitfields.bmp"}) {
        const std::vector<uint8_t> whole = ReadBytes(FixturePath(name));
        for (size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(::testing::Message() << name << " cut to " << length);
            const std::vector<uint8_t> cut(whole.begin(),
                                           whole.begin() + static_cast<std::ptrdiff_t>(length));
            try {
                ReadBmp(cut);
            } catch (const Error& e) {
                EXPECT_EQ(e.kind(), ErrorKind::InvalidGraphic) << e.what();
            }
        }
    }
}

class BmpRoundTrip : public ::testing::TestWithParam<PixelFormat> {};

TEST_P(BmpRoundTrip, WhatIsWrittenReadsBackTheSame) {
    const PixelFormat format = GetParam();
    std::vector<Rgb> table;
    if (format == PixelFormat::Bpp1) table = {{0, 0, 0}, {255, 255, 255}};
    if (format == PixelFormat::Bpp4) table = Standard16Colors();
    if (format == PixelFormat::Bpp8) table = HalftonePalette();
    // 13 wide: every row is padded, whatever the format.
    const Bitmap bitmap = test::MakeBitmap(
        13, 5, format,
        [](int x, int y) {
            return Rgb{static_cast<uint8_t>(x * 19), static_cast<uint8_t>(y * 50),
                       static_cast<uint8_t>(x * y * 3)};
        },
        table);
    const std::vector<uint8_t> file = WriteBmp(bitmap);
    const uint64_t stride = (13ull * BitsPerPixel(format) + 31) / 32 * 4;
    EXPECT_EQ(file.size(), 14 + 40 + (IsIndexed(format) ? 4 * table.size() : 0) +
                               (format == PixelFormat::Bpp16 ? 12 : 0) + 5 * stride);
    EXPECT_EQ(ReadBmp(file), bitmap);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, BmpRoundTrip,
                         ::testing::Values(PixelFormat::Bpp1, PixelFormat::Bpp4, PixelFormat::Bpp8,
                                           PixelFormat::Bpp15, PixelFormat::Bpp16, PixelFormat::Bpp24,
                                           PixelFormat::Bpp32),
                         [](const ::testing::TestParamInfo<PixelFormat>& info) {
                             return "Bits" + std::to_string(BitsPerPixel(info.param)) +
                                    (info.param == PixelFormat::Bpp15 ? "_555" : "");
                         });

}  // namespace
}  // namespace kestrane
