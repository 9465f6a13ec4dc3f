// Pictures of more colours in the intro block: the part and the lines of version 2, their
// pixel map, what putting such a picture (or another) into an intro does, and the block of
// version 2.0 that holds the part.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "MoreColoursFixtures.h"
#include "RomFixtures.h"
#include "TestErrors.h"
#include "ops/IntroOperations.h"
#include "rom/RomWatch.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "picture/PixelMap.h"
#include "rom/intro/IntroPalette.h"
#include "rom/intro/IntroReasons.h"
#include "rom/intro/LineExtension.h"
#include "rom/intro/MoreColoursPart.h"
#include "rom/intro/Preview.h"
#include "util/ByteAccess.h"
#include "util/Error.h"

namespace kestrane {
namespace {

using namespace fixtures;

struct Techniques {
    const char* name;
    bool shadow;
    bool rows;
};
constexpr Techniques EveryTechnique[] = {
    {"Shadow", true, false}, {"Rows", false, true}, {"Both", true, true}, {"Neither", false, false}};

TEST(MoreColoursPart, EveryFlagCombinationComesBackAsItWent) {
    for (const Techniques& t : EveryTechnique) {
        SCOPED_TRACE(t.name);
        const MoreColoursPicture picture = TracedMoreColours(t.shadow, t.rows);
        const auto part = EncodeMoreColoursPart(picture);
        const auto extension = EncodeMoreColoursExtension(picture);
        EXPECT_EQ(part[MoreColoursFlagsOffset],
                  (t.shadow ? MoreColoursShadowFlag : 0) | (t.rows ? MoreColoursRowsFlag : 0));
        const Bytes tiles = PictureToPixelMap(picture.pixels, true);
        std::string broken;
        const auto decoded = DecodeMoreColours(tiles, extension, part, picture.line0, &broken);
        ASSERT_TRUE(decoded.has_value()) << broken;
        EXPECT_EQ(*decoded, picture);
        EXPECT_EQ(DrawMoreColoursScreen(*decoded), DrawMoreColoursScreen(picture));
    }
}

TEST(MoreColoursPart, BytesFollowTheLayout) {
    const MoreColoursPicture picture = TracedMoreColours(true, true);
    const auto part = EncodeMoreColoursPart(picture);
    EXPECT_EQ(std::string(part.begin(), part.begin() + 4), "KMCP");
    EXPECT_EQ(part[4], 1);
    // Tile 0 (x 0, row 0) is shadowed: priority 0 in bit 7 of byte 6; tiles 1 and 2 are not.
    EXPECT_EQ(part[6] & 0xE0, 0x60);
    // Tile 1119 (x 39, row 27: 66 mod 3 = 0) is shadowed: bit 0 of byte 145.
    EXPECT_EQ(part[145] & 0x01, 0);
    // Row 0: line 2, one write of entry 15, then words of 0.
    EXPECT_EQ(part[146], 2);
    EXPECT_EQ(part[147], 0);
    EXPECT_EQ(ReadBE16(part, 148), 0xF000 | picture.rowChanges[0].writes[0].word);
    EXPECT_EQ(ReadBE16(part, 150), 0);
    // Row 26: line (26 + 1) mod 3 + 1 = 1, 26 mod 8 + 1 = 3 writes, the third of entry 13.
    const int64_t row26 = 146 + 18 * 26;
    EXPECT_EQ(part[row26], picture.rowChanges[26].line);
    EXPECT_EQ(ReadBE16(part, row26 + 2 + 2 * 2), 0xD000 | picture.rowChanges[26].writes[2].word);
    EXPECT_EQ(ReadBE16(part, row26 + 2 + 2 * 3), 0);
    EXPECT_TRUE(std::all_of(part.begin() + 632, part.end(), [](uint8_t b) { return b == 0; }));
    // Without shadowed tiles every priority bit is 1.
    const auto unshadowed = EncodeMoreColoursPart(TracedMoreColours(false, true));
    EXPECT_TRUE(std::all_of(unshadowed.begin() + 6, unshadowed.begin() + 146, [](uint8_t b) { return b == 0xFF; }));
    // The lines: the four-line layout with version 2.
    const auto extension = EncodeMoreColoursExtension(picture);
    EXPECT_EQ(std::string(extension.begin(), extension.begin() + 4), "KPL4");
    EXPECT_EQ(extension[4], 2);
    EXPECT_EQ(DecodeMoreColoursLines(extension)->extra[1], picture.topLines[1]);
    EXPECT_FALSE(DecodeLineExtension(extension).has_value());
}

TEST(MoreColoursPart, APictureThatBreaksTheScreensRulesIsNotEncoded) {
    MoreColoursPicture picture = TracedMoreColours(true, true);
    picture.rowChanges[3].line = static_cast<uint8_t>(picture.tileLine[3 * 40 + 1]);  // a line row 3 uses
    EXPECT_EQ(KindOf([&] { EncodeMoreColoursPart(picture); }), ErrorKind::Assertion);
    EXPECT_EQ(KindOf([&] { EncodeMoreColoursExtension(picture); }), ErrorKind::Assertion);
    EXPECT_EQ(KindOf([&] { MoreColoursPixelMap(picture); }), ErrorKind::Assertion);
}

TEST(MoreColoursPart, BadBytesGiveNoPicture) {
    const MoreColoursPicture picture = TracedMoreColours(true, true);
    const Bytes good = MoreColoursPixelMap(picture);
    ASSERT_EQ(good.size(), 36992u);
    struct Damage {
        const char* name;
        std::function<void(Bytes&)> apply;
    };
    const Damage damages[] = {
        {"cut short", [](Bytes& m) { m.pop_back(); }},
        {"one byte more", [](Bytes& m) { m.push_back(0); }},
        {"no part mark", [](Bytes& m) { m[36352] = 'X'; }},
        {"part version 2", [](Bytes& m) { m[36352 + 4] = 2; }},
        {"unknown flag", [](Bytes& m) { m[36352 + 5] |= 0x04; }},
        {"lines of version 1", [](Bytes& m) { m[35840 + 4] = 1; }},
        {"no lines mark", [](Bytes& m) { m[35840] = 0; }},
        {"a row writes line 4", [](Bytes& m) { m[36352 + 146 + 18 * 5] = 4; }},
        {"a row writes the line it uses", [](Bytes& m) { m[36352 + 146 + 18 * 5] = 5 % 3 + 1; }},
        {"line 0 with writes", [](Bytes& m) { m[36352 + 146 + 18 * 5] = 0; }},
        {"a word of odd nibbles", [](Bytes& m) { m[36352 + 146 + 3] |= 0x01; }},
        {"an entry written twice",
         [](Bytes& m) {
             m[36352 + 146 + 18 * 1 + 4] = m[36352 + 146 + 18 * 1 + 2];
             m[36352 + 146 + 18 * 1 + 5] = m[36352 + 146 + 18 * 1 + 3];
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        Bytes map = good;
        d.apply(map);
        std::string broken;
        EXPECT_FALSE(MoreColoursOfPixelMap(map, picture.line0, &broken).has_value());
        EXPECT_FALSE(broken.empty());
    }
    EXPECT_EQ(MoreColoursOfPixelMap(good, picture.line0), picture);
    EXPECT_FALSE(MoreColoursOfPixelMap({}, picture.line0).has_value());
}

TEST(MoreColoursPixelMap, APictureOfNeitherTechniqueIsTodaysFourLineMap) {
    const Bytes more = MoreColoursPixelMap(TracedMoreColours(true, false));
    EXPECT_EQ(more.size(), 36992u);
    EXPECT_TRUE(CarriesMoreColoursPart(more));
    const MoreColoursPicture neither = TracedMoreColours(false, false);
    const Bytes map = MoreColoursPixelMap(neither);
    ASSERT_EQ(map.size(), 36352u);
    EXPECT_FALSE(CarriesMoreColoursPart(map));
    PaletteLines lines;
    std::copy(neither.topLines.begin(), neither.topLines.end(), lines.extra.begin());
    std::copy(neither.tileLine.begin(), neither.tileLine.end(), lines.tileLine.begin());
    EXPECT_EQ(map, PixelMapWithLines(PictureToPixelMap(neither.pixels, true), lines));
    // Lines no tile uses are zero, and with every tile on line 0 the map is its tiles alone.
    MoreColoursPicture twoLines = neither;
    std::replace(twoLines.tileLine.begin(), twoLines.tileLine.end(), uint8_t{3}, uint8_t{1});
    std::replace(twoLines.tileLine.begin(), twoLines.tileLine.end(), uint8_t{2}, uint8_t{1});
    EXPECT_EQ(LinesOfPixelMap(MoreColoursPixelMap(twoLines))->extra[1], PaletteLine{});
    MoreColoursPicture oneLine = neither;
    std::fill(oneLine.tileLine.begin(), oneLine.tileLine.end(), uint8_t{0});
    EXPECT_EQ(MoreColoursPixelMap(oneLine).size(), 35840u);
}

// An image of the test ROM with the intro of version major.minor installed from a payload of
// that length, and where it starts.
struct Installed {
    Bytes image;
    int64_t at;
};
Installed InstallPayload(const Bytes& payload, const IntroChanges& changes = {}) {
    const InstallResult result = InstallIntro(MakeTestRom(), payload, {.changes = changes});
    return {result.image, result.introStart};
}

Bytes PayloadOfLength(int major, int minor, int64_t length) {
    Bytes payload = MakeTestPayload(static_cast<size_t>(length));
    payload[IntroVersionOffset] = static_cast<uint8_t>(major);
    payload[IntroVersionOffset + 1] = static_cast<uint8_t>(minor);
    return payload;
}

PictureChange PictureOf(const Bytes& map) {
    return {.pixelMap = map};
}

TEST(MoreColoursIntro, GoesIntoA20BlockWhole) {
    const MoreColoursPicture picture = TracedMoreColours(true, true);
    const Bytes map = MoreColoursPixelMap(picture);
    const Installed installed = InstallPayload(MakeMoreColoursPayload(), {.picture = PictureOf(map),
                                                                           .palette = {.line0 = picture.line0}});
    EXPECT_EQ(installed.image.size(), static_cast<size_t>(installed.at + MoreColoursBlockLength));
    EXPECT_TRUE(std::equal(map.begin(), map.end(), installed.image.begin() + installed.at + PictureOffset));
    EXPECT_EQ(ReadMoreColoursPicture(installed.image, installed.at), picture);
    EXPECT_EQ(RenderInstalledIntro(installed.image, installed.at), DrawMoreColoursScreen(picture));
    EXPECT_EQ(PictureLinesInUse(installed.image, installed.at), 4);
}

TEST(MoreColoursIntro, IsRefusedByAnIntroWithoutRoomForThePart) {
    const Bytes map = MoreColoursPixelMap(TracedMoreColours(true, false));
    struct Case {
        const char* name;
        Bytes payload;
    };
    const Case cases[] = {
        {"1.4", PayloadOfLength(1, 4, IntroBlockSpan)},
        {"1.1 of a long payload", PayloadOfLength(1, 1, MoreColoursBlockLength)},
        {"another version, a block short of 2.0's", PayloadOfLength(1, 0, MoreColoursBlockLength - 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Installed installed = InstallPayload(c.payload);
        try {
            EditIntro(installed.image, {.changes = {.picture = PictureOf(map)}});
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.reason(), ErrorReason(IntroReason::NoMoreColoursRoom));
            EXPECT_NE(std::string(e.what()).find("install the intro again with this Kestrane"), std::string::npos)
                << e.what();
        }
        // An install of that payload with the picture is refused as well.
        EXPECT_THROW(InstallPayload(c.payload, {.picture = PictureOf(map)}), Error);
    }
    // An intro of another version whose own block holds the part takes it.
    const Installed other = InstallPayload(PayloadOfLength(1, 0, MoreColoursBlockLength));
    EXPECT_NO_THROW(EditIntro(other.image, {.changes = {.picture = PictureOf(map)}}));
}

TEST(MoreColoursIntro, AMapOfMoreColoursThatIsNotWholeIsRefused) {
    const Installed installed = InstallPayload(MakeMoreColoursPayload());
    const Bytes map = MoreColoursPixelMap(TracedMoreColours(true, true));
    Bytes cut(map.begin(), map.end() - 1);
    Bytes linesOnly(map.begin(), map.begin() + 36352);  // lines of version 2 without the part
    Bytes badPart = map;
    badPart[36352 + 5] = 0x80;
    const std::pair<Bytes, IntroReason> cases[] = {{cut, IntroReason::MoreColoursMapCut},
                                                   {linesOnly, IntroReason::MoreColoursMapCut},
                                                   {badPart, IntroReason::MoreColoursMapInvalid}};
    for (const auto& [bytes, reason] : cases) {
        try {
            EditIntro(installed.image, {.changes = {.picture = PictureOf(bytes)}});
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.reason(), ErrorReason(reason)) << e.what();
            EXPECT_EQ(e.kind(), ErrorKind::WrongInput);
        }
    }
    // A map longer than the area without the part is too large, as before.
    Bytes longer = MakePattern(36400, 1);
    EXPECT_EQ(KindOf([&] { EditIntro(installed.image, {.changes = {.picture = PictureOf(longer)}}); }),
              ErrorKind::TooBig);
}

TEST(MoreColoursIntro, AnyOtherPictureZeroesThePartAndEditsKeepIt) {
    const MoreColoursPicture picture = TracedMoreColours(true, true);
    const Installed installed =
        InstallPayload(MakeMoreColoursPayload(), {.picture = PictureOf(MoreColoursPixelMap(picture))});
    const int64_t part = installed.at + MoreColoursOffset;
    auto partIsZero = [&](const Bytes& image) {
        return std::all_of(image.begin() + part, image.begin() + part + MoreColoursPartSize,
                           [](uint8_t b) { return b == 0; });
    };
    PaletteLines lines;
    lines.tileLine.fill(2);
    lines.extra[1].fill(0x0EEE);
    const Bytes fourLines = PixelMapWithLines(MakePattern(35840, 5), lines);
    const Bytes oneLine = MakePattern(35840, 6);
    for (const Bytes& map : {fourLines, oneLine}) {
        SCOPED_TRACE(map.size());
        const Bytes edited = EditIntro(installed.image, {.changes = {.picture = PictureOf(map)}}).image;
        EXPECT_TRUE(partIsZero(edited));
        EXPECT_FALSE(ReadMoreColoursPicture(edited, installed.at).has_value());
        EXPECT_EQ(RenderInstalledIntro(edited, installed.at),
                  RenderIntroScreen(map, ReadPaletteLine(edited, installed.at)));
    }
    // The palette line 0, the speed and auto-rewind leave the part as it is.
    PaletteLine words = picture.line0;
    words[3] = 0x0E00;
    const IntroChanges edits[] = {{.palette = {.line0 = words}},
                                  {.playback = {.speed = 0x30}},
                                  {.playback = {.autoRewind = true}}};
    for (const IntroChanges& changes : edits) {
        const Bytes edited = EditIntro(installed.image, {.changes = changes}).image;
        EXPECT_TRUE(std::equal(edited.begin() + part, edited.begin() + part + MoreColoursPartSize,
                               installed.image.begin() + part));
        EXPECT_TRUE(ReadMoreColoursPicture(edited, installed.at).has_value());
    }
    // A new picture of more colours replaces the part.
    const MoreColoursPicture other = TracedMoreColours(false, true);
    const Bytes replaced =
        EditIntro(installed.image, {.changes = {.picture = PictureOf(MoreColoursPixelMap(other))}}).image;
    MoreColoursPicture expected = other;
    expected.line0 = ReadPaletteLine(replaced, installed.at);
    EXPECT_EQ(ReadMoreColoursPicture(replaced, installed.at)->tileShadow, other.tileShadow);
    EXPECT_EQ(ReadMoreColoursPicture(replaced, installed.at)->rowChanges, other.rowChanges);
}

TEST(MoreColoursIntro, APictureIntoAnOlderIntroLeavesItsCodeAsItWas) {
    // Behind a 1.x block the part's bytes are the game's or nothing: a picture leaves them.
    Bytes payload = PayloadOfLength(1, 0, MoreColoursBlockLength);
    const Installed installed = InstallPayload(payload);
    const Bytes edited = EditIntro(installed.image, {.changes = {.picture = PictureOf(MakePattern(35840, 2))}}).image;
    EXPECT_TRUE(std::equal(edited.begin() + installed.at + MoreColoursOffset, edited.end(),
                           installed.image.begin() + installed.at + MoreColoursOffset));
}

TEST(IntroBlock20, TheChecksFollowTheBlockOf38912Bytes) {
    EXPECT_EQ(OwnIntroBlockLength({2, 0}), MoreColoursBlockLength);
    // A 2.0 block ending in zero bytes, in an image padded with zeros: its length is its own.
    Bytes payload = MakeMoreColoursPayload();
    std::fill(payload.end() - 1000, payload.end(), 0);
    Installed installed = InstallPayload(payload);
    installed.image.resize(installed.image.size() + 0x1000, 0);
    EXPECT_EQ(InstalledIntroLength(installed.image, installed.at), MoreColoursBlockLength);
    EXPECT_EQ(IntroBlockLeast(installed.image, installed.at), MoreColoursBlockLength);
    // A file that ends inside it is a cut-short intro.
    Bytes cut(installed.image.begin(), installed.image.begin() + installed.at + MoreColoursBlockLength - 2);
    EXPECT_EQ(CutShortIntro(cut, installed.at), (CutIntro{MoreColoursBlockLength - 2, MoreColoursBlockLength}));
    // The file's watch remembers the whole block: a change to the part is a change.
    const RomMemory memory = RememberRom(installed.image, installed.at);
    EXPECT_EQ(memory.IntroBlock.size(), static_cast<size_t>(MoreColoursBlockLength));
    Bytes changed = installed.image;
    changed[installed.at + MoreColoursOffset + 10] ^= 1;
    EXPECT_EQ(CompareWithMemory(memory, changed), RomChange::Replaced);
}

}  // namespace
}  // namespace kestrane
