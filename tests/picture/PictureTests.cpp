#include <gtest/gtest.h>

#include "PictureTestSupport.h"
#include "TestErrors.h"
#include "picture/BmpFile.h"
#include "picture/Picture.h"
#include "picture/PictureReasons.h"
#include "picture/PixelMap.h"
#include "util/Error.h"
#include "util/FileIo.h"

namespace kestrane {
namespace {

using fixtures::KindOf;
using test::MakeBitmap;

constexpr Rgb Red{255, 0, 0};
constexpr Rgb White{255, 255, 255};
constexpr Rgb Black{0, 0, 0};

Bitmap Filled(Rgb colour, PixelFormat format = PixelFormat::Bpp24) {
    return MakeBitmap(PictureWidth, PictureHeight, format, [&](int, int) { return colour; });
}

std::vector<uint8_t> PixelBytesOfWorkingCopy(const Bitmap& picture) {
    const std::vector<uint8_t> file = EncodeWorkingCopy(picture);
    return {file.begin() + WorkingCopyPixelOffset, file.end()};
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(PreparePicture, AnAllRedPictureGivesIndexNineEverywhere) {
    const PreparedPicture prepared = PreparePicture(Filled(Red), {});
    EXPECT_EQ(prepared.bitmap.Format(), PixelFormat::Bpp4);
    EXPECT_EQ(prepared.bitmap.ColorTable(), Standard16Colors());
    const std::vector<uint8_t> pixels = PixelBytesOfWorkingCopy(prepared.bitmap);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(PixelDataSize));
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x99), PixelDataSize);
    EXPECT_EQ(prepared.counts[9], PictureWidth * PictureHeight);
    const auto marks = prepared.unusedMarks();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(marks[i], i != 9) << "mark of colour " << i;
}

// White background, a red block, and a few black pixels of the picture's own.
Bitmap WhiteWithRedBlock() {
    return MakeBitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24, [](int x, int y) {
        if (x < 3 && y == 0) return Black;
        return (x >= 100 && x < 200 && y >= 50 && y < 150) ? Red : White;
    });
}

TEST(PreparePicture, WhiteTakesTheColourOfTheTransparentNumberAndIsCountedBeforehand) {
    const int whiteCount = PictureWidth * PictureHeight - 100 * 100 - 3;
    struct Case {
        int number;
        uint32_t whiteIndex;
    };
    for (const Case c : {Case{1, 15}, Case{5, 11}, Case{10, 6}, Case{16, 0}}) {
        SCOPED_TRACE(::testing::Message() << "transparent number " << c.number);
        PictureOptions options;
        options.transparentNumber = c.number;
        const PreparedPicture prepared = PreparePicture(WhiteWithRedBlock(), options);
        EXPECT_EQ(prepared.bitmap.RawPixel(319, 223), c.whiteIndex);
        EXPECT_EQ(prepared.bitmap.RawPixel(150, 100), 9u);
        EXPECT_EQ(prepared.bitmap.RawPixel(0, 0), 0u);
        EXPECT_EQ(prepared.counts[15], whiteCount);
        EXPECT_EQ(prepared.counts[0], 3);  // only the picture's own black
        if (c.whiteIndex != 0 && c.whiteIndex != 15) {
            EXPECT_EQ(prepared.counts[c.whiteIndex], 0);
        }
        const auto marks = prepared.unusedMarks();
        EXPECT_FALSE(marks[15]);  // white was used, whatever it became
        EXPECT_FALSE(marks[9]);
        EXPECT_EQ(std::count(marks.begin(), marks.end(), false), 3);
    }
}

TEST(PreparePicture, WhiteBecomesBlackBytesWhereBothPixelsWereWhite) {
    PictureOptions options;
    options.transparentNumber = 16;
    const Bitmap source = MakeBitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24,
                                     [](int x, int) { return x == 1 ? Red : White; });
    const PreparedPicture prepared = PreparePicture(source, options);
    const std::vector<uint8_t> pixels = PixelBytesOfWorkingCopy(prepared.bitmap);
    EXPECT_EQ(pixels[0], 0x09);
    EXPECT_EQ(pixels[1], 0x00);
    EXPECT_TRUE(prepared.unusedMarks()[0]);  // black counted no pixel of its own
    EXPECT_FALSE(prepared.unusedMarks()[15]);
}

