#include <gtest/gtest.h>

#include <numeric>

#include "PictureTestSupport.h"
#include "picture/BmpFile.h"
#include "picture/PictureReasons.h"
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

TEST(PixelMap, FileOffsetsLandWhereTheTilesPutThem) {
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

TEST(PixelMap, EveryByteMovesWholeToTheOffsetOfItsTile) {
    const std::vector<uint8_t> data = TracedPixelData();
    const std::vector<uint8_t> map = PixelDataToPixelMap(data, true);
    for (int s = 0; s < 224; ++s) {
        for (int c = 0; c < 160; ++c) {
            const int out = 1280 * (s / 8) + 32 * (c / 4) + 4 * (s % 8) + (c % 4);
            ASSERT_EQ(map[out], data[160 * s + c]) << "row " << s << " byte " << c;
        }
    }
}

TEST(PixelMap, TheUncheckedBoxComplementsAndTheCheckedOneKeeps) {
    const std::vector<uint8_t> zeros(PixelDataSize, 0);
    const std::vector<uint8_t> unchecked = PixelDataToPixelMap(zeros, false);
    EXPECT_EQ(std::count(unchecked.begin(), unchecked.end(), 0xFF), PixelMapSize);
    const std::vector<uint8_t> checked = PixelDataToPixelMap(zeros, true);
    EXPECT_EQ(std::count(checked.begin(), checked.end(), 0x00), PixelMapSize);

    std::vector<uint8_t> data(PixelDataSize, 0x1E);
    EXPECT_EQ(PixelDataToPixelMap(data, false)[100], 0xE1);
    EXPECT_EQ(PixelDataToPixelMap(data, true)[100], 0x1E);
}

TEST(PixelMap, ShortPixelDataIsRefused) {
    const std::vector<uint8_t> data(PixelDataSize - 1, 0);
    EXPECT_THROW(PixelDataToPixelMap(data, false), Error);
}

TEST(PixelMap, APictureGivesWhatItsWorkingCopyGives) {
    const Bitmap picture = PreparePicture(test::NoisyPicture(), {}).bitmap;
    const std::vector<uint8_t> copy = EncodeWorkingCopy(picture);
    for (bool invert : {false, true}) {
        EXPECT_EQ(PictureToPixelMap(picture, invert),
                  PixelDataToPixelMap(std::span(copy).subspan(WorkingCopyPixelOffset), invert));
    }
    EXPECT_THROW(PictureToPixelMap(Bitmap(320, 224, PixelFormat::Bpp8), false), Error);
    EXPECT_THROW(PictureToPixelMap(Bitmap(320, 223, PixelFormat::Bpp4), false), Error);
}

// Only a prepared 4-bit 320x224 picture has a pixel map; Convert bmp to bin takes it from
// the picture the window holds, never from the working copy's bytes.
TEST(PixelMap, OnlyA4Bit320By224PictureIsCutIntoTiles) {
    const struct {
        const char* what;
        Bitmap picture;
    } cases[] = {
        {"24-bit", Bitmap(320, 224, PixelFormat::Bpp24)},
        {"8-bit", Bitmap(320, 224, PixelFormat::Bpp8)},
        {"640x480", Bitmap(640, 480, PixelFormat::Bpp4, Standard16Colors())},
        {"320x223", Bitmap(320, 223, PixelFormat::Bpp4, Standard16Colors())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool invert : {false, true}) {
            try {
                PictureToPixelMap(c.picture, invert);
                ADD_FAILURE() << "converted";
            } catch (const Error& e) {
                EXPECT_EQ(e.kind(), ErrorKind::WrongInput);
                EXPECT_EQ(e.reason(), PictureReason::NoPixelMap);
            }
        }
    }
    EXPECT_EQ(PictureToPixelMap(Bitmap(320, 224, PixelFormat::Bpp4, Standard16Colors()), false).size(),
              static_cast<size_t>(PixelMapSize));
}

}  // namespace
}  // namespace kestrane
