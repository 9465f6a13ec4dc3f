// The operations on ROM image bytes: what each gives back, what each refuses, and that a
// refusal leaves no half-made result.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "PatchAppliers.h"
#include "RomFixtures.h"
#include "ops/IntroOperations.h"
#include "ops/OpsReasons.h"
#include "ops/RomDescription.h"
#include "rom/RomReasons.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroReasons.h"
#include "rom/intro/LineExtension.h"
#include "picture/PixelMap.h"
#include "rom/intro/IntroLayout.h"
#include "rom/Patch.h"
#include "rom/intro/Preview.h"
#include "util/ByteAccess.h"
#include "util/ErrorOfFile.h"
#include "util/ErrorText.h"

namespace kestrane {
namespace {

using fixtures::MakePattern;
using fixtures::MakeTestPayload;
using fixtures::MakeTestRom;
using fixtures::TestPayloadPalette;
using fixtures::TestResetVector;
using fixtures::TestRomSize;

// The error an operation throws; a test failure when it throws none.
Error ErrorOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    return Error(ErrorKind::Assertion, UtilReason::Internal);
}

// Save RAM declared in the header over [start, end].
Bytes WithSaveRam(Bytes rom, uint32_t start, uint32_t end) {
    rom[0x1B0] = 'R';
    rom[0x1B1] = 'A';
    WriteBE32(rom, 0x1B4, start);
    WriteBE32(rom, 0x1B8, end);
    return rom;
}

Bytes Installed(const Bytes& rom = MakeTestRom()) {
    return InstallIntro(rom, MakeTestPayload(), {}).image;
}

PaletteLine Words(uint16_t first) {
    PaletteLine words{};
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>((first + 2 * i) & 0x0EEE);
    return words;
}

TEST(InstallIntro, AppendsThePayloadPointsAtItAndKeepsTheGamesVector) {
    const Bytes rom = MakeTestRom();
    const Bytes payload = MakeTestPayload();
    const InstallResult result = InstallIntro(rom, payload, {});

    ASSERT_EQ(result.image.size(), rom.size() + payload.size());
    EXPECT_EQ(result.introStart, TestRomSize);
    EXPECT_EQ(result.gameResetVector, TestResetVector);
    EXPECT_EQ(result.image[0], 0x00);
    EXPECT_EQ(ReadBE32(result.image, ResetVectorPosition), TestRomSize);
    EXPECT_EQ(ReadBE32(result.image, TestRomSize + VectorCopyOffset), TestResetVector);
    EXPECT_EQ(result.palette, TestPayloadPalette());
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_FALSE(result.patches.bps || result.patches.ips);
    // The game itself is untouched but for its first byte and its reset vector.
    for (size_t i = 8; i < rom.size(); ++i) ASSERT_EQ(result.image[i], rom[i]) << "at " << i;
}

TEST(InstallIntro, GrowsAnImageHandedOverInItsOwnBuffer) {
    const Bytes payload = MakeTestPayload();
    const InstallChoices choices{.changes = {.picture = {.pixelMap = Bytes(PictureAreaLimit, 0x5A)}},
                                 .patches = {.bps = true, .ips = true}};
    const InstallResult copied = InstallIntro(std::span<const uint8_t>(MakeTestRom()), payload, choices);
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room ? "with room" : "without room");
        Bytes rom = MakeTestRom();
        if (room) rom.reserve(rom.size() + InstallRoom(payload.size()));
        const uint8_t* buffer = rom.data();
        const InstallResult result = InstallIntro(std::move(rom), payload, choices);
        // With room the payload and the picture go in behind the image where it lies.
        if (room) EXPECT_EQ(result.image.data(), buffer);
        EXPECT_EQ(result.image, copied.image);
        EXPECT_EQ(result.patches.bps, copied.patches.bps);
        EXPECT_EQ(result.patches.ips, copied.patches.ips);
        EXPECT_EQ(result.introStart, copied.introStart);
        EXPECT_EQ(result.gameResetVector, copied.gameResetVector);
    }
}