TEST(PreparePicture, GreyscaleRoundsToTheNearestThird) {
    // The grey is only seen through the 16-colour reduction, so the cases sit on its borders:
    // 64 | 65 between black and gray, 160 | 161 between gray and silver, 223 | 224 silver and white.
    struct Case {
        Rgb colour;
        uint32_t index;
    };
    const Case cases[] = {
        {{10, 20, 31}, 0},     {{255, 255, 254}, 15}, {{1, 0, 0}, 0},       {{1, 1, 0}, 0},
        {{65, 65, 64}, 7},     {{64, 64, 65}, 0},     {{161, 161, 160}, 8}, {{160, 160, 161}, 7},
        {{224, 224, 223}, 15}, {{223, 223, 224}, 8},  {{255, 0, 0}, 7},     {{0, 0, 193}, 0},
        {{0, 0, 194}, 7},
    };
    PictureOptions options;
    options.greyscale = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int{c.colour.r} << "," << int{c.colour.g} << "," << int{c.colour.b});
        EXPECT_EQ(PreparePicture(Filled(c.colour), options).bitmap.RawPixel(5, 5), c.index);
    }
}

TEST(PreparePicture, GreyscaleIsStoredAsTheCurrentFormatStoresIt) {
    // 193 / 3 rounds to the grey 64, black's side of the border; in 15 bits it is kept as
    // 8 << 3, which reads back as 66 and lands on gray.
    PictureOptions options;
    options.greyscale = true;
    EXPECT_EQ(PreparePicture(Filled({64, 64, 65}), options).bitmap.RawPixel(0, 0), 0u);
    options.depth15 = true;
    EXPECT_EQ(PreparePicture(Filled({64, 64, 65}), options).bitmap.RawPixel(0, 0), 7u);
}

TEST(PreparePicture, DepthOptionsApplyInTheOrderOfTheBoxes) {
    // (0, 0, 77): 16 bits keep 74, which the halftone palette takes to 51 and the reduction to
    // black. Taken the other way round, 77 would become 102, then 99, and navy.
    const Bitmap source = Filled({0, 0, 77});
    PictureOptions options;
    options.depth8 = true;
    options.depth16 = true;
    EXPECT_EQ(PreparePicture(source, options).bitmap.RawPixel(0, 0), 0u);
    options.depth16 = false;
    EXPECT_EQ(PreparePicture(source, options).bitmap.RawPixel(0, 0), 4u);
    options.depth8 = false;
    options.depth16 = true;
    EXPECT_EQ(PreparePicture(source, options).bitmap.RawPixel(0, 0), 4u);
}

TEST(PreparePicture, EveryDepthOptionGivesTheStandardTable) {
    const Bitmap source = test::NoisyPicture();
    for (int option = 0; option < 5; ++option) {
        SCOPED_TRACE(option);
        PictureOptions options;
        bool* boxes[] = {&options.depth32, &options.depth24, &options.depth16, &options.depth15,
                         &options.depth8};
        *boxes[option] = true;
        const PreparedPicture prepared = PreparePicture(source, options);
        EXPECT_EQ(prepared.bitmap.ColorTable(), Standard16Colors());
        int64_t total = 0;
        for (int64_t c : prepared.counts) total += c;
        EXPECT_EQ(total, PictureWidth * PictureHeight);
    }
}

// A 4-bit picture of its own colours, white at index 2.
Bitmap OwnFourBitPicture(std::vector<Rgb> table) {
    Bitmap bitmap(PictureWidth, PictureHeight, PixelFormat::Bpp4, std::move(table));
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x) bitmap.SetRawPixel(x, y, (x + y) % 4);
    return bitmap;
}

