// The four-line extension behind a picture's tiles: its bytes, and what putting a picture
// into an intro does to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "RomFixtures.h"
#include "TestErrors.h"
#include "rom/intro/IntroReasons.h"
#include "rom/intro/LineExtension.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
#include "util/Error.h"

namespace kestrane {
namespace {

using namespace fixtures;

// Lines whose words and tiles all differ, so that a misplaced one shows.
PaletteLines TracedLines() {
    PaletteLines lines;
    for (size_t line = 0; line < lines.extra.size(); ++line)
        for (size_t i = 0; i < 16; ++i)
            lines.extra[line][i] = static_cast<uint16_t>(0x0100 * (line + 1) + 2 * i);
    for (int tile = 0; tile < PictureTileCount; ++tile)
        lines.tileLine[tile] = static_cast<uint8_t>((tile * 7 / 3) % 4);
    return lines;
}

TEST(LineExtension, BytesFollowTheLayout) {
    PaletteLines lines{};
    lines.extra[0][0] = 0x0E02;
    lines.extra[0][15] = 0x0ACE;
    lines.extra[2][15] = 0x0246;
    lines.tileLine[0] = 3;     // byte 102, bits 7-6
    lines.tileLine[1] = 1;     // bits 5-4
    lines.tileLine[3] = 2;     // bits 1-0
    lines.tileLine[1119] = 3;  // byte 381, bits 1-0
    const auto bytes = EncodeLineExtension(lines);
    EXPECT_EQ(bytes.size(), 512u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "KPL4");
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[5], 0);
    EXPECT_EQ(bytes[6], 0x0E);  // line 1, word 0, high byte first
    EXPECT_EQ(bytes[7], 0x02);
    EXPECT_EQ(bytes[36], 0x0A);  // line 1, word 15
    EXPECT_EQ(bytes[37], 0xCE);
    EXPECT_EQ(bytes[100], 0x02);  // line 3, word 15
    EXPECT_EQ(bytes[101], 0x46);
    EXPECT_EQ(bytes[102], 0xD2);  // 11 01 00 10
    EXPECT_EQ(bytes[381], 0x03);
    const auto zero = [](uint8_t b) { return b == 0; };
    EXPECT_TRUE(std::all_of(bytes.begin() + 8, bytes.begin() + 36, zero));
    EXPECT_TRUE(std::all_of(bytes.begin() + 103, bytes.begin() + 381, zero));
    EXPECT_TRUE(std::all_of(bytes.begin() + 382, bytes.end(), zero));
}

TEST(LineExtension, DecodesWhatItEncodesAndCountsTheLinesInUse) {
    const PaletteLines lines = TracedLines();
    const auto bytes = EncodeLineExtension(lines);
    const auto decoded = DecodeLineExtension(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, lines);
    EXPECT_EQ(LinesInUse(lines), 4);
    PaletteLines two{};
    two.tileLine[500] = 1;
    EXPECT_EQ(LinesInUse(two), 2);
    EXPECT_EQ(LinesInUse(PaletteLines{}), 1);
}

TEST(LineExtension, WithoutMarkOrVersionOrRoomThereAreNoLines) {
    const auto good = EncodeLineExtension(TracedLines());
    auto noMark = good;
    noMark[3] = '5';
    auto otherVersion = good;
    otherVersion[4] = 2;
    EXPECT_FALSE(DecodeLineExtension(noMark).has_value());
    EXPECT_FALSE(DecodeLineExtension(otherVersion).has_value());
    EXPECT_FALSE(DecodeLineExtension(std::span<const uint8_t>(good).first(511)).has_value());
    EXPECT_FALSE(DecodeLineExtension({}).has_value());

    // A pixel map carries lines only behind its full 35840 bytes of tiles.
    const Bytes tiles = MakePattern(35840, 3);
    const std::vector<uint8_t> map = PixelMapWithLines(tiles, TracedLines());
    ASSERT_EQ(map.size(), 36352u);
    EXPECT_TRUE(std::equal(tiles.begin(), tiles.end(), map.begin()));
    EXPECT_EQ(LinesOfPixelMap(map), TracedLines());
    EXPECT_FALSE(LinesOfPixelMap(tiles).has_value());
    EXPECT_FALSE(LinesOfPixelMap(std::span<const uint8_t>(map).first(36351)).has_value());
}

TEST(LineExtension, RefusesLinesTheConsoleDoesNotHaveAndTilesOfAnotherSize) {
    PaletteLines lines{};
    lines.tileLine[77] = 4;
    EXPECT_EQ(KindOf([&] { EncodeLineExtension(lines); }), ErrorKind::Assertion);
    EXPECT_EQ(KindOf([&] { PixelMapWithLines(MakePattern(35839, 1), PaletteLines{}); }),
              ErrorKind::Assertion);
}

// ---- Putting pictures into an intro.

class LinedIntro : public ::testing::Test {
  protected:
    void SetUp() override {
        image = MakeTestRom();
        InsertIntroBlock(image, TestRomSize, MakeTestPayload());
    }
    Bytes image;
    static constexpr size_t Mark = TestRomSize + 992 + 35840;
};

TEST_F(LinedIntro, AFourLineMapGoesInWholeAndAOneLineMapClearsItsMark) {
    const std::vector<uint8_t> lined = PixelMapWithLines(MakePattern(35840, 4), TracedLines());
    ApplyPicture(image, TestRomSize, lined);
    EXPECT_TRUE(std::equal(lined.begin(), lined.end(), image.begin() + TestRomSize + 992));
    ASSERT_TRUE(LinesOfPixelMap(std::span<const uint8_t>(image).subspan(TestRomSize + 992)).has_value());

    const Bytes one = MakePattern(35840, 6);
    Bytes expected = image;
    std::copy(one.begin(), one.end(), expected.begin() + TestRomSize + 992);
    std::fill_n(expected.begin() + Mark, 4, 0);
    ApplyPicture(image, TestRomSize, one);
    EXPECT_TRUE(image == expected) << "only the tiles and the four bytes of the mark change";
    EXPECT_FALSE(LinesOfPixelMap(std::span<const uint8_t>(image).subspan(TestRomSize + 992)).has_value());
}

TEST_F(LinedIntro, WithoutTheMarkAOneLineMapWritesItsBytesAlone) {
    // Bytes behind the tiles that merely look like part of a mark are left alone.
    Bytes map = MakePattern(36352, 8);
    std::copy_n("KPL5", 4, map.begin() + 35840);
    ApplyPicture(image, TestRomSize, map);
    for (const size_t length : {size_t{35840}, size_t{100}, size_t{0}}) {
        SCOPED_TRACE(length);
        const Bytes one = MakePattern(length, 2);
        Bytes expected = image;
        std::copy(one.begin(), one.end(), expected.begin() + TestRomSize + 992);
        ApplyPicture(image, TestRomSize, one);
        EXPECT_TRUE(image == expected);
    }
}

TEST_F(LinedIntro, AMarkedMapMustHoldTheWholeExtension) {
    // Over a four-line picture, a map with the mark and part of an extension would show its
    // tiles with the rest of the old picture's lines and tiles' lines.
    ApplyPicture(image, TestRomSize, PixelMapWithLines(MakePattern(35840, 4), TracedLines()));
    const Bytes before = image;
    const Bytes whole = PixelMapWithLines(MakePattern(35840, 9), PaletteLines{});
    for (const size_t length : {size_t{35844}, size_t{36000}, size_t{36351}}) {
        SCOPED_TRACE(length);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        try {
            ApplyPicture(image, TestRomSize, cut);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::WrongInput);
            EXPECT_EQ(e.reason(), IntroReason::PixelMapLinesCut);
            EXPECT_NE(std::string(e.what()).find(std::to_string(length) + " bytes"), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("36352"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(image == before);
    }
    // The same bytes past the mark without it are a map of one line, put in as it is.
    Bytes unmarked(whole.begin(), whole.begin() + 36000);
    unmarked[35840] = 'k';
    ApplyPicture(image, TestRomSize, unmarked);
    EXPECT_TRUE(std::equal(unmarked.begin(), unmarked.end(), image.begin() + TestRomSize + 992));
    EXPECT_FALSE(LinesOfPixelMap(std::span<const uint8_t>(image).subspan(TestRomSize + 992)).has_value());
}

TEST_F(LinedIntro, AMapEndingInsideTheMarkDoesNotCompleteTheOldOne) {
    for (const size_t held : {size_t{1}, size_t{2}, size_t{3}}) {
        SCOPED_TRACE(held);
        ApplyPicture(image, TestRomSize, PixelMapWithLines(MakePattern(35840, 4), TracedLines()));
        Bytes map = MakePattern(35840 + held, 5);
        std::copy_n(LineExtensionMark.begin(), held, map.begin() + 35840);
        ApplyPicture(image, TestRomSize, map);
        EXPECT_TRUE(std::equal(map.begin(), map.begin() + 35840, image.begin() + TestRomSize + 992));
        EXPECT_TRUE(
            std::all_of(image.begin() + Mark, image.begin() + Mark + 4, [](uint8_t b) { return b == 0; }));
    }
}

TEST_F(LinedIntro, EvenAnEmptyMapClearsTheMark) {
    // The mark is cleared wherever the map ends: even an empty map starts a new picture.
    ApplyPicture(image, TestRomSize, PixelMapWithLines(MakePattern(35840, 4), TracedLines()));
    ApplyPicture(image, TestRomSize, {});
    EXPECT_TRUE(
        std::all_of(image.begin() + Mark, image.begin() + Mark + 4, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(image[Mark + 4], 1) << "the version byte stays";
}

}  // namespace
}  // namespace kestrane