TEST(InstallIntro, PutsTheChangesIntoTheNewIntro) {
    struct Case {
        const char* name;
        IntroChanges changes;
        std::function<void(const InstallResult&)> check;
    };
    const Bytes pixelMap = MakePattern(PixelMapSize, 9);
    const std::vector<Case> cases = {
        {"picture",
         {.picture = {.pixelMap = pixelMap}},
         [&](const InstallResult& r) {
             EXPECT_TRUE(
                 std::equal(pixelMap.begin(), pixelMap.end(), r.image.begin() + TestRomSize + PictureOffset));
             EXPECT_EQ(r.image.size(), static_cast<size_t>(TestRomSize + PictureOffset + PixelMapSize));
         }},
        {"palette file of two words",
         {.palette = {.file = Bytes{0x0E, 0x00, 0x00, 0xE0}}},
         [](const InstallResult& r) {
             PaletteLine expected = TestPayloadPalette();
             expected[0] = 0x0E00;
             expected[1] = 0x00E0;
             EXPECT_EQ(r.palette, expected);
         }},
        {"words after the palette file",
         {.palette = {.file = Bytes(64, 0x02), .line0 = Words(0x0222)}},
         [](const InstallResult& r) {
             EXPECT_EQ(r.palette, Words(0x0222));
             // The second half of the area comes from the file.
             EXPECT_EQ(r.image[TestRomSize + PaletteOffset + PaletteSize], 0x02);
         }},
        {"speed 256 and auto-rewind",
         {.playback = {.speed = 256, .autoRewind = true}},
         [](const InstallResult& r) {
             EXPECT_EQ(r.image[TestRomSize + SpeedOffset], 0x00);
             EXPECT_EQ(r.image[TestRomSize + RewindOffset], RewindOn);
         }},
        {"nothing given keeps the payload's own",
         {},
         [](const InstallResult& r) {
             EXPECT_EQ(r.image[TestRomSize + SpeedOffset], fixtures::TestPayloadSpeed);
             EXPECT_EQ(r.image[TestRomSize + RewindOffset], fixtures::TestPayloadRewind);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(InstallIntro(MakeTestRom(), MakeTestPayload(), {.changes = c.changes}));
    }
}

TEST(InstallIntro, StartsTheIntroOfAnOddSizedImageAtTheNextEvenAddress) {
    const InstallResult result = InstallIntro(MakeTestRom(TestRomSize + 1), MakeTestPayload(), {});
    EXPECT_EQ(result.introStart, TestRomSize + 2);
    EXPECT_EQ(result.image[TestRomSize + 1], 0xFF);
    EXPECT_EQ(ReadBE32(result.image, ResetVectorPosition), TestRomSize + 2);
}

TEST(InstallIntro, InTwoStepsAtAStartMeasuredBefore) {
    // Insert Intro at the start measured when the image was opened, the pointer later.
    const Bytes rom = MakeTestRom();
    const InstallResult inserted =
        InstallIntro(rom, MakeTestPayload(), {.introAt = TestRomSize, .pointAtIntro = false});
    EXPECT_EQ(ReadBE32(inserted.image, ResetVectorPosition), TestResetVector);
    EXPECT_EQ(ReadBE32(inserted.image, TestRomSize + VectorCopyOffset), TestResetVector);
    EXPECT_EQ(ErrorOf([&] { EditIntro(inserted.image, {.changes = {.playback = {.speed = 0}}}); }).reason(),
              OpsReason::NoIntroInstalled);
    const Bytes pointed = PointAtIntro(inserted.image, TestRomSize);
    EXPECT_EQ(pointed, Installed(rom));

    // The image grew or shrank since it was measured.
    for (const size_t length : {TestRomSize - 2, TestRomSize + 2}) {
        SCOPED_TRACE(length);
        const Error error =
            ErrorOf([&] { InstallIntro(MakeTestRom(length), MakeTestPayload(), {.introAt = TestRomSize}); });
        EXPECT_EQ(error.reason(), IntroReason::RomLengthChanged);
    }
    EXPECT_EQ(ErrorOf([&] { PointAtIntro(rom, TestRomSize); }).reason(), IntroReason::NoIntroBlockAt);
}

TEST(InstallIntro, RefusesWhatCannotBeInstalled) {
    struct Case {
        const char* name;
        Bytes rom;
        Bytes payload;
        InstallChoices choices;
        ErrorKind kind;
        ErrorReason reason;
    };
    const std::vector<Case> cases = {
        {"already installed",
         Installed(),
         MakeTestPayload(),
         {},
         ErrorKind::AlreadyApplied,
         OpsReason::IntroAlreadyThere},
        {"save RAM over the intro",
         WithSaveRam(MakeTestRom(), TestRomSize, TestRomSize + 0xFFFF),
         MakeTestPayload(),
         {},
         ErrorKind::WrongInput,
         OpsReason::RomCheckRefused},
        {"past the cartridge window",
         MakeTestRom(CartridgeWindow - 0x1000),
         MakeTestPayload(),
         {},
         ErrorKind::TooBig,
         OpsReason::RomCheckRefused},
        {"payload too short",
         MakeTestRom(),
         MakeTestPayload(MinPayloadSize - 1),
         {},
         ErrorKind::WrongInput,
         IntroReason::PayloadTooShort},
        {"no reset vector",
         Bytes{0xFF, 0xFF},
         MakeTestPayload(),
         {},
         ErrorKind::WrongInput,
         IntroReason::NoResetVector},
        {"speed not a step",
         MakeTestRom(),
         MakeTestPayload(),
         {.changes = {.playback = {.speed = 17}}},
         ErrorKind::WrongInput,
         IntroReason::SpeedInvalid},
        {"pixel map too large",
         MakeTestRom(),
         MakeTestPayload(),
         {.changes = {.picture = {.pixelMap = Bytes(PictureAreaLimit + 1)}}},
         ErrorKind::TooBig,
         IntroReason::PixelMapTooLarge},
        {"palette file too large",
         MakeTestRom(),
         MakeTestPayload(),
         {.changes = {.palette = {.file = Bytes(PaletteAreaSize + 2)}}},
         ErrorKind::TooBig,
         IntroReason::PaletteFileTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Error error = ErrorOf([&] { InstallIntro(c.rom, c.payload, c.choices); });
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.reason(), c.reason);
        EXPECT_TRUE(error.facts().file.empty()) << "an operation names no file";
    }
}

TEST(InstallIntro, ForcedGoesOverAnInstalledIntroAndKeepsItsVector) {
    const Bytes once = Installed();
    const InstallResult twice = InstallIntro(once, MakeTestPayload(), {.force = true});
    EXPECT_EQ(twice.introStart, static_cast<int64_t>(once.size()));
    // The vector kept is the first intro's: the second one starts the first.
    EXPECT_EQ(twice.gameResetVector, TestRomSize);
}

TEST(InstallIntro, RefusalSaysTheFindingAndWarningsComeBack) {
    Bytes noSega = MakeTestRom();
    noSega[0x100] = 'X';
    const InstallResult result = InstallIntro(noSega, MakeTestPayload(), {});
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].kind, RomCheckKind::MissingSega);

    const Bytes window = MakeTestRom(CartridgeWindow - 0x1000);
    const Error error = ErrorOf([&] { InstallIntro(window, MakeTestPayload(), {}); });
    // The refusal carries the finding, for each front end to word.
    EXPECT_EQ(error.facts().cause, RomReason::PastCartridgeWindow);
    EXPECT_EQ(ErrorText(ErrorOfFile(error, ErrorAction::Change, "game.bin")),
              "game.bin: " +
                  RomFindingText({RomCheckKind::PastCartridgeWindow, RomCheckSeverity::Error,
                                  CartridgeWindow - 0x1000, CartridgeWindow - 0x1000 + IntroBlockSpan - 1}));
}