TEST(PreparePicture, AFourBitSourceKeepsItsTableAndIndexesWithoutDepthOptions) {
    std::vector<Rgb> table = {{10, 10, 10}, {255, 0, 0}, White, {250, 250, 0}};
    table.resize(16, {1, 2, 3});
    PictureOptions options;
    options.transparentNumber = 5;  // yellow: the nearest of this table is its entry 3
    const PreparedPicture prepared = PreparePicture(OwnFourBitPicture(table), options);
    EXPECT_EQ(prepared.bitmap.ColorTable(), table);
    EXPECT_EQ(prepared.bitmap.RawPixel(0, 0), 0u);
    EXPECT_EQ(prepared.bitmap.RawPixel(1, 0), 1u);
    EXPECT_EQ(prepared.bitmap.RawPixel(2, 0), 3u);                     // white recoloured
    EXPECT_EQ(prepared.counts[9], PictureWidth * PictureHeight / 4);   // its red is standard red
    EXPECT_EQ(prepared.counts[15], PictureWidth * PictureHeight / 4);  // white
    EXPECT_EQ(prepared.counts[0], 0);  // (10, 10, 10) is no colour of the standard table
    EXPECT_EQ(prepared.counts[11], 0);

    options.depth24 = true;
    const PreparedPicture reduced = PreparePicture(OwnFourBitPicture(table), options);
    EXPECT_EQ(reduced.bitmap.ColorTable(), Standard16Colors());
    EXPECT_EQ(reduced.bitmap.RawPixel(0, 0), 0u);
    EXPECT_EQ(reduced.bitmap.RawPixel(2, 0), 11u);
    EXPECT_EQ(reduced.bitmap.RawPixel(3, 0), 11u);  // (250, 250, 0) is nearest yellow
}

TEST(PreparePicture, AShortOwnTableIsFilledWithBlackSoTheWorkingCopyKeepsItsLayout) {
    const PreparedPicture prepared = PreparePicture(OwnFourBitPicture({{9, 9, 9}, Red, White, Black}), {});
    ASSERT_EQ(prepared.bitmap.ColorTable().size(), 16u);
    EXPECT_EQ(prepared.bitmap.ColorTable()[4], Black);
    const std::vector<uint8_t> file = EncodeWorkingCopy(prepared.bitmap);
    EXPECT_EQ(file.size(), 35958u);
    EXPECT_EQ(U32At(file, 10), 118u);
}

TEST(PreparePicture, RefusesWhatTheWindowCannotHold) {
    PictureOptions options;
    for (int bad : {0, 17, -1}) {
        options.transparentNumber = bad;
        EXPECT_THROW(PreparePicture(Filled(Red), options), Error) << bad;
    }
    try {
        PreparePicture(Bitmap(0, 0, PixelFormat::Bpp24), {});
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Convert);
    }
}

TEST(PictureSize, OnlyExactly320By224) {
    EXPECT_TRUE(HasPictureSize(Bitmap(320, 224, PixelFormat::Bpp1)));
    for (auto [w, h] : {std::pair{320, 240}, {321, 224}, {224, 320}, {319, 224}, {320, 223}}) {
        EXPECT_FALSE(HasPictureSize(Bitmap(w, h, PixelFormat::Bpp1))) << w << "x" << h;
    }
}

TEST(WorkingCopy, NameEndsWithTheCyrillicSuffix) {
    const std::filesystem::path copy = WorkingCopyPath(std::filesystem::path("/pictures/logo.bmp"));
    EXPECT_EQ(copy.parent_path(), std::filesystem::path("/pictures"));
    const std::u8string name = copy.filename().u8string();
    EXPECT_TRUE(name == u8"logo.bmp_\u0441opy");
    EXPECT_EQ(std::string(name.begin(), name.end()), "logo.bmp_\xD1\x81opy");
}

