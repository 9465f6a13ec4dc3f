// The window's commands on files: what they write, what they refuse, and that a failure
// at any step of the write leaves the ROM image byte for byte as it was. Each is made as
// the window makes it: the ROM image read once by a RomCommand (locked when it is written),
// any other input read by a plan of its own, the change made by the intro operations.
#include <gtest/gtest.h>

#include <filesystem>

#include "RomFixtures.h"
#include "app/IntroDocument.h"
#include "app/RomCommand.h"
#include "ops/IntroOperations.h"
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

namespace fs = std::filesystem;
using fixtures::MakePattern;
using fixtures::MakeTestPayload;
using fixtures::MakeTestRom;
using fixtures::ReadTestFile;
using fixtures::TempFolder;
using fixtures::TestRomSize;
using fixtures::WriteTestFile;

using app::RomCommand;

// Insert Intro: the payload at introStart; returns the 32 palette bytes of the block.
app::PaletteBytes InsertIntro(const fs::path& rom, int64_t introStart, const fs::path& payload) {
    RomCommand command(rom, RomCommand::Access::Write);
    const Bytes bytes = app::ReadInputFile(payload, PayloadRole);
    CheckPayloadSize(bytes, payload);
    InstallChoices choices;
    choices.introAt = introStart;
    choices.force = true;
    choices.pointAtIntro = false;
    command.Change([&](const Bytes& image) { return InstallIntro(image, bytes, choices).image; });
    return BytesOfPaletteLine(ReadPaletteLine(*command.Image(), introStart));
}

void InsertIntroPointer(const fs::path& rom, int64_t introStart) {
    RomCommand(rom, RomCommand::Access::Write).Change([&](const Bytes& image) {
        return PointAtIntro(image, introStart);
    });
}

// Save intro parameters, Save palette, Own picture: an edit of the intro at introStart.
void EditWith(RomCommand& command, int64_t introStart, IntroChanges changes) {
    EditChoices choices;
    choices.introAt = introStart;
    choices.changes = std::move(changes);
    command.Change([&](const Bytes& image) { return EditIntro(image, choices).image; });
}

void EditAt(const fs::path& rom, int64_t introStart, IntroChanges changes) {
    RomCommand command(rom, RomCommand::Access::Write);
    EditWith(command, introStart, std::move(changes));
}

void SaveIntroParameters(const fs::path& rom, int64_t introStart, int speed, bool autoRewind) {
    EditAt(rom, introStart, {.playback = {.speed = speed, .autoRewind = autoRewind}});
}

void SavePalette(const fs::path& rom, int64_t introStart, const PaletteLine& words) {
    EditAt(rom, introStart, {.palette = {.line0 = words}});
}

void InsertPicture(const fs::path& rom, int64_t introStart, const fs::path& pixelMap) {
    RomCommand command(rom, RomCommand::Access::Write);
    EditWith(command, introStart, {.picture = {.pixelMap = app::ReadInputFile(pixelMap, PixelMapRole)}});
}

app::PaletteBytes ReadPalette(const fs::path& rom, int64_t introStart) {
    app::PaletteBytes palette{};
    RomCommand(rom, RomCommand::Access::Read).Read([&](const Bytes& image) {
        palette = BytesOfPaletteLine(ReadPaletteLine(image, introStart));
    });
    return palette;
}

// Export palette: the ROM image only read; the file may not be the ROM image.
void ExportPalette(const fs::path& rom, int64_t introStart, const fs::path& file) {
    RomCommand command(rom, RomCommand::Access::Read);
    PaletteArea area{};
    command.Read([&](const Bytes& image) { area = ReadPaletteArea(image, introStart); });
    app::WriteOutputFile(file, Bytes(area.begin(), area.end()), {{rom, FileRole::RomImage}});
}

void ImportPalette(const fs::path& rom, int64_t introStart, const fs::path& file) {
    RomCommand command(rom, RomCommand::Access::Write);
    const Bytes palette = app::ReadInputFile(file, PaletteFileRole);
    command.Change([&](const Bytes& image) { return ImportPaletteFile(image, introStart, palette).image; });
}