TEST(MakePatches, GivesThePatchesAskedForFromTheImageAsItWas) {
    const Bytes rom = MakeTestRom();
    for (const PatchChoice choice : {PatchChoice{}, PatchChoice{.bps = true}, PatchChoice{.ips = true},
                                     PatchChoice{.bps = true, .ips = true}}) {
        SCOPED_TRACE(std::to_string(choice.bps) + std::to_string(choice.ips));
        const InstallResult result =
            InstallIntro(rom, MakeTestPayload(), {.changes = {.playback = {.speed = 48}}, .patches = choice});
        ASSERT_EQ(result.patches.bps.has_value(), choice.bps);
        ASSERT_EQ(result.patches.ips.has_value(), choice.ips);
        if (choice.bps) {
            EXPECT_EQ(extras::ApplyBps(*result.patches.bps, rom), result.image);
        }
        if (choice.ips) {
            EXPECT_EQ(extras::ApplyIps(*result.patches.ips, rom), result.image);
        }
    }
}

TEST(MakePatches, RefusesAnIpsPatchPastItsOffsets) {
    const Bytes source(IpsAddressLimit + 2, 0x00);
    Bytes target = source;
    target.back() = 1;
    EXPECT_EQ(ErrorOf([&] { MakePatches(source, target, {.ips = true}); }).kind(), ErrorKind::TooBig);
    EXPECT_TRUE(MakePatches(source, target, {.bps = true}).bps.has_value());
}

