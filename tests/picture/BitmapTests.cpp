#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "PictureTestSupport.h"
#include "picture/Bitmap.h"
#include "picture/Picture.h"
#include "util/Error.h"

namespace kestrane {
namespace {

TEST(Bitmap, FifteenAndSixteenBitComponentsWidenByBitReplication) {
    struct Case {
        PixelFormat format;
        uint32_t raw;
        Rgb expected;
    };
    const Case cases[] = {
        {PixelFormat::Bpp15, 0x7FFF, {255, 255, 255}},
        {PixelFormat::Bpp15, 0x0000, {0, 0, 0}},
        {PixelFormat::Bpp15, 1u << 10 | 16u << 5 | 15u, {8, 132, 123}},
        {PixelFormat::Bpp15, 0x8000, {0, 0, 0}},  // the unused top bit is ignored
        {PixelFormat::Bpp16, 0xFFFF, {255, 255, 255}},
        {PixelFormat::Bpp16, 31u << 11, {255, 0, 0}},
        {PixelFormat::Bpp16, 63u << 5, {0, 255, 0}},
        {PixelFormat::Bpp16, 1u << 5, {0, 4, 0}},
        {PixelFormat::Bpp16, 32u << 5, {0, 130, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << BitsPerPixel(c.format) << " raw " << c.raw);
        Bitmap bitmap(1, 1, c.format);
        bitmap.SetRawPixel(0, 0, c.raw);
        EXPECT_EQ(bitmap.GetPixel(0, 0), c.expected);
    }
}

TEST(Bitmap, SetPixelKeepsTheTopBitsAndReadsBackTheWidenedColour) {
    Bitmap b15(1, 1, PixelFormat::Bpp15);
    b15.SetPixel(0, 0, {255, 7, 200});
    EXPECT_EQ(b15.RawPixel(0, 0), 31u << 10 | 0u << 5 | 25u);
    EXPECT_EQ(b15.GetPixel(0, 0), (Rgb{255, 0, 206}));
    Bitmap b16(1, 1, PixelFormat::Bpp16);
    b16.SetPixel(0, 0, {255, 7, 200});
    EXPECT_EQ(b16.RawPixel(0, 0), 31u << 11 | 1u << 5 | 25u);
    Bitmap b32(1, 1, PixelFormat::Bpp32);
    b32.SetPixel(0, 0, {1, 2, 3});
    EXPECT_EQ(b32.RawPixel(0, 0), 0x010203u);
}

TEST(Bitmap, IndexedPixelsLookUpTheTableAndReadPastItsEndAsBlack) {
    Bitmap bitmap(2, 1, PixelFormat::Bpp4, {{10, 20, 30}, {40, 50, 60}});
    bitmap.SetRawPixel(0, 0, 1);
    bitmap.SetRawPixel(1, 0, 9);
    EXPECT_EQ(bitmap.GetPixel(0, 0), (Rgb{40, 50, 60}));
    EXPECT_EQ(bitmap.GetPixel(1, 0), (Rgb{0, 0, 0}));
    bitmap.SetPixel(1, 0, {35, 45, 55});
    EXPECT_EQ(bitmap.RawPixel(1, 0), 1u);
}

TEST(Bitmap, ATableTooLargeForThePixelsOrANegativeSizeIsRefused) {
    EXPECT_THROW(Bitmap(1, 1, PixelFormat::Bpp1, std::vector<Rgb>(3)), Error);
    EXPECT_THROW(Bitmap(-1, 1, PixelFormat::Bpp24), Error);
    EXPECT_NO_THROW(Bitmap(0, 0, PixelFormat::Bpp8, std::vector<Rgb>(256)));
}

TEST(NearestColor, SmallestSquaredDistanceWinsAndTiesGoToTheLowestIndex) {
    const std::vector<Rgb> table = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 0, 0}};
    EXPECT_EQ(NearestColorIndex(table, {5, 0, 0}), 0);   // 0 and 1 at 25: the lower
    EXPECT_EQ(NearestColorIndex(table, {10, 1, 0}), 1);  // 1 and 3 equal: the lower
    EXPECT_EQ(NearestColorIndex(table, {4, 7, 0}), 2);   // 65, 85, 25
    EXPECT_EQ(NearestColorIndex(table, {6, 6, 0}), 1);   // 72, 52, 52: the lower of the ties
    // Squared distances (144 against 98), not summed differences (12 against 14).
    EXPECT_EQ(NearestColorIndex({{12, 0, 0}, {7, 7, 0}}, {0, 0, 0}), 1);
}

TEST(NearestColor, TheFinderAnswersAsTheFullSearchForEveryTable) {
    std::mt19937 random(11);
    auto randomTable = [&](size_t size) {
        std::vector<Rgb> table(size);
        for (Rgb& c : table) {
            const uint32_t v = random();
            c = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
        }
        return table;
    };
    const std::vector<std::vector<Rgb>> tables = {
        Standard16Colors(),
        {{0, 0, 0}, {255, 255, 255}},
        // Several entries in one cell, one twice, and points halfway between them: ties.
        {{10, 10, 10}, {12, 12, 12}, {200, 0, 0}, {10, 10, 10}, {11, 13, 9}, {14, 10, 12}, {16, 16, 16}},
        {{40, 40, 40}},
        randomTable(16),
        randomTable(5),
        randomTable(17),  // longer than the cells' marks hold: searched whole
        {},
    };
    for (size_t t = 0; t < tables.size(); ++t) {
        NearestColorFinder nearest(tables[t]);
        auto check = [&](int r, int g, int b) {
            const Rgb c{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
            ASSERT_EQ(nearest(c), NearestColorIndex(tables[t], c)) << "table " << t << " at " << r << "," << g << "," << b;
        };
        // A lattice through the whole cube, every colour of the cells the close entries share,
        // and random colours.
        for (int r = 0; r < 256; r += 5)
            for (int g = 0; g < 256; g += 3)
                for (int b = 0; b < 256; b += 2) check(r, g, b);
        for (int r = 0; r < 32; ++r)
            for (int g = 0; g < 32; ++g)
                for (int b = 0; b < 32; ++b) check(r, g, b);
        for (int i = 0; i < 200000; ++i) {
            const uint32_t v = random();
            check(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
        }
    }
}

TEST(HalftonePalette, IsTheSixLevelCubeThenFortyGreys) {
    const std::vector<Rgb>& p = HalftonePalette();
    ASSERT_EQ(p.size(), 256u);
    EXPECT_EQ(p[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(p[1], (Rgb{0, 0, 51}));  // blue fastest
    EXPECT_EQ(p[6], (Rgb{0, 51, 0}));
    EXPECT_EQ(p[36], (Rgb{51, 0, 0}));  // red slowest
    EXPECT_EQ(p[215], (Rgb{255, 255, 255}));
    EXPECT_EQ(p[216], (Rgb{0, 0, 0}));
    EXPECT_EQ(p[217], (Rgb{7, 7, 7}));  // 255 / 39 = 6.54, rounded
    EXPECT_EQ(p[235], (Rgb{124, 124, 124}));
    EXPECT_EQ(p[255], (Rgb{255, 255, 255}));
    for (int i = 217; i < 256; ++i) EXPECT_GT(p[i].r, p[i - 1].r) << i;
}

TEST(HalftonePalette, TheQuickNearestColourIsTheFullSearch) {
    auto check = [](Rgb c) {
        ASSERT_EQ(NearestHalftoneIndex(c), NearestColorIndex(HalftonePalette(), c))
            << int{c.r} << "," << int{c.g} << "," << int{c.b};
    };
    // Every grey, the values around each cube border, and a sweep of the whole cube.
    for (int v = 0; v < 256; ++v)
        check({static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)});
    for (int v = 0; v < 256; v += 5)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 7)
                check({static_cast<uint8_t>(v), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
    std::mt19937 random(3);
    for (int i = 0; i < 100000; ++i) {
        const uint32_t v = random();
        // Near-greys, where the cube and the greys compete.
        const auto base = static_cast<int>(v & 0xFF);
        auto near = [&](int shift) {
            return static_cast<uint8_t>(std::clamp(base + static_cast<int>((v >> shift) & 15) - 7, 0, 255));
        };
        check({near(8), near(12), near(16)});
    }
}

TEST(ConvertFormat, TheSameFormatChangesNothingNotEvenTheTable) {
    const std::vector<Rgb> own = {{1, 2, 3}, {200, 100, 50}, {9, 9, 9}};
    Bitmap bitmap(3, 2, PixelFormat::Bpp8, own);
    bitmap.SetRawPixel(2, 1, 2);
    EXPECT_EQ(ConvertFormat(bitmap, PixelFormat::Bpp8), bitmap);
}

TEST(ConvertFormat, IndexedTargetsTakeTheirFixedTables) {
    const Bitmap source = test::MakeBitmap(4, 1, PixelFormat::Bpp24, [](int x, int) {
        const Rgb colours[] = {{250, 10, 10}, {100, 100, 100}, {130, 200, 20}, {255, 255, 255}};
        return colours[x];
    });
    const Bitmap four = ConvertFormat(source, PixelFormat::Bpp4);
    EXPECT_EQ(four.ColorTable(), Standard16Colors());
    EXPECT_EQ(four.RawPixel(0, 0), 9u);   // red
    EXPECT_EQ(four.RawPixel(1, 0), 7u);   // gray
    EXPECT_EQ(four.RawPixel(3, 0), 15u);  // white

    const Bitmap eight = ConvertFormat(source, PixelFormat::Bpp8);
    EXPECT_EQ(eight.ColorTable(), HalftonePalette());
    EXPECT_EQ(eight.GetPixel(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(eight.GetPixel(1, 0), (Rgb{102, 102, 102}));  // cube and grey 98 tie at 12: the cube
    EXPECT_EQ(eight.GetPixel(2, 0), (Rgb{153, 204, 0}));

    const Bitmap one = ConvertFormat(source, PixelFormat::Bpp1);
    EXPECT_EQ(one.ColorTable(), (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}));
    EXPECT_EQ(one.RawPixel(1, 0), 0u);
    EXPECT_EQ(one.RawPixel(3, 0), 1u);
}

TEST(ConvertFormat, RepeatedColoursConvertLikeTheFirstOfThem) {
    // The conversion remembers each colour's result; a picture of a few repeated colours must
    // come out exactly as converting pixel by pixel would.
    const Bitmap source = test::MakeBitmap(64, 8, PixelFormat::Bpp24, [](int x, int y) {
        return Rgb{static_cast<uint8_t>((x % 5) * 60), static_cast<uint8_t>(y * 30),
                   static_cast<uint8_t>(x * 4)};
    });
    for (PixelFormat target : {PixelFormat::Bpp8, PixelFormat::Bpp4, PixelFormat::Bpp1}) {
        const Bitmap converted = ConvertFormat(source, target);
        for (int y = 0; y < source.Height(); ++y) {
            for (int x = 0; x < source.Width(); ++x) {
                ASSERT_EQ(converted.RawPixel(x, y), static_cast<uint32_t>(NearestColorIndex(
                                                        converted.ColorTable(), source.GetPixel(x, y))))
                    << BitsPerPixel(target) << " bits at " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace kestrane