// A folder with a 0x80000-byte ROM image, the test payload and some inputs.
class RomFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteTestFile(rom(), MakeTestRom());
        WriteTestFile(payload(), MakeTestPayload());
    }
    void TearDown() override { testing::SetWriteFaultHook({}); }

    fs::path rom() const { return folder / "game.bin"; }
    fs::path payload() const { return folder / "int.dll"; }
    void InsertAndPoint() {
        InsertIntro(rom(), TestRomSize, payload());
        InsertIntroPointer(rom(), TestRomSize);
    }
    // Runs action and expects an Error of kind that names fileName.
    static void ExpectError(const std::function<void()>& action, ErrorKind kind,
                            const std::string& fileName) {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), kind) << e.what();
            EXPECT_NE(std::string(e.what()).find(fileName), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
        }
    }

    TempFolder folder;
};

TEST_F(RomFolder, InsertIntroWritesTheBlockAndReturnsItsPalette) {
    const std::array<uint8_t, PaletteLineSize> palette = InsertIntro(rom(), TestRomSize, payload());
    const Bytes image = ReadTestFile(rom());
    ASSERT_EQ(image.size(), TestRomSize + fixtures::TestPayloadSize);
    EXPECT_EQ(image[0], 0x00);
    EXPECT_EQ(image[0x80140 + 2], 0x02);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), image.begin() + 0x80360));
    EXPECT_EQ(CellTextsOf(PaletteLineOfBytes(palette))[1], "EEE");
    EXPECT_EQ(ReadPalette(rom(), TestRomSize), palette);
}

TEST_F(RomFolder, AFullSessionWritesEachStepsBytesAndNothingElse) {
    InsertAndPoint();
    SaveIntroParameters(rom(), TestRomSize, 16, false);
    std::array<std::string, 16> texts;
    texts.fill("E00");
    SavePalette(rom(), TestRomSize, WordsOfCellTexts(texts));
    WriteTestFile(folder / "pic.bin", MakePattern(35840, 3));
    InsertPicture(rom(), TestRomSize, folder / "pic.bin");

    const Bytes image = ReadTestFile(rom());
    Bytes expected = MakeTestRom();
    const Bytes payload = MakeTestPayload();
    expected[0] = 0;
    expected.insert(expected.end(), payload.begin(), payload.end());
    expected[0x80140 + 2] = 0x02;
    expected[4] = 0x00, expected[5] = 0x08, expected[6] = 0x00, expected[7] = 0x00;
    expected[0x802BA] = 0x10;
    expected[0x802B3] = 0x01;
    for (int i = 0; i < 16; ++i) expected[0x80360 + 2 * i] = 0x0E, expected[0x80361 + 2 * i] = 0x00;
    const Bytes map = MakePattern(35840, 3);
    expected.resize(0x803E0 + 35840);
    std::copy(map.begin(), map.end(), expected.begin() + 0x803E0);
    EXPECT_TRUE(image == expected);
}

TEST_F(RomFolder, PaletteFilesRoundTrip) {
    InsertAndPoint();
    const Bytes inserted = ReadTestFile(rom());
    const Bytes area(inserted.begin() + 0x80360, inserted.begin() + 0x803A0);
    ExportPalette(rom(), TestRomSize, folder / "my.kstpal");
    EXPECT_EQ(ReadTestFile(folder / "my.kstpal"), area);

    // Into another ROM image with an intro.
    const auto other = folder / "other.bin";
    WriteTestFile(other, MakeTestRom(0x10000));
    InsertIntro(other, 0x10000, payload());
    Bytes spoilt = ReadTestFile(other);
    std::fill(spoilt.begin() + 0x10000 + 864, spoilt.begin() + 0x10000 + 928, 0x55);
    WriteTestFile(other, spoilt);
    ImportPalette(other, 0x10000, folder / "my.kstpal");
    const Bytes result = ReadTestFile(other);
    EXPECT_TRUE(std::equal(area.begin(), area.end(), result.begin() + 0x10000 + 864));

    // A 32-byte file replaces the words and leaves the 32 bytes behind them.
    WriteTestFile(folder / "half.kstpal", MakePattern(32, 7));
    ImportPalette(other, 0x10000, folder / "half.kstpal");
    const Bytes half = ReadTestFile(other);
    EXPECT_EQ(Bytes(half.begin() + 0x10000 + 864, half.begin() + 0x10000 + 896), MakePattern(32, 7));
    EXPECT_TRUE(std::equal(area.begin() + 32, area.end(), half.begin() + 0x10000 + 896));
}