TEST(EditIntro, ChangesOnlyWhatWasAskedInTheInstalledIntro) {
    const Bytes before = Installed();
    const IntroWriteResult result = EditIntro(
        before,
        {.changes = {.palette = {.line0 = Words(0x0444)}, .playback = {.speed = 32, .autoRewind = false}}, .patches = {.bps = true}});
    EXPECT_EQ(result.introStart, TestRomSize);
    EXPECT_EQ(result.palette, Words(0x0444));
    ASSERT_EQ(result.image.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const auto offset = static_cast<int64_t>(i) - TestRomSize;
        const bool asked = (offset >= PaletteOffset && offset < PaletteOffset + PaletteSize) ||
                           offset == SpeedOffset || offset == RewindOffset;
        if (!asked) {
            ASSERT_EQ(result.image[i], before[i]) << "at " << i;
        }
    }
    EXPECT_EQ(result.image[TestRomSize + SpeedOffset], 0x20);
    EXPECT_EQ(result.image[TestRomSize + RewindOffset], RewindOff);
    EXPECT_EQ(extras::ApplyBps(*result.patches.bps, before), result.image);
}

TEST(EditIntro, FindsTheIntroAtAGivenStartWithoutItsPointer) {
    // Inserted, not yet pointed at: the window's road between Insert Intro and the pointer.
    Bytes image = MakeTestRom();
    InsertIntroBlock(image, TestRomSize, MakeTestPayload());
    EXPECT_EQ(ErrorOf([&] { EditIntro(image, {.changes = {.playback = {.speed = 0}}}); }).reason(),
              OpsReason::NoIntroInstalled);
    const IntroWriteResult result = EditIntro(image, {.changes = {.playback = {.speed = 0}}, .introAt = TestRomSize});
    EXPECT_EQ(result.introStart, TestRomSize);
    EXPECT_EQ(result.image[TestRomSize + SpeedOffset], 0x00);
}

TEST(EditIntro, RefusesWhatCannotBeEdited) {
    struct Case {
        const char* name;
        Bytes rom;
        EditChoices choices;
        ErrorKind kind;
        ErrorReason reason;
    };
    const std::vector<Case> cases = {
        {"no intro",
         MakeTestRom(),
         {.changes = {.playback = {.speed = 16}}},
         ErrorKind::WrongInput,
         OpsReason::NoIntroInstalled},
        {"no block at the start given",
         Installed(),
         {.changes = {.playback = {.speed = 16}}, .introAt = TestRomSize + 0x1000},
         ErrorKind::WrongInput,
         IntroReason::NoIntroBlockAt},
        {"a negative start",
         Installed(),
         {.introAt = -2},
         ErrorKind::WrongInput,
         IntroReason::NoIntroBlockAt},
        {"speed out of range",
         Installed(),
         {.changes = {.playback = {.speed = 272}}},
         ErrorKind::WrongInput,
         IntroReason::SpeedInvalid},
        {"pixel map with its lines cut",
         Installed(),
         {.changes = {.picture = {.pixelMap =
                          [] {
                              Bytes map(PixelMapSize + 8, 0);
                              std::copy(LineExtensionMark.begin(), LineExtensionMark.end(),
                                        map.begin() + PixelMapSize);
                              return map;
                          }()}}},
         ErrorKind::WrongInput,
         IntroReason::PixelMapLinesCut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Error error = ErrorOf([&] { EditIntro(c.rom, c.choices); });
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.reason(), c.reason);
    }
}