TEST(WorkingCopy, HasTheFixedHeaderAndThePictureUpsideDown) {
    Bitmap picture = PreparePicture(Filled(Red), {}).bitmap;
    for (int x = 0; x < PictureWidth; ++x) picture.SetRawPixel(x, 0, 1);    // top row maroon
    for (int x = 0; x < PictureWidth; ++x) picture.SetRawPixel(x, 223, 2);  // bottom row green
    picture.SetRawPixel(13, 18, 14);
    const std::vector<uint8_t> file = EncodeWorkingCopy(picture);
    ASSERT_EQ(file.size(), 35958u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    struct Field {
        size_t offset;
        uint32_t value;
    };
    for (const Field f : {Field{2, 35958},
                          {6, 0},
                          {10, 118},
                          {14, 40},
                          {18, 320},
                          {22, 224},
                          {30, 0},
                          {34, 35840},
                          {46, 16}}) {
        EXPECT_EQ(U32At(file, f.offset), f.value) << "field at " << f.offset;
    }
    EXPECT_EQ(file[26] | file[27] << 8, 1);
    EXPECT_EQ(file[28] | file[29] << 8, 4);
    for (int i = 0; i < 16; ++i) {
        const Rgb c = Standard16Colors()[i];
        EXPECT_EQ(U32At(file, 54 + 4 * i), uint32_t{c.b} | c.g << 8 | c.r << 16) << "colour " << i;
    }
    EXPECT_EQ(file[118], 0x11);  // top row first
    EXPECT_EQ(file[277], 0x11);
    EXPECT_EQ(file[278], 0x99);
    EXPECT_EQ(file[35957], 0x22);           // bottom row last
    EXPECT_EQ(file[118 + 2880 + 6], 0x9E);  // column 13 of row 18: the low half
    // Our own reader sees the picture upside down.
    const Bitmap back = ReadBmp(file);
    EXPECT_EQ(back.RawPixel(13, 223 - 18), 14u);
}

TEST(SavedPicture, IsUpright) {
    Bitmap picture = PreparePicture(Filled(Red), {}).bitmap;
    for (int x = 0; x < PictureWidth; ++x) picture.SetRawPixel(x, 223, 2);
    const std::vector<uint8_t> file = EncodeSavedPicture(picture);
    ASSERT_EQ(file.size(), 35958u);
    EXPECT_EQ(file[118], 0x22);  // bottom row first, as the format stores it
    EXPECT_EQ(file[35957], 0x99);
    EXPECT_EQ(ReadBmp(file), picture);
}

class WorkingCopyFile : public ::testing::Test {
  protected:
    void TearDown() override { kestrane::testing::SetWriteFaultHook({}); }
    test::TempFolder folder_;
};

TEST_F(WorkingCopyFile, AFailedWriteLeavesTheOldCopyWholeAndNoTemporaryFile) {
    const auto path = WorkingCopyPath(folder_ / "logo.bmp");
    const Bitmap first = PreparePicture(Filled(Red), {}).bitmap;
    WriteWorkingCopy(first, path);
    const std::vector<uint8_t> before = test::ReadBytes(path);
    const Bitmap second = PreparePicture(Filled(White), {}).bitmap;
    for (int failingStep = 0; failingStep < 4; ++failingStep) {
        SCOPED_TRACE(failingStep);
        kestrane::testing::SetWriteFaultHook([=](int step) { return step == failingStep; });
        EXPECT_THROW(WriteWorkingCopy(second, path), Error);
        kestrane::testing::SetWriteFaultHook({});
        EXPECT_EQ(test::ReadBytes(path), before);
        EXPECT_EQ(folder_.Names().size(), 1u);
    }
    WriteWorkingCopy(second, path);
    EXPECT_EQ(test::ReadBytes(path), EncodeWorkingCopy(second));
}

TEST_F(WorkingCopyFile, AReadOnlyCopyIsNotReplaced) {
    const auto path = WorkingCopyPath(folder_ / "logo.bmp");
    test::WriteBytes(path, {1, 2, 3});
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EXPECT_THROW(WriteWorkingCopy(PreparePicture(Filled(Red), {}).bitmap, path), Error);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    EXPECT_EQ(test::ReadBytes(path), (std::vector<uint8_t>{1, 2, 3}));
}

class PictureLoading : public ::testing::Test {
  protected:
    test::TempFolder folder_;
};

TEST_F(PictureLoading, ReadsBitmapsWithOurOwnReaderAndNamesTheFileWhenItCannot) {
    const PictureLoader loader([](std::span<const uint8_t>) -> std::optional<Bitmap> {
        ADD_FAILURE() << "a bitmap went to the other decoder";
        return std::nullopt;
    });
    const auto good = folder_ / "good.bmp";
    test::WriteBytes(good, WriteBmp(Filled(Red)));
    EXPECT_EQ(loader.Load(good), Filled(Red));

    const auto bad = folder_ / "broken.bmp";
    test::WriteBytes(bad, test::ReadBytes(test::FixturePath("bad-truncated-pixels.bmp")));
    try {
        loader.Load(bad);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::InvalidGraphic);
        EXPECT_NE(std::string(e.what()).find("broken.bmp"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("runs past the end"), std::string::npos) << e.what();
    }
}

TEST_F(PictureLoading, OtherFilesGoToTheDecoderItWasGiven) {
    const auto other = folder_ / "picture.xyz";
    test::WriteBytes(other, {'X', 'Y', 'Z'});
    EXPECT_EQ(KindOf([&] { PictureLoader().Load(other); }), ErrorKind::InvalidGraphic);
    const PictureLoader loader([](std::span<const uint8_t> bytes) -> std::optional<Bitmap> {
        if (bytes.size() != 3) return std::nullopt;
        return Bitmap(2, 2, PixelFormat::Bpp24);
    });
    EXPECT_EQ(loader.Load(other).Width(), 2);
    // Two loaders keep their own decoders: none is shared through the program.
    EXPECT_EQ(KindOf([&] { PictureLoader().Load(other); }), ErrorKind::InvalidGraphic);
}

TEST_F(PictureLoading, AMissingFileIsAnInputOutputError) {
    EXPECT_EQ(KindOf([&] { PictureLoader().Load(folder_ / "missing.bmp"); }), ErrorKind::Io);
}

// The intro's screen is 320x224 and nothing else; the refusal carries the size found.
TEST_F(PictureLoading, TheScreenIsRefusedAtAnyOtherSize) {
    const PictureLoader loader;
    const auto screen = folder_ / "screen.bmp";
    test::WriteBytes(screen, WriteBmp(Bitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24)));
    EXPECT_EQ(loader.LoadScreen(screen).Width(), PictureWidth);
    for (const auto& [width, height] : {std::pair{319, 224}, {320, 225}, {224, 320}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const auto other = folder_ / "other.bmp";
        test::WriteBytes(other, WriteBmp(Bitmap(width, height, PixelFormat::Bpp24)));
        try {
            loader.LoadScreen(other);
            FAIL();
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::WrongInput);
            EXPECT_EQ(e.reason(), PictureReason::PictureSizeWrong);
            EXPECT_EQ(e.facts().file, other.string());
            EXPECT_EQ(e.facts().number1, width);
            EXPECT_EQ(e.facts().number2, height);
        }
    }
}

// Greyscale gives each pixel the rounded mean of its channels, in 24 bits a pixel,
// whatever the picture's own format.
TEST(Greyscale, EachPixelIsTheRoundedMeanOfItsChannels) {
    Bitmap picture(3, 1, PixelFormat::Bpp32);
    picture.SetPixel(0, 0, {255, 0, 0});
    picture.SetPixel(1, 0, {1, 1, 2});
    picture.SetPixel(2, 0, {10, 200, 30});
    const Bitmap grey = Greyscale(picture);
    EXPECT_EQ(grey.Format(), PixelFormat::Bpp24);
    EXPECT_EQ(grey.GetPixel(0, 0), (Rgb{85, 85, 85}));
    EXPECT_EQ(grey.GetPixel(1, 0), (Rgb{1, 1, 1}));
    EXPECT_EQ(grey.GetPixel(2, 0), (Rgb{80, 80, 80}));
}

}  // namespace
}  // namespace kestrane