TEST_F(RomFolder, ReadOnlyInputsAreEnough) {
    fixtures::SetReadOnly(payload(), true);
    InsertAndPoint();
    WriteTestFile(folder / "p.kstpal", MakePattern(64, 1));
    WriteTestFile(folder / "pic.bin", MakePattern(35840, 1));
    fixtures::SetReadOnly(folder / "p.kstpal", true);
    fixtures::SetReadOnly(folder / "pic.bin", true);
    EXPECT_NO_THROW(ImportPalette(rom(), TestRomSize, folder / "p.kstpal"));
    EXPECT_NO_THROW(InsertPicture(rom(), TestRomSize, folder / "pic.bin"));
    // Reading the palette does not need a writable ROM image.
    fixtures::SetReadOnly(rom(), true);
    EXPECT_NO_THROW(ReadPalette(rom(), TestRomSize));
    EXPECT_NO_THROW(ExportPalette(rom(), TestRomSize, folder / "out.kstpal"));
}

TEST_F(RomFolder, RefusalsLeaveEveryFileAsItWas) {
    InsertAndPoint();
    WriteTestFile(folder / "short.dll", MakeTestPayload(927));
    WriteTestFile(folder / "big.kstpal", MakePattern(65, 1));
    WriteTestFile(folder / "big.bin", MakePattern(36353, 1));
    WriteTestFile(folder / "ro.kstpal", MakePattern(64, 1));
    fixtures::SetReadOnly(folder / "ro.kstpal", true);
    const Bytes before = ReadTestFile(rom());
    const auto namesBefore = folder.Names();

    const struct {
        const char* what;
        std::function<void()> action;
        ErrorKind kind;
        std::string named;
    } cases[] = {
        {"short payload", [&] { InsertIntro(rom(), TestRomSize + 2048, folder / "short.dll"); },
         ErrorKind::WrongInput, "short.dll"},
        {"missing payload", [&] { InsertIntro(rom(), TestRomSize + 2048, folder / "none.dll"); },
         ErrorKind::Io, "none.dll"},
        {"palette file too long", [&] { ImportPalette(rom(), TestRomSize, folder / "big.kstpal"); },
         ErrorKind::TooBig, "big.kstpal"},
        {"missing palette file", [&] { ImportPalette(rom(), TestRomSize, folder / "none.kstpal"); },
         ErrorKind::Io, "none.kstpal"},
        {"pixel map too long", [&] { InsertPicture(rom(), TestRomSize, folder / "big.bin"); },
         ErrorKind::TooBig, "big.bin"},
        {"missing pixel map", [&] { InsertPicture(rom(), TestRomSize, folder / "none.bin"); }, ErrorKind::Io,
         "none.bin"},
        {"no intro block there", [&] { SaveIntroParameters(rom(), TestRomSize + 4096, 16, true); },
         ErrorKind::WrongInput, "game.bin"},
        {"speed off the steps", [&] { SaveIntroParameters(rom(), TestRomSize, 20, true); },
         ErrorKind::WrongInput, "game.bin"},
        {"ROM changed since opened", [&] { InsertIntro(rom(), TestRomSize, payload()); },
         ErrorKind::WrongInput, "game.bin"},
        {"export over a read-only file", [&] { ExportPalette(rom(), TestRomSize, folder / "ro.kstpal"); },
         ErrorKind::Io, "ro.kstpal"},
        {"export over the ROM image", [&] { ExportPalette(rom(), TestRomSize, rom()); }, ErrorKind::Usage,
         "game.bin"},
        {"missing ROM", [&] { InsertIntroPointer(folder / "none.gen", TestRomSize); }, ErrorKind::Io,
         "none.gen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectError(c.action, c.kind, c.named);
        EXPECT_TRUE(ReadTestFile(rom()) == before);
        EXPECT_EQ(folder.Names(), namesBefore);
    }
    EXPECT_EQ(ReadTestFile(folder / "ro.kstpal"), MakePattern(64, 1));
}

TEST_F(RomFolder, AReadOnlyRomImageIsRefusedBeforeAnythingIsRead) {
    fixtures::SetReadOnly(rom(), true);
    WriteTestFile(folder / "p.kstpal", MakePattern(64, 1));
    const Bytes before = ReadTestFile(rom());
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"insert", [&] { InsertIntro(rom(), TestRomSize, payload()); }},
        // A bad payload too: the ROM is what is reported.
        {"insert with a missing payload", [&] { InsertIntro(rom(), TestRomSize, folder / "none.dll"); }},
        {"pointer", [&] { InsertIntroPointer(rom(), TestRomSize); }},
        {"parameters", [&] { SaveIntroParameters(rom(), TestRomSize, 16, true); }},
        {"palette", [&] { SavePalette(rom(), TestRomSize, {}); }},
        {"import", [&] { ImportPalette(rom(), TestRomSize, folder / "p.kstpal"); }},
        {"picture", [&] { InsertPicture(rom(), TestRomSize, folder / "p.kstpal"); }},
    };
    for (const auto& [what, action] : actions) {
        SCOPED_TRACE(what);
        ExpectError(action, ErrorKind::Io, "game.bin");
        EXPECT_TRUE(ReadTestFile(rom()) == before);
    }
}