// An intro of one of our own versions that the file ends inside of is damaged: edit and palette
// import refuse it, saying how many of its bytes the file holds; a short payload of another
// version is edited as before.
TEST(EditIntro, RefusesAnOwnIntroThatTheFileEndsInside) {
    Bytes payload = MakeTestPayload(static_cast<size_t>(IntroBlockSpan));
    payload[static_cast<size_t>(IntroVersionOffset)] = 1;
    payload[static_cast<size_t>(IntroVersionOffset) + 1] = 3;
    Bytes cut = InstallIntro(MakeTestRom(), payload, {}).image;
    cut.resize(static_cast<size_t>(TestRomSize + 19148));
    auto expectCut = [](const std::function<void()>& run) {
        try {
            run();
            ADD_FAILURE() << "not refused";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), ErrorKind::Corrupt);
            EXPECT_EQ(error.reason(), RomReason::IntroCutShort);
            EXPECT_EQ(error.facts().number1, TestRomSize);
            EXPECT_EQ(error.facts().number2, 19148);
            EXPECT_EQ(error.facts().number3, IntroBlockSpan);
        }
    };
    expectCut([&] { EditIntro(cut, {.changes = {.playback = {.speed = 32}}}); });
    expectCut([&] { EditIntro(cut, {.changes = {.playback = {.speed = 32}}, .introAt = TestRomSize}); });
    expectCut([&] { ImportPaletteFile(cut, TestRomSize, MakePattern(32, 1)); });
    // A second intro, forced, would hand over to the damaged one.
    try {
        InstallIntro(cut, payload, {.force = true});
        ADD_FAILURE() << "a second intro over a cut-short one was not refused";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Corrupt);
        EXPECT_EQ(error.reason(), RomReason::IntroCutShortUnder);
        EXPECT_EQ(error.facts().number1, TestRomSize);
        EXPECT_EQ(error.facts().number2, 19148);
    }
    // Over a whole intro, forced, a second one goes in as before.
    const Bytes whole = InstallIntro(MakeTestRom(), payload, {}).image;
    EXPECT_GT(InstallIntro(whole, payload, {.force = true}).image.size(), whole.size());
    const RomDescription described = DescribeRom(cut);
    ASSERT_TRUE(described.intro);
    EXPECT_EQ(described.intro->cut, (CutIntro{19148, IntroBlockSpan}));
    EXPECT_FALSE(DescribeRom(InstallIntro(MakeTestRom(), payload, {}).image).intro->cut);

    const Bytes shortPayload = InstallIntro(MakeTestRom(), MakeTestPayload(2000), {}).image;
    EXPECT_EQ(EditIntro(shortPayload, {.changes = {.playback = {.speed = 32}}}).image.size(), shortPayload.size());
    EXPECT_FALSE(DescribeRom(shortPayload).intro->cut);
}

TEST(InstallIntro, RefusesAnIntroOverASerialEepromAndWarnsOfALostDefaultSaveRam) {
    Bytes eepromGame = MakeTestRom(0x200000);
    const std::string field = "GM T-50176 -00";  // Rings of Power
    std::copy(field.begin(), field.end(), eepromGame.begin() + 0x180);
    const Error refused = ErrorOf([&] { InstallIntro(eepromGame, MakeTestPayload(), {.force = true}); });
    EXPECT_EQ(refused.reason(), OpsReason::RomCheckRefused);
    EXPECT_EQ(refused.facts().cause, RomReason::EepromOverIntro);
    EXPECT_EQ(refused.facts().number1, 0x200000);
    EXPECT_EQ(refused.facts().number2, 0x3FFFFF);

    const InstallResult result = InstallIntro(MakeTestRom(0x200000), MakeTestPayload(), {});
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].kind, RomCheckKind::DefaultSaveRamLost);
    EXPECT_EQ(result.image.size(), 0x200000 + MakeTestPayload().size());
}

