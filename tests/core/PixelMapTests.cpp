#include <gtest/gtest.h>

#include <numeric>

#include "PictureTestSupport.h"
#include "picture/BmpFile.h"
#include "picture/PixelMap.h"
#include "util/Error.h"
#include "util/FileIo.h"

namespace kestrane {
namespace {

// Pixel data whose every byte is different enough to be traced: byte i holds i * 7 + 1.
std::vector<uint8_t> TracedPixelData() {
    std::vector<uint8_t> data(PixelDataSize);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    return data;
}

TEST(PixelMapTest, FileOffsetsLandWhereTheTilesPutThem) {
    std::vector<uint8_t> data(PixelDataSize, 0);
    struct Case {
        int fileOffset;
        int mapOffset;
    };
    const Case cases[] = {{118, 0},     {277, 1251},    {278, 4},
                          {1398, 1280}, {35957, 35839}, {118 + 2880 + 6, 2602}};
    for (size_t i = 0; i < std::size(cases); ++i)
        data[cases[i].fileOffset - 118] = static_cast<uint8_t>(i + 1);
    const std::vector<uint8_t> map = PixelDataToPixelMap(data, true);
    ASSERT_EQ(map.size(), static_cast<size_t>(PixelMapSize));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(map[cases[i].mapOffset], i + 1) << "file offset " << cases[i].fileOffset;
    }
    EXPECT_EQ(std::count(map.begin(), map.end(), 0), PixelMapSize - static_cast<int64_t>(std::size(cases)));
}

TEST(PixelMapTest, EveryByteMovesWholeToTheOffsetOfItsTile) {
    const std::vector<uint8_t> data = TracedPixelData();
    const std::vector<uint8_t> map = PixelDataToPixelMap(data, true);
    for (int s = 0; s < 224; ++s) {
        for (int c = 0; c < 160; ++c) {
            const int out = 1280 * (s / 8) + 32 * (c / 4) + 4 * (s % 8) + (c % 4);
            ASSERT_EQ(map[out], data[160 * s + c]) << "row " << s << " byte " << c;
        }
    }
}

TEST(PixelMapTest, TheUncheckedBoxComplementsAndTheCheckedOneKeeps) {
    const std::vector<uint8_t> zeros(PixelDataSize, 0);
    const std::vector<uint8_t> unchecked = PixelDataToPixelMap(zeros, false);
    EXPECT_EQ(std::count(unchecked.begin(), unchecked.end(), 0xFF), PixelMapSize);
    const std::vector<uint8_t> checked = PixelDataToPixelMap(zeros, true);
    EXPECT_EQ(std::count(checked.begin(), checked.end(), 0x00), PixelMapSize);

    std::vector<uint8_t> data(PixelDataSize, 0x1E);
    EXPECT_EQ(PixelDataToPixelMap(data, false)[100], 0xE1);
    EXPECT_EQ(PixelDataToPixelMap(data, true)[100], 0x1E);
}

TEST(PixelMapTest, ShortPixelDataIsRefused) {
    const std::vector<uint8_t> data(PixelDataSize - 1, 0);
    EXPECT_THROW(PixelDataToPixelMap(data, false), Error);
}

TEST(PixelMapTest, APictureGivesWhatItsWorkingCopyGives) {
    const Bitmap picture = PreparePicture(test::NoisyPicture(), {}).bitmap;
    const std::vector<uint8_t> copy = EncodeWorkingCopy(picture);
    for (bool invert : {false, true}) {
        EXPECT_EQ(PictureToPixelMap(picture, invert),
                  PixelDataToPixelMap(std::span(copy).subspan(WorkingCopyPixelOffset), invert));
    }
    EXPECT_THROW(PictureToPixelMap(Bitmap(320, 224, PixelFormat::Bpp8), false), Error);
    EXPECT_THROW(PictureToPixelMap(Bitmap(320, 223, PixelFormat::Bpp4), false), Error);
}

class ConvertWorkingCopyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        copy_ = folder_ / "logo.bmp_copy";
        output_ = folder_ / "logo.bin";
        const std::vector<uint8_t> header = WriteBmp(Bitmap(320, 224, PixelFormat::Bpp4, Standard16Colors()));
        std::vector<uint8_t> file(header.begin(), header.begin() + 118);
        const std::vector<uint8_t> data = TracedPixelData();
        file.insert(file.end(), data.begin(), data.end());
        file.insert(file.end(), {1, 2, 3});  // anything past the pixels is never read
        test::WriteBytes(copy_, file);
    }
    void TearDown() override { kestrane::testing::SetWriteFaultHook({}); }

    test::TempFolder folder_;
    std::filesystem::path copy_;
    std::filesystem::path output_;
};

