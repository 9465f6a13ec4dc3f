#include <gtest/gtest.h>

#include <functional>

#include "RomFixtures.h"
#include "palette/ColorWord.h"
#include "rom/intro/LineExtension.h"
#include "picture/PixelMap.h"
#include "rom/intro/IntroLayout.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
#include "rom/RomWatch.h"
#include "util/ByteAccess.h"

namespace kestrane {
namespace {

using fixtures::MakeTestPayload;
using fixtures::MakeTestRom;
using fixtures::TestRomSize;

// A ROM image with the intro pointed at; its whole picture area is there.
Bytes WithIntro() {
    Bytes image = MakeTestRom();
    InsertIntroBlock(image, TestRomSize, MakeTestPayload(static_cast<size_t>(IntroBlockSpan)));
    ApplyIntroPointer(image, TestRomSize);
    return image;
}

TEST(RomWatch, TellsTheSameFileFromAnotherAndSeesIntroChanges) {
    struct Case {
        const char* what;
        bool intro;  // the window knows the intro block at TestRomSize
        std::function<void(Bytes&)> change;
        RomChange expected;
    };
    const std::vector<Case> cases = {
        {"untouched", true, [](Bytes&) {}, RomChange::None},
        {"a byte of the game changed", true, [](Bytes& i) { i[0x4000] ^= 1; }, RomChange::None},
        // The picture and its extension are part of what an editor shows: an edit written
        // over another picture would mix two intros.
        {"the picture changed", true, [](Bytes& i) { i[TestRomSize + PictureOffset + 5] ^= 1; },
         RomChange::Replaced},
        {"the picture's last byte changed", true,
         [](Bytes& i) { i[TestRomSize + PictureOffset + PixelMapSize - 1] ^= 1; }, RomChange::Replaced},
        {"the extension changed", true,
         [](Bytes& i) { i[TestRomSize + PictureOffset + PixelMapSize + LineExtensionLinesOffset] ^= 1; },
         RomChange::Replaced},
        {"the game's reset vector kept in the intro", true,
         [](Bytes& i) { i[TestRomSize + VectorCopyOffset + 3] ^= 1; }, RomChange::Replaced},
        {"the file grew behind the intro", true, [](Bytes& i) { i.resize(i.size() + 4096, 0xFF); },
         RomChange::Replaced},
        {"speed and the picture", true,
         [](Bytes& i) {
             ApplyIntroSpeed(i, TestRomSize, 96);
             i[TestRomSize + PictureOffset] ^= 1;
         },
         RomChange::Replaced},
        {"cut inside the picture", true, [](Bytes& i) { i.resize(TestRomSize + PictureOffset + 1000); },
         RomChange::Replaced},
        {"cut by its last byte", true, [](Bytes& i) { i.pop_back(); }, RomChange::Replaced},
        // The palette area's second half shows nowhere: a change there lets a command go on.
        {"palette line 1 in the palette area", true,
         [](Bytes& i) { i[TestRomSize + PaletteOffset + PaletteSize + 3] ^= 1; }, RomChange::None},
        {"speed", true, [](Bytes& i) { ApplyIntroSpeed(i, TestRomSize, 96); }, RomChange::IntroValues},
        {"auto-rewind", true, [](Bytes& i) { ApplyAutoRewind(i, TestRomSize, true); },
         RomChange::IntroValues},
        {"one palette word", true, [](Bytes& i) { WriteBE16(i, TestRomSize + PaletteOffset + 30, 0x0246); },
         RomChange::IntroValues},
        {"reset vector", true, [](Bytes& i) { WriteBE32(i, ResetVectorPosition, 0x200); },
         RomChange::Replaced},
        {"header title", true, [](Bytes& i) { i[0x150] ^= 0x20; }, RomChange::Replaced},
        {"intro program", true, [](Bytes& i) { i[TestRomSize + 2] ^= 1; }, RomChange::Replaced},
        {"cut inside the palette", true, [](Bytes& i) { i.resize(TestRomSize + PaletteOffset + 10); },
         RomChange::Replaced},
        {"cut before the intro", true, [](Bytes& i) { i.resize(TestRomSize); }, RomChange::Replaced},
        {"another file entirely", true, [](Bytes& i) { i = fixtures::MakePattern(i.size(), 9); },
         RomChange::Replaced},
        {"emptied", true, [](Bytes& i) { i.clear(); }, RomChange::Replaced},
        // Before an intro is inserted, the size says where it will go.
        {"no intro, untouched", false, [](Bytes&) {}, RomChange::None},
        {"no intro, grown", false, [](Bytes& i) { i.push_back(0); }, RomChange::Replaced},
        {"no intro, shortened", false, [](Bytes& i) { i.resize(i.size() - 2); }, RomChange::Replaced},
        {"no intro, a byte past the head", false, [](Bytes& i) { i[0x300] ^= 1; }, RomChange::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes before = c.intro ? WithIntro() : MakeTestRom();
        const RomMemory memory =
            RememberRom(before, c.intro ? std::optional<int64_t>(TestRomSize) : std::nullopt);
        EXPECT_EQ(memory.IntroAt.has_value(), c.intro);
        Bytes after = before;
        c.change(after);
        EXPECT_EQ(CompareWithMemory(memory, after), c.expected);
    }
}

TEST(RomWatch, AShortFileIsRememberedWhole) {
    const Bytes tiny = {1, 2, 3};
    const RomMemory memory = RememberRom(tiny, std::nullopt);
    EXPECT_EQ(memory.Head, tiny);
    EXPECT_EQ(CompareWithMemory(memory, tiny), RomChange::None);
    EXPECT_EQ(CompareWithMemory(memory, Bytes{1, 2, 4}), RomChange::Replaced);
    // An intro block the image cannot hold is not remembered as one.
    EXPECT_FALSE(RememberRom(tiny, 0).IntroAt);
}

TEST(RomWatch, ReadsTheShownValuesOfTheIntro) {
    Bytes image = WithIntro();
    ApplyIntroChanges(image, TestRomSize, {.playback = {.speed = 32, .autoRewind = true}});
    const std::optional<IntroValues> values = ReadIntroValues(image, TestRomSize);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->Speed, 0x20);
    EXPECT_EQ(values->Rewind, RewindOn);
    EXPECT_EQ(values->Palette, ReadPaletteLine(image, TestRomSize));
    EXPECT_FALSE(ReadIntroValues(image, static_cast<int64_t>(image.size()) - PaletteOffset));
}

TEST(RomWatch, OutsideChangesFollowUnlessTheUserChangedTheValue) {
    IntroValues before;
    for (size_t i = 0; i < before.Palette.size(); ++i)
        before.Palette[i] = static_cast<uint16_t>((2 * i) << 8 | (2 * i + 1));
    before.Speed = 0x10;
    before.Rewind = RewindOff;
    IntroValues after = before;
    after.Palette[2] = 0x040A;  // entry 2
    after.Palette[3] = 0x060C;  // entry 3
    after.Speed = 0x60;
    after.Rewind = RewindOn;

    ShownIntro shown;
    shown.CellTexts = CellTextsOf(before.Palette);
    shown.Speed = 16;
    shown.AutoRewind = false;
    // Nothing changed in the window: it takes every new value.
    ShownIntro expected;
    expected.CellTexts = CellTextsOf(after.Palette);
    expected.Speed = 96;
    expected.AutoRewind = true;
    EXPECT_EQ(FollowOutsideChange(shown, before, after), expected);

    // The user's unsaved cell 3 and speed stay, even where the file changed them too.
    ShownIntro edited = shown;
    edited.CellTexts[3] = "E0E";
    edited.CellTexts[9] = "222";
    edited.Speed = 240;
    ShownIntro kept = expected;
    kept.CellTexts[3] = "E0E";
    kept.CellTexts[9] = "222";
    kept.Speed = 240;
    EXPECT_EQ(FollowOutsideChange(edited, before, after), kept);

    // The speed box shows the byte's multiple of 16, as Edit installed intro reads it.
    IntroValues odd = before;
    odd.Speed = 0x1F;
    EXPECT_EQ(FollowOutsideChange(shown, odd, after).Speed, 96);
}

}  // namespace
}  // namespace kestrane