TEST(EditIntro, OnlyWarnsOfSaveRamOverAnIntroAlreadyThere) {
    const Bytes image = WithSaveRam(Installed(), TestRomSize, TestRomSize + 0xFFFF);
    const IntroWriteResult result = EditIntro(image, {.changes = {.playback = {.speed = 64}}});
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].kind, RomCheckKind::SaveRamOverIntro);
    EXPECT_EQ(result.image[TestRomSize + SpeedOffset], 64);
}

TEST(PreviewIntro, ShowsTheChangesWithoutTheImageHoldingThem) {
    const Bytes image = Installed();
    PaletteLine palette = Words(0x0000);
    palette[0] = 0x000E;  // red
    const PreviewResult result = PreviewIntro(
        image, {.changes = {.picture = {.pixelMap = Bytes(PixelMapSize, 0x00)}, .palette = {.line0 = palette}}, .scale = 2});
    EXPECT_EQ(result.introStart, TestRomSize);
    EXPECT_EQ(result.linesInUse, 1);
    ASSERT_EQ(result.screen.Width(), 2 * ScreenWidth);
    ASSERT_EQ(result.screen.Height(), 2 * ScreenHeight);
    EXPECT_EQ(result.screen.GetPixel(639, 447), ConsoleColorOfWord(0x000E));
    // The same screen as the image shows once edited so.
    const Bytes edited =
        EditIntro(image, {.changes = {.picture = {.pixelMap = Bytes(PixelMapSize, 0x00)}, .palette = {.line0 = palette}}}).image;
    const Bitmap shown = RenderInstalledIntro(edited, TestRomSize);
    EXPECT_EQ(ScaleBitmap(shown, 2).GetPixel(17, 33), result.screen.GetPixel(17, 33));
}

TEST(PreviewIntro, CountsThePaletteLinesThePictureUses) {
    PaletteLines lines;
    lines.tileLine.fill(0);
    lines.tileLine[5] = 2;
    const Bytes map = PixelMapWithLines(Bytes(PixelMapSize, 0x11), lines);
    EXPECT_EQ(PreviewIntro(Installed(), {.changes = {.picture = {.pixelMap = map}}}).linesInUse, 3);
}

TEST(PreviewIntro, RefusesWhatCannotBeShown) {
    struct Case {
        const char* name;
        Bytes rom;
        PreviewChoices choices;
        ErrorReason reason;
    };
    const std::vector<Case> cases = {
        {"no intro", MakeTestRom(), {}, OpsReason::NoIntroFound},
        {"no block at the start given",
         MakeTestRom(),
         {.introAt = TestRomSize - 4},
         OpsReason::NoIntroBlockInFile},
        {"scale 0", Installed(), {.scale = 0}, IntroReason::ScaleInvalid},
        {"scale 9", Installed(), {.scale = 9}, IntroReason::ScaleInvalid},
        {"pixel map too large",
         Installed(),
         {.changes = {.picture = {.pixelMap = Bytes(PictureAreaLimit + 2)}}},
         IntroReason::PixelMapTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { PreviewIntro(c.rom, c.choices); }).reason(), c.reason);
    }
}

TEST(ImportPaletteFile, ChangesOnlyTheFilesOwnBytesOfThePaletteArea) {
    const Bytes before = Installed();
    const PaletteImport result = ImportPaletteFile(before, TestRomSize, Bytes{0x0A, 0xAA});
    Bytes expected = before;
    expected[TestRomSize + PaletteOffset] = 0x0A;
    expected[TestRomSize + PaletteOffset + 1] = 0xAA;
    EXPECT_EQ(result.image, expected);
    EXPECT_EQ(result.palette[0], 0x0AAA);
    EXPECT_EQ(result.palette[1], TestPayloadPalette()[1]);

    EXPECT_EQ(ErrorOf([&] { ImportPaletteFile(before, TestRomSize, Bytes(65)); }).reason(),
              IntroReason::PaletteFileTooLarge);
    EXPECT_EQ(ErrorOf([&] { ImportPaletteFile(before, TestRomSize + 0x2000, Bytes(2)); }).reason(),
              IntroReason::NoIntroBlockAt);
}

