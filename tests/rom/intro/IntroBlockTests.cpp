// The in-memory edits of a ROM image: byte layouts and refusals.
#include <gtest/gtest.h>

#include "RomFixtures.h"
#include "TestErrors.h"
#include "palette/ColorWord.h"
#include "rom/intro/IntroLayout.h"
#include "rom/MeasuredRom.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
#include "util/Error.h"
#include "util/HexText.h"

namespace kestrane {
namespace {

using fixtures::KindOf;
using fixtures::MakePattern;
using fixtures::MakeTestPayload;
using fixtures::MakeTestRom;
using fixtures::TestRomSize;

// Bytes that differ between two images, as [first, last] ranges, to say "nothing else changed".
std::vector<std::pair<size_t, size_t>> ChangedRanges(const Bytes& a, const Bytes& b) {
    std::vector<std::pair<size_t, size_t>> ranges;
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const bool differs = i >= a.size() || i >= b.size() || a[i] != b[i];
        if (!differs) continue;
        if (!ranges.empty() && ranges.back().second + 1 == i) {
            ranges.back().second = i;
        } else {
            ranges.push_back({i, i});
        }
    }
    return ranges;
}

// The insert as an install studies and applies it: a short payload refused, then what
// InsertRefusal refuses, else the block put in.
void StudiedInsert(Bytes& image, int64_t introStart, std::span<const uint8_t> payload) {
    const auto payloadSize = static_cast<int64_t>(payload.size());
    if (PayloadTooShort(payloadSize)) throw ShortPayloadError(payloadSize);
    if (std::optional<Error> refusal = InsertRefusal(image, introStart, payloadSize)) throw *refusal;
    InsertIntroBlock(image, introStart, payload);
}

// A 0x80000-byte ROM image with the test payload inserted.
class InsertedRom : public ::testing::Test {
  protected:
    void SetUp() override {
        image = MakeTestRom();
        InsertIntroBlock(image, TestRomSize, MakeTestPayload());
    }
    Bytes image;
};

TEST(InsertIntroBlock, AppendsThePayloadAndCopiesTheResetVector) {
    const Bytes rom = MakeTestRom();
    const Bytes payload = MakeTestPayload();
    Bytes image = rom;
    InsertIntroBlock(image, TestRomSize, payload);

    ASSERT_EQ(image.size(), TestRomSize + payload.size());
    EXPECT_EQ(image[0], 0x00);
    // Positions 4 to 7 unchanged; their bytes copied to 0x80140.
    EXPECT_EQ(Bytes(image.begin() + 4, image.begin() + 8), (Bytes{0x00, 0x00, 0x02, 0x00}));
    EXPECT_EQ(Bytes(image.begin() + 0x80140, image.begin() + 0x80144), (Bytes{0x00, 0x00, 0x02, 0x00}));
    // Everything else is the ROM and the payload as they were.
    Bytes expected = rom;
    expected[0] = 0x00;
    expected.insert(expected.end(), payload.begin(), payload.end());
    for (int i = 0; i < 4; ++i) expected[0x80140 + i] = rom[4 + i];
    EXPECT_EQ(image, expected);
    EXPECT_EQ(ReadPaletteLine(image, TestRomSize)[1], 0x0EEE);
}

TEST(InsertIntroBlock, KeepsAZeroFirstByte) {
    Bytes image = MakeTestRom();
    image[0] = 0x00;
    InsertIntroBlock(image, TestRomSize, MakeTestPayload());
    EXPECT_EQ(image[0], 0x00);
}

TEST(InsertIntroBlock, PutsTheBlockOfAnOddSizedRomAtTheNextEvenPosition) {
    const Bytes rom = MakeTestRom(0x80001);
    Bytes image = rom;
    const int64_t introStart = 0x80002;  // what OpenRom measures for 0x80001 bytes
    InsertIntroBlock(image, introStart, MakeTestPayload());
    ASSERT_EQ(image.size(), 0x80002 + fixtures::TestPayloadSize);
    EXPECT_EQ(image[0x80001], 0xFF);
    const Bytes payload = MakeTestPayload();
    EXPECT_TRUE(std::equal(payload.begin(), payload.begin() + 16, image.begin() + 0x80002));
    EXPECT_EQ(image[0x80002 + VectorCopyOffset + 2], 0x02);
    ApplyIntroPointer(image, introStart);
    EXPECT_EQ(Bytes(image.begin() + 4, image.begin() + 8), (Bytes{0x00, 0x08, 0x00, 0x02}));
}

TEST(InsertIntroBlock, RefusesWithoutChangingTheImage) {
    const struct {
        const char* what;
        size_t romLength;
        int64_t romSize;
        size_t payloadLength;
        ErrorKind kind;
    } cases[] = {
        {"payload one byte short", 0x80000, 0x80000, 927, ErrorKind::WrongInput},
        {"empty payload", 0x80000, 0x80000, 0, ErrorKind::WrongInput},
        {"block past the window", 0x3F6E22, 0x3F6E22, 2048, ErrorKind::TooBig},
        {"long payload past the window", 0x3F0000, 0x3F0000, 0x10002, ErrorKind::TooBig},
        {"odd ROM whose filler pushes it past", 0x3F6E21, 0x3F6E22, 2048, ErrorKind::TooBig},
        {"odd position", 0x80001, 0x80001, 2048, ErrorKind::Assertion},
        {"missing ROM", 0x80000, -1, 2048, ErrorKind::Assertion},
        {"ROM changed since opened", 0x80004, 0x80000, 2048, ErrorKind::WrongInput},
        {"ROM without a reset vector", 6, 6, 2048, ErrorKind::WrongInput},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes before = MakeTestRom(c.romLength);
        Bytes image = before;
        EXPECT_EQ(KindOf([&] { StudiedInsert(image, c.romSize, MakeTestPayload(c.payloadLength)); }),
                  c.kind);
        EXPECT_TRUE(image == before);
    }
}

TEST(InsertIntroBlock, AcceptsTheEdgesOfItsLimits) {
    const struct {
        const char* what;
        size_t romLength;
        size_t payloadLength;
    } cases[] = {
        {"shortest payload", 0x80000, 928},
        {"block ends exactly at the window", 0x400000 - 37344, 2048},
        {"long payload ends exactly at the window", 0x3F0000, 0x10000},
        {"ROM of eight bytes", 8, 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = MakeTestRom(c.romLength);
        EXPECT_NO_THROW(
            StudiedInsert(image, static_cast<int64_t>(c.romLength), MakeTestPayload(c.payloadLength)));
        EXPECT_EQ(image.size(), c.romLength + c.payloadLength);
    }
}

TEST(ApplyIntroPointer, WritesTheBlockPositionBigEndian) {
    const struct {
        int64_t romSize;
        Bytes vector;
    } cases[] = {
        {0x80000, {0x00, 0x08, 0x00, 0x00}},
        {0x2C0000, {0x00, 0x2C, 0x00, 0x00}},  // 2.75 MiB
        {0x10000, {0x00, 0x01, 0x00, 0x00}},   // 64 KiB
        {0x8000, {0x00, 0x00, 0x80, 0x00}},    // 32 KiB
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.romSize);
        Bytes image = MakeTestRom(static_cast<size_t>(c.romSize));
        InsertIntroBlock(image, c.romSize, MakeTestPayload());
        const Bytes before = image;
        ApplyIntroPointer(image, c.romSize);
        EXPECT_EQ(Bytes(image.begin() + 4, image.begin() + 8), c.vector);
        // Open Rom's byte-swapped copy of the size writes the same four bytes.
        Bytes fromSwapped = before;
        ApplyIntroPointer(fromSwapped, c.romSize, Swap32(static_cast<uint32_t>(c.romSize)));
        EXPECT_EQ(fromSwapped, image);
        for (const auto& [first, last] : ChangedRanges(before, image)) {
            EXPECT_GE(first, 4u);
            EXPECT_LE(last, 7u);
        }
        EXPECT_EQ(image[8], before[8]);
    }
}

TEST(ApplyIntroPointer, RefusesAPositionWithoutAnIntroBlock) {
    Bytes image = MakeTestRom();
    const Bytes before = image;
    EXPECT_EQ(KindOf([&] { ApplyIntroPointer(image, TestRomSize); }), ErrorKind::WrongInput);
    EXPECT_EQ(KindOf([&] { ApplyIntroPointer(image, 0x7FFFF); }), ErrorKind::Assertion);
    EXPECT_TRUE(image == before);
}

// A swapped size that is not the size's own (a stale copy) writes nothing.
TEST(ApplyIntroPointer, RefusesASwappedSizeThatIsNotTheSize) {
    Bytes image = MakeTestRom();
    InsertIntroBlock(image, TestRomSize, MakeTestPayload());
    const Bytes before = image;
    for (const uint64_t swapped : {uint64_t{TestRomSize}, uint64_t{Swap32(TestRomSize + 2)},
                                   uint64_t{Swap32(TestRomSize)} | (uint64_t{1} << 32)}) {
        SCOPED_TRACE(swapped);
        EXPECT_EQ(KindOf([&] { ApplyIntroPointer(image, TestRomSize, swapped); }), ErrorKind::Assertion);
        EXPECT_TRUE(image == before);
    }
}

TEST_F(InsertedRom, PlaybackWritesTwoBytes) {
    const struct {
        int speed;
        bool rewind;
        uint8_t speedByte, rewindByte;
    } cases[] = {
        {16, false, 0x10, 0x01}, {256, true, 0x00, 0xF1}, {0, false, 0x00, 0x01}, {240, true, 0xF0, 0xF1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        const Bytes before = image;
        ApplyIntroChanges(image, TestRomSize, {.playback = {.speed = c.speed, .autoRewind = c.rewind}});
        EXPECT_EQ(image[0x802BA], c.speedByte);
        EXPECT_EQ(image[0x802B3], c.rewindByte);
        for (const auto& [first, last] : ChangedRanges(before, image)) {
            EXPECT_TRUE(first == last && (first == 0x802BA || first == 0x802B3)) << first;
        }
    }
}

TEST_F(InsertedRom, PlaybackRefusesSpeedsOffTheSteps) {
    const Bytes before = image;
    for (int speed : {-16, 8, 17, 255, 272}) {
        SCOPED_TRACE(speed);
        EXPECT_EQ(KindOf([&] { ApplyIntroChanges(image, TestRomSize, {.playback = {.speed = speed, .autoRewind = true}}); }),
                  ErrorKind::WrongInput);
        EXPECT_TRUE(image == before);
    }
}

TEST_F(InsertedRom, OneParameterAtATime) {
    ApplyIntroSpeed(image, TestRomSize, 48);
    EXPECT_EQ(image[0x802BA], 0x30);
    EXPECT_EQ(image[0x802B3], fixtures::TestPayloadRewind);
    ApplyAutoRewind(image, TestRomSize, true);
    EXPECT_EQ(image[0x802B3], 0xF1);
}

TEST_F(InsertedRom, PaletteWordsGoHighByteFirst) {
    std::array<std::string, 16> texts{"EEE", "E00", "00E", "111", "000"};
    for (size_t i = 5; i < 16; ++i) texts[i] = "0E0";
    const Bytes before = image;
    ApplyPaletteWords(image, TestRomSize, WordsOfCellTexts(texts));
    EXPECT_EQ(Bytes(image.begin() + 0x80360, image.begin() + 0x8036A),
              (Bytes{0x0E, 0xEE, 0x0E, 0x00, 0x00, 0x0E, 0x01, 0x11, 0x00, 0x00}));
    for (const auto& [first, last] : ChangedRanges(before, image)) {
        EXPECT_GE(first, 0x80360u);
        EXPECT_LE(last, 0x8037Fu);
    }
    EXPECT_EQ(CellTextsOf(ReadPaletteLine(image, TestRomSize)), texts);
}

TEST_F(InsertedRom, PaletteFilesReplaceAsManyBytesAsTheyHold) {
    for (size_t length : {64u, 32u, 1u, 0u}) {
        SCOPED_TRACE(length);
        const Bytes before = image;
        const Bytes file = MakePattern(length, static_cast<uint8_t>(length));
        ApplyPaletteFile(image, TestRomSize, file);
        Bytes expected = before;
        std::copy(file.begin(), file.end(), expected.begin() + 0x80360);
        EXPECT_TRUE(image == expected);
        const auto area = ReadPaletteArea(image, TestRomSize);
        EXPECT_TRUE(std::equal(area.begin(), area.end(), image.begin() + 0x80360));
    }
}

TEST_F(InsertedRom, PaletteFilesPastSixtyFourBytesAreRefused) {
    const Bytes before = image;
    EXPECT_EQ(KindOf([&] { ApplyPaletteFile(image, TestRomSize, MakePattern(65, 1)); }), ErrorKind::TooBig);
    EXPECT_TRUE(image == before);
}

TEST_F(InsertedRom, PictureGoesToItsAreaAndGrowsTheImage) {
    const Bytes map = MakePattern(35840, 5);
    ApplyPicture(image, TestRomSize, map);
    // The 2048-byte payload ends before the picture does: the image grows.
    ASSERT_EQ(image.size(), 0x88FE0u);
    EXPECT_TRUE(std::equal(map.begin(), map.end(), image.begin() + 0x803E0));
    EXPECT_EQ(image[0x803DF], MakeTestPayload()[991]);

    // A shorter second picture leaves the end of the first.
    const Bytes small = MakePattern(100, 9);
    ApplyPicture(image, TestRomSize, small);
    EXPECT_TRUE(std::equal(small.begin(), small.end(), image.begin() + 0x803E0));
    EXPECT_EQ(image[0x803E0 + 100], map[100]);
}

TEST_F(InsertedRom, PictureSizeLimit) {
    EXPECT_NO_THROW(ApplyPicture(image, TestRomSize, MakePattern(36352, 1)));
    EXPECT_EQ(image.size(), 0x80000u + 37344u);
    const Bytes before = image;
    EXPECT_EQ(KindOf([&] { ApplyPicture(image, TestRomSize, MakePattern(36353, 1)); }), ErrorKind::TooBig);
    EXPECT_TRUE(image == before);
    EXPECT_TRUE(PictureSizeAllowed(-1));
    EXPECT_TRUE(PictureSizeAllowed(0));
    EXPECT_TRUE(PictureSizeAllowed(36352));
    EXPECT_FALSE(PictureSizeAllowed(36353));
}

TEST_F(InsertedRom, PaletteIsReadFromItsPosition) {
    for (size_t i = 0; i < 32; ++i) image[0x80360 + i] = static_cast<uint8_t>(i + 1);
    const PaletteLine line = ReadPaletteLine(image, TestRomSize);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(line[i], (2 * i + 1) << 8 | (2 * i + 2));  // high byte first
}

TEST(IntroEdits, RefuseAnImageWithoutAnIntroBlock) {
    // Everything but the insertion needs the block's first 928 bytes in the image.
    Bytes image = MakeTestRom();
    image.resize(0x80000 + 927);
    const Bytes before = image;
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"parameters", [&] { ApplyIntroChanges(image, TestRomSize, {.playback = {.speed = 16, .autoRewind = true}}); }},
        {"palette words", [&] { ApplyPaletteWords(image, TestRomSize, {}); }},
        {"palette file", [&] { ApplyPaletteFile(image, TestRomSize, MakePattern(64, 1)); }},
        {"picture", [&] { ApplyPicture(image, TestRomSize, MakePattern(10, 1)); }},
        {"read palette", [&] { ReadPaletteLine(image, TestRomSize); }},
        {"read palette area", [&] { ReadPaletteArea(image, TestRomSize); }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        EXPECT_EQ(KindOf(edit), ErrorKind::WrongInput);
        EXPECT_TRUE(image == before);
    }
}

}  // namespace
}  // namespace kestrane
