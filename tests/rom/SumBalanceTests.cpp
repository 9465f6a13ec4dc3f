// The balance word keeps a ROM image's word sum from 0x200 to its end as the game's own
// through the install and every edit of an intro that reserves it, and leaves older intros'
// bytes as they are.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RomFixtures.h"
#include "ops/IntroOperations.h"
#include "picture/PixelMap.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/IntroLayout.h"
#include "rom/SumBalance.h"
#include "util/ByteAccess.h"

namespace kestrane {
namespace {

using fixtures::MakePattern;
using fixtures::MakeTestPayload;
using fixtures::MakeTestRom;

// The sum the emulator takes: big-endian words from 0x200 to the file's end, a last odd
// byte as a high byte.
uint16_t SumFrom200(const Bytes& image) {
    uint16_t sum = 0;
    for (size_t i = 0x200; i < image.size(); i += 2) {
        const uint16_t low = i + 1 < image.size() ? image[i + 1] : 0;
        sum = static_cast<uint16_t>(sum + (image[i] << 8) + low);
    }
    return sum;
}

// A payload of the length of Kestrane's own blocks, so that the versions among them (1.3, 1.4)
// are whole intros, not cut-short ones.
// A payload of the version, as long as that version's block (IntroBlockSpan for one that
// is not Kestrane's own).
Bytes PayloadOfVersion(int major, int minor) {
    const int64_t length = OwnIntroBlockLength({major, minor}).value_or(IntroBlockSpan);
    Bytes payload = MakeTestPayload(static_cast<size_t>(length));
    payload[IntroVersionOffset] = static_cast<uint8_t>(major);
    payload[IntroVersionOffset + 1] = static_cast<uint8_t>(minor);
    return payload;
}

PaletteLine Words(uint16_t first) {
    PaletteLine words{};
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>((first + 2 * i) & 0x0EEE);
    return words;
}

// An edit of the intro that the install put in at at: the image it is made on (which the
// step may first pad), and the image it gives.
using Step = std::function<Bytes(Bytes& image, int64_t at)>;

struct BalanceCase {
    std::string name;
    size_t romSize;
    IntroChanges installChanges{};
    Step then{};
};

std::vector<BalanceCase> BalanceCases() {
    const Step picture = [](Bytes& image, int64_t) {
        return EditIntro(image, {.changes = {.picture = {.pixelMap = MakePattern(PixelMapSize, 11)}}}).image;
    };
    const Step paletteFile = [](Bytes& image, int64_t) {
        return EditIntro(image, {.changes = {.palette = {.file = MakePattern(PaletteAreaSize, 5)}}}).image;
    };
    const Step palette = [](Bytes& image, int64_t) {
        return EditIntro(image, {.changes = {.palette = {.line0 = Words(0x0246)}}}).image;
    };
    const Step speed = [](Bytes& image, int64_t) {
        return EditIntro(image, {.changes = {.playback = {.speed = 144}}}).image;
    };
    const Step rewind = [](Bytes& image, int64_t) {
        return EditIntro(image, {.changes = {.playback = {.autoRewind = true}}}).image;
    };
    const Step imported = [](Bytes& image, int64_t at) {
        return ImportPaletteFile(image, at, MakePattern(40, 9)).image;
    };
    // A ROM image padded to a cartridge size after its intro, then given a new picture.
    const Step padded = [](Bytes& image, int64_t) {
        image.resize(0x100000, 0xFF);
        return EditIntro(image, {.changes = {.picture = {.pixelMap = MakePattern(PixelMapSize, 3)}}}).image;
    };
    std::vector<BalanceCase> cases;
    for (const size_t size : {size_t{0x80000}, size_t{0x7FFFF}}) {
        const std::string length = size % 2 == 0 ? "EvenGame" : "OddGameWithFiller";
        cases.push_back({length + "Install", size});
        cases.push_back({length + "InstallWithChanges", size,
                         {.picture = {.pixelMap = MakePattern(PixelMapSize, 7)},
                          .palette = {.line0 = Words(0x0020)},
                          .playback = {.speed = 32, .autoRewind = true}}});
        cases.push_back({length + "ThenPicture", size, {}, picture});
        cases.push_back({length + "ThenPaletteFile", size, {}, paletteFile});
        cases.push_back({length + "ThenPalette", size, {}, palette});
        cases.push_back({length + "ThenSpeed", size, {}, speed});
        cases.push_back({length + "ThenAutoRewind", size, {}, rewind});
        cases.push_back({length + "ThenImportedPalette", size, {}, imported});
        cases.push_back({length + "PaddedThenPicture", size, {}, padded});
    }
    return cases;
}

void PrintTo(const BalanceCase& c, std::ostream* os) {
    *os << c.name;
}

class SumBalance : public ::testing::TestWithParam<BalanceCase> {};

TEST_P(SumBalance, AnIntroThatReservesTheWordKeepsTheGamesSum) {
    const BalanceCase& c = GetParam();
    for (const auto& [major, minor] : {std::pair(1, 4), std::pair(1, 9), std::pair(2, 0)}) {
        SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
        const Bytes rom = MakeTestRom(c.romSize);
        const InstallResult installed =
            InstallIntro(rom, PayloadOfVersion(major, minor), {.changes = c.installChanges});
        const int64_t at = installed.introStart;
        EXPECT_EQ(SumFrom200(installed.image), SumFrom200(rom));
        // The block's words, with the filler byte before it as the low byte of the game's
        // last word, add up to 0.
        uint16_t block = rom.size() % 2 != 0 ? 0x00FF : 0;
        for (auto i = static_cast<size_t>(at); i < installed.image.size(); i += 2) {
            block = static_cast<uint16_t>(block + ReadBE16(installed.image, static_cast<int64_t>(i)));
        }
        EXPECT_EQ(block, 0);
        if (c.then) {
            Bytes before = installed.image;
            const Bytes edited = c.then(before, at);
            EXPECT_NE(edited, before);
            EXPECT_EQ(SumFrom200(edited), SumFrom200(before));
        }
    }
}

TEST_P(SumBalance, AnOlderIntroKeepsItsBytesWhereTheWordWouldBe) {
    const BalanceCase& c = GetParam();
    const Bytes payload = PayloadOfVersion(1, 3);
    const InstallResult installed = InstallIntro(MakeTestRom(c.romSize), payload, {.changes = c.installChanges});
    const int64_t at = installed.introStart;
    Bytes image = installed.image;
    if (c.then) image = c.then(image, at);
    EXPECT_EQ(ReadBE16(image, at + BalanceOffset), ReadBE16(payload, BalanceOffset));
}

INSTANTIATE_TEST_SUITE_P(InstallAndEdits, SumBalance, ::testing::ValuesIn(BalanceCases()),
                         [](const auto& info) { return info.param.name; });

TEST(SumBalanceWord, ABlockWithoutTheMarkOrEndingBeforeTheWordIsLeftAlone) {
    const Bytes rom = MakeTestRom(0x80000);
    // No mark: whatever is at 0x80000 is no intro of ours.
    Bytes unmarked = InstallIntro(rom, PayloadOfVersion(1, 4), {}).image;
    std::fill(unmarked.begin() + 0x80000 + IntroMarkOffset, unmarked.begin() + 0x80000 + IntroMarkOffset + 4, 0);
    EXPECT_EQ(ImportPaletteFile(unmarked, 0x80000, MakePattern(64, 1)).image.at(0x80000 + BalanceOffset),
              unmarked.at(0x80000 + BalanceOffset));
    // A payload that ends with the version bytes has no room for the word.
    Bytes shortPayload = PayloadOfVersion(1, 4);
    shortPayload.resize(BalanceOffset);
    const Bytes image = InstallIntro(rom, shortPayload, {}).image;
    EXPECT_EQ(image.size(), 0x80000u + BalanceOffset);
}

}  // namespace
}  // namespace kestrane