TEST(ErrorOfFile, NamesTheFileAsEachReasonSaysIt) {
    struct Case {
        const char* name;
        Error error;
        ErrorAction action;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"a whole sentence about the image", Error(ErrorKind::WrongInput, OpsReason::NoIntroInstalled),
         ErrorAction::Change,
         "No intro installed in \"game.bin\": its reset vector does not point at a Kestrane intro."},
        {"a refusal of the checks",
         Error(ErrorKind::WrongInput, OpsReason::RomCheckRefused,
               {.number1 = 0x200001, .number2 = 0x20FFFF, .cause = RomReason::SaveRamOverIntro}),
         ErrorAction::Change,
         "game.bin: The header declares save RAM at 200001-20FFFF, over the intro block: on a cartridge the "
         "save RAM would hide the intro, and the console would start in the middle of save data."},
        {"the end of a sentence", Error(ErrorKind::WrongInput, IntroReason::SpeedInvalid, {.number1 = 3}),
         ErrorAction::Change, "Cannot change \"game.bin\": the speed 3 is not one of 0, 16, 32, ..., 256."},
        {"said of a preview", Error(ErrorKind::TooBig, IntroReason::PixelMapTooLarge, {.number1 = 40000}),
         ErrorAction::Preview,
         "Cannot preview \"game.bin\": the pixel map is 40000 bytes long; the picture area holds at most "
         "36352 "
         "bytes."},
        {"one that names its own file",
         Error(ErrorKind::Io, ErrorAction::Read, UtilReason::FileMissing, {.file = "title.png"}),
         ErrorAction::Change, "Cannot read \"title.png\": the file does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Error named = ErrorOfFile(c.error, c.action, "game.bin");
        EXPECT_EQ(ErrorText(named), c.text);
        EXPECT_STREQ(named.what(), c.text.c_str());
        EXPECT_EQ(named.kind(), c.error.kind());
    }
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {

// The study finds everything an install would meet without refusing any of it; the apply
// refuses what the study found, the second intro only unless forced.
TEST(StudyInstall, FindsWhatAnInstallWouldMeetAndApplyActsOnIt) {
    const Bytes installed = Installed();
    const InstallStudy second = StudyInstall(installed, static_cast<int64_t>(MakeTestPayload().size()), {});
    EXPECT_EQ(second.installedIntro, TestRomSize);
    EXPECT_EQ(second.introStart, static_cast<int64_t>(installed.size()));
    EXPECT_FALSE(second.payloadTooShort);
    EXPECT_FALSE(second.noRoom);
    EXPECT_EQ(ErrorOf([&] { ApplyInstall(installed, MakeTestPayload(), second, {}); }).reason(),
              OpsReason::IntroAlreadyThere);
    const InstallResult forced = ApplyInstall(installed, MakeTestPayload(), second, {.force = true});
    EXPECT_EQ(FindInstalledIntro(forced.image), static_cast<int64_t>(installed.size()));

    const Bytes saveRam = WithSaveRam(MakeTestRom(), TestRomSize, TestRomSize + 0xFFFF);
    const InstallStudy refused = StudyInstall(saveRam, MinPayloadSize - 2, {});
    ASSERT_EQ(refused.findings.size(), 1u);
    EXPECT_EQ(refused.findings[0].kind, RomCheckKind::SaveRamOverIntro);
    EXPECT_TRUE(refused.payloadTooShort);
    EXPECT_FALSE(refused.installedIntro);

    const InstallStudy moved = StudyInstall(MakeTestRom(), MinPayloadSize, TestRomSize + 2);
    ASSERT_TRUE(moved.noRoom);
    EXPECT_EQ(moved.noRoom->reason(), IntroReason::RomLengthChanged);

    // A study is of the bytes it was made of.
    const InstallStudy plain = StudyInstall(MakeTestRom(), static_cast<int64_t>(MakeTestPayload().size()), {});
    EXPECT_EQ(ErrorOf([&] { ApplyInstall(MakeTestRom(0x40000), MakeTestPayload(), plain, {}); }).kind(),
              ErrorKind::Assertion);
    EXPECT_EQ(ApplyInstall(MakeTestRom(), MakeTestPayload(), plain, {}).image,
              InstallIntro(MakeTestRom(), MakeTestPayload(), {}).image);
}

}  // namespace
}  // namespace kestrane