TEST_F(RomFolder, OddSizedRomImagesComeOutBootable) {
    WriteTestFile(rom(), MakeTestRom(0x7FFFF));
    const MeasuredRom opened = MeasureRom(rom());
    ASSERT_EQ(opened.RomSize, 0x80000);
    InsertIntro(rom(), opened.RomSize, payload());
    InsertIntroPointer(rom(), opened.RomSize);
    const Bytes image = ReadTestFile(rom());
    EXPECT_EQ(image.size(), 0x80000u + fixtures::TestPayloadSize);
    EXPECT_EQ(image[0x7FFFF], 0xFF);
    EXPECT_EQ(Bytes(image.begin() + 4, image.begin() + 8), (Bytes{0x00, 0x08, 0x00, 0x00}));
    EXPECT_EQ(image[0x80000], MakeTestPayload()[0]);
}

TEST_F(RomFolder, ACommandThatWritesAnotherFileLeavesTheSourceAlone) {
    const Bytes before = ReadTestFile(rom());
    fixtures::SetReadOnly(rom(), true);
    RomCommand command(rom(), RomCommand::Access::Read);
    Bytes changed = *command.Image();
    changed[10] ^= 0xFF;
    app::WriteOutputFile(folder / "copy.bin", changed, {{rom(), FileRole::RomImage}});
    EXPECT_TRUE(ReadTestFile(rom()) == before);
    EXPECT_EQ(ReadTestFile(folder / "copy.bin")[10], static_cast<uint8_t>(before[10] ^ 0xFF));
}

// Every file operation that writes, with a write failure injected at each step of the
// atomic writer in turn until a run no longer reaches the failing step.
TEST_F(RomFolder, AllOrNothingAtEveryWriteStep) {
    WriteTestFile(folder / "p.kstpal", MakePattern(64, 1));
    WriteTestFile(folder / "pic.bin", MakePattern(35840, 1));
    const struct {
        const char* what;
        bool needsIntro;
        std::function<void()> action;
    } operations[] = {
        {"insert intro", false, [&] { InsertIntro(rom(), TestRomSize, payload()); }},
        {"intro pointer", true, [&] { InsertIntroPointer(rom(), TestRomSize); }},
        {"intro parameters", true, [&] { SaveIntroParameters(rom(), TestRomSize, 32, true); }},
        {"save palette", true,
         [&] {
             SavePalette(rom(), TestRomSize, WordsOfCellTexts({"E00", "0E0"}));
         }},
        {"import palette", true, [&] { ImportPalette(rom(), TestRomSize, folder / "p.kstpal"); }},
        {"own picture", true, [&] { InsertPicture(rom(), TestRomSize, folder / "pic.bin"); }},
        {"export palette", true, [&] { ExportPalette(rom(), TestRomSize, folder / "out.kstpal"); }},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.what);
        WriteTestFile(rom(), MakeTestRom());
        if (op.needsIntro) InsertIntro(rom(), TestRomSize, payload());
        const Bytes before = ReadTestFile(rom());
        const auto namesBefore = folder.Names();
        int failingStep = 0;
        for (;; ++failingStep) {
            SCOPED_TRACE(failingStep);
            bool hit = false;
            fixtures::FailWriteStep(failingStep, hit);
            try {
                op.action();
            } catch (const Error& e) {
                EXPECT_TRUE(hit) << e.what();
                EXPECT_EQ(e.kind(), ErrorKind::Io);
            }
            testing::SetWriteFaultHook({});
            if (!hit) break;
            EXPECT_TRUE(ReadTestFile(rom()) == before);
            EXPECT_EQ(folder.Names(), namesBefore);
        }
        EXPECT_GE(failingStep, 5);  // several steps were failed in turn
        if (std::string(op.what) != "export palette") {
            EXPECT_FALSE(ReadTestFile(rom()) == before);
        }
    }
}

}  // namespace
}  // namespace kestrane