TEST_F(ConvertWorkingCopyTest, WritesExactlyTheMapOverALongerFileAndDeletesTheCopy) {
    test::WriteBytes(output_, std::vector<uint8_t>(50000, 7));
    ConvertWorkingCopy(copy_, output_, false);
    EXPECT_EQ(test::ReadBytes(output_), PixelDataToPixelMap(TracedPixelData(), false));
    EXPECT_FALSE(std::filesystem::exists(copy_));
}

TEST_F(ConvertWorkingCopyTest, AShortCopyLeavesTheOutputAsItWasAndIsKept) {
    std::vector<uint8_t> shortCopy = test::ReadBytes(copy_);
    shortCopy.resize(118 + 1280 * 5 + 100);
    test::WriteBytes(copy_, shortCopy);
    test::WriteBytes(output_, {9, 9, 9});
    EXPECT_THROW(ConvertWorkingCopy(copy_, output_, false), Error);
    EXPECT_EQ(test::ReadBytes(output_), (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_TRUE(std::filesystem::exists(copy_));
    shortCopy.resize(35957);
    test::WriteBytes(copy_, shortCopy);
    std::filesystem::remove(output_);
    EXPECT_THROW(ConvertWorkingCopy(copy_, output_, false), Error);
    EXPECT_FALSE(std::filesystem::exists(output_));
}

TEST_F(ConvertWorkingCopyTest, OnlyA4Bit320By224BitmapIsCutIntoTiles) {
    // What a reload of a picture of another size, or a failed first opening, leaves behind.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<uint8_t> topDown = test::ReadBytes(copy_);
    topDown[22] = 0x20, topDown[23] = topDown[24] = topDown[25] = 0xFF;  // -224
    std::vector<uint8_t> compressed = test::ReadBytes(copy_);
    compressed[30] = 2;
    std::vector<uint8_t> eightColours = WriteBmp(Bitmap(320, 224, PixelFormat::Bpp4, std::vector<Rgb>(8)));
    eightColours.resize(eightColours.size() + 32);  // long enough: only its layout is wrong
    std::vector<uint8_t> unsigned_ = test::ReadBytes(copy_);
    unsigned_[0] = 'X';
    const Case cases[] = {
        {"24-bit", WriteBmp(Bitmap(320, 224, PixelFormat::Bpp24))},
        {"640x480", WriteBmp(Bitmap(640, 480, PixelFormat::Bpp4, Standard16Colors()))},
        {"8 colours", eightColours},
        {"top-down", topDown},
        {"compressed", compressed},
        {"no signature", unsigned_},
    };
    test::WriteBytes(output_, {9});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteBytes(copy_, c.file);
        try {
            ConvertWorkingCopy(copy_, output_, false);
            ADD_FAILURE() << "converted";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::WrongInput);
            EXPECT_NE(
                std::string(e.what()).find("logo.bmp_copy is not an uncompressed 4-bit bitmap of 320x224"),
                std::string::npos)
                << e.what();
        }
        EXPECT_EQ(test::ReadBytes(output_), std::vector<uint8_t>{9});
        EXPECT_TRUE(std::filesystem::exists(copy_));
    }
}

TEST_F(ConvertWorkingCopyTest, AFailedWriteLeavesTheOutputAndTheCopy) {
    test::WriteBytes(output_, {9, 9, 9});
    kestrane::testing::SetWriteFaultHook([](int step) { return step == 1; });
    EXPECT_THROW(ConvertWorkingCopy(copy_, output_, true), Error);
    kestrane::testing::SetWriteFaultHook({});
    EXPECT_EQ(test::ReadBytes(output_), (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_TRUE(std::filesystem::exists(copy_));
    EXPECT_EQ(folder_.Names().size(), 2u);  // no temporary file left behind
}

TEST_F(ConvertWorkingCopyTest, AMissingCopyOrAReadOnlyOutputIsAnError) {
    try {
        ConvertWorkingCopy(folder_ / "none_copy", output_, false);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Io);
    }
    test::WriteBytes(output_, {9});
    std::filesystem::permissions(output_, std::filesystem::perms::owner_read);
    EXPECT_THROW(ConvertWorkingCopy(copy_, output_, false), Error);
    std::filesystem::permissions(output_, std::filesystem::perms::owner_all);
    EXPECT_EQ(test::ReadBytes(output_), (std::vector<uint8_t>{9}));
    EXPECT_TRUE(std::filesystem::exists(copy_));
}

}  // namespace
}  // namespace kestrane
