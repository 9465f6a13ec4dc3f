// The window's document without a window: what it keeps across commands, what the guard
// compares, that a failed command leaves it as it was, and that a command writes only the
// file whose bytes it read.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "MoreColoursFixtures.h"
#include "RomFixtures.h"
#include "app/IntroDocument.h"
#include "app/RomCommand.h"
#include "picture/PixelMap.h"
#include "rom/intro/IntroLayout.h"
#include "rom/intro/MoreColoursPart.h"
#include "rom/intro/PictureArea.h"
#include "util/ByteAccess.h"
#include "util/Error.h"
#include "util/HexText.h"

namespace kestrane::test {
namespace {

namespace fs = std::filesystem;
using app::IntroDocument;
using fixtures::MakeTestPayload;
using fixtures::MakeTestRom;
using fixtures::TestRomSize;

std::shared_ptr<const Bytes> Share(Bytes bytes) {
    return std::make_shared<const Bytes>(std::move(bytes));
}

MeasuredRom Measured(const std::string& name, int64_t size) {
    MeasuredRom rom;
    rom.RomPath = fs::path("/games") / name;
    rom.RomFileName = name;
    rom.RomSize = size;
    rom.RomSizeSwapped = Swap32(static_cast<uint32_t>(size));
    return rom;
}

// A document after Open Rom and Insert Intro, as the window runs them, and the bytes written.
struct WithIntro {
    IntroDocument doc;
    Bytes image;
};
WithIntro OpenedWithIntro() {
    WithIntro result;
    const Bytes rom = MakeTestRom();
    result.doc.OpenRom(Measured("game.bin", TestRomSize), Share(rom));
    const Bytes payload = MakeTestPayload();
    const InstallStudy study = result.doc.StudyInsert(rom, static_cast<int64_t>(payload.size()));
    result.image = result.doc.InsertIntro(rom, payload, study).image;
    result.doc.IntroInserted();
    result.doc.ReloadPalette(result.image);
    result.doc.IntroCellsEnabled();
    result.doc.IntroInsertFinished();
    result.doc.Remember(Share(result.image));
    return result;
}

// What a failed command must not change.
auto Summary(const IntroDocument& doc) {
    return std::make_tuple(doc.RomPath(), doc.RomSize(), doc.ShownIntroPointer(), doc.Cells(),
                           doc.PaletteRead(), doc.Speed(), doc.AutoRewind(), doc.LinesChoice(), doc.Tracks(),
                           doc.RomBytes(), doc.BitmapPath(), doc.WorkingCopyWritten(),
                           doc.Picture().has_value(), doc.PictureShown(), doc.UnusedMarks());
}

// A 320x224 picture in bands of a few colours.
Bitmap Bands(int width = 320, int height = 224) {
    Bitmap picture(width, height, PixelFormat::Bpp24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int band = (x / 40 + y / 56) % 4;
            const Rgb colors[] = {{255, 255, 255}, {255, 0, 0}, {0, 0, 255}, {20, 200, 60}};
            picture.SetPixel(x, y, colors[band]);
        }
    }
    return picture;
}

TEST(IntroDocument, SpeedAndAutoRewindStayAsTheUserChoseThemUntilAnIntroIsReopened) {
    WithIntro w = OpenedWithIntro();
    IntroDocument& doc = w.doc;
    doc.StepSpeed(2);
    doc.ChooseAutoRewind(true);
    // Open Rom, of this image or another, and a ROM image that is gone keep them.
    doc.OpenRom(Measured("other.bin", 0x40000), Share(MakeTestRom(0x40000)));
    EXPECT_EQ(doc.Speed(), 48);
    EXPECT_TRUE(doc.AutoRewind());
    doc.ForgetRom();
    EXPECT_EQ(doc.Speed(), 48);
    EXPECT_TRUE(doc.AutoRewind());
    // Save intro parameters writes them into the intro the document has open.
    WithIntro again = OpenedWithIntro();
    doc.OpenRom(Measured("game.bin", TestRomSize), Share(MakeTestRom()));
    doc.IntroInserted();
    const Bytes saved = doc.SaveParameters(again.image);
    EXPECT_EQ(saved[TestRomSize + SpeedOffset], 48);
    EXPECT_EQ(saved[TestRomSize + RewindOffset], RewindOn);
    // Edit installed intro shows the intro's own values instead.
    Bytes pointed = PointAtIntro(saved, TestRomSize);
    pointed[TestRomSize + SpeedOffset] = 0x70;
    const std::optional<ReopenedRom> reopened = OpenInstalledIntro("/games/game.bin", pointed);
    ASSERT_TRUE(reopened);
    doc.OpenInstalledIntro(*reopened, Share(pointed));
    EXPECT_EQ(doc.Speed(), 0x70);
    EXPECT_TRUE(doc.AutoRewind());
    EXPECT_EQ(doc.Tracks().Rom(), app::RomTrack::PointerSet);
    EXPECT_EQ(doc.ShownIntroPointer(), TestRomSize);
}

// More colours: Auto palette's choices follow it on four lines, the user's lines kept aside;
// an intro reopened with a picture of more colours turns it on, one without turns it off.
TEST(IntroDocument, MoreColoursChooseFourLinesAndFollowTheReopenedIntro) {
    IntroDocument doc;
    doc.ChooseLines(2);
    PictureChoices choices = doc.AutoPaletteChoices(true);
    EXPECT_TRUE(choices.autoPalette);
    EXPECT_TRUE(choices.options.greyscale);
    EXPECT_EQ(choices.lines, 2);
    EXPECT_FALSE(choices.MoreColours());
    doc.ChooseMoreColours(true);
    choices = doc.AutoPaletteChoices(false);
    EXPECT_EQ(choices.lines, 4);
    EXPECT_TRUE(choices.shadow && choices.rowPalettes);
    EXPECT_FALSE(choices.exact);
    EXPECT_EQ(doc.LinesShown(), 4);
    EXPECT_EQ(doc.LinesChoice(), 2);
    doc.ChooseMoreColours(false);
    EXPECT_EQ(doc.LinesShown(), 2);

    // An intro of 2.0 with a picture of more colours in it, then with one of one line.
    const Bytes rom = MakeTestRom();
    Bytes image = rom;
    const Bytes payload = fixtures::MakeMoreColoursPayload();
    image.insert(image.end(), payload.begin(), payload.end());
    image = PointAtIntro(image, TestRomSize);
    Bytes more = image;
    ApplyPicture(more, TestRomSize, MoreColoursPixelMap(fixtures::TracedMoreColours(true, true)));
    Bytes plain = image;
    ApplyPicture(plain, TestRomSize, Bytes(static_cast<size_t>(PixelMapSize), 0x11));
    for (const bool shows : {true, false, true}) {
        SCOPED_TRACE(shows);
        const Bytes& reopened = shows ? more : plain;
        const std::optional<ReopenedRom> found = OpenInstalledIntro("/games/game.bin", reopened);
        ASSERT_TRUE(found);
        doc.OpenInstalledIntro(*found, Share(reopened));
        EXPECT_EQ(doc.MoreColoursChoice(), shows);
        EXPECT_EQ(doc.LinesShown(), shows ? 4 : 1);
        EXPECT_EQ(doc.AutoPaletteChoices(false).MoreColours(), shows);
    }
}

TEST(IntroDocument, TheGuardComparesTheBytesTheCommandRead) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        RomChange found;
    };
    const std::vector<Case> cases = {
        {"as the window left it", [](Bytes&) {}, RomChange::None},
        {"the palette area's second half",
         [](Bytes& b) { b[TestRomSize + PaletteOffset + PaletteSize] ^= 1; }, RomChange::None},
        {"the speed", [](Bytes& b) { b[TestRomSize + SpeedOffset] = 0x60; }, RomChange::IntroValues},
        {"a palette word", [](Bytes& b) { WriteBE16(b, TestRomSize + PaletteOffset + 8, 0x0246); },
         RomChange::IntroValues},
        {"the intro's program", [](Bytes& b) { b[TestRomSize + 10] ^= 0xFF; }, RomChange::Replaced},
        {"the game's header", [](Bytes& b) { b[0x150] ^= 0xFF; }, RomChange::Replaced},
        {"a byte longer", [](Bytes& b) { b.push_back(0); }, RomChange::Replaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WithIntro w = OpenedWithIntro();
        Bytes now = w.image;
        c.change(now);
        EXPECT_EQ(w.doc.CompareWith(now), c.found);
    }

    // The window's own write is no outside change: it remembers what it wrote.
    WithIntro w = OpenedWithIntro();
    w.doc.ChooseCellColor(3, MakeColor(255, 0, 0));
    const Bytes written = w.doc.SavePalette(w.image);
    EXPECT_EQ(w.doc.CompareWith(written), RomChange::IntroValues);
    w.doc.Remember(Share(written));
    EXPECT_EQ(w.doc.CompareWith(written), RomChange::None);

    // Another program's edit shows, but for what the user changed and has not saved.
    w.doc.ChooseCellColor(5, MakeColor(0, 0, 255));
    const std::string userCell5 = w.doc.Cells()[4].Text;
    Bytes edited = written;
    WriteBE16(edited, TestRomSize + PaletteOffset + 2 * 4, 0x0AAA);
    WriteBE16(edited, TestRomSize + PaletteOffset + 2 * 6, 0x0246);
    edited[TestRomSize + SpeedOffset] = 0x60;
    ASSERT_EQ(w.doc.CompareWith(edited), RomChange::IntroValues);
    w.doc.FollowOutsideChange(Share(edited));
    EXPECT_EQ(w.doc.Cells()[4].Text, userCell5);
    EXPECT_EQ(w.doc.Cells()[6].Text, "246");
    EXPECT_EQ(w.doc.Cells()[6].Color, CellTextToColor("246"));
    EXPECT_EQ(w.doc.Speed(), 0x60);
    EXPECT_EQ(w.doc.CompareWith(edited), RomChange::None);
    EXPECT_EQ(*w.doc.RomBytes(), edited);
}

TEST(IntroDocument, AFailedCommandLeavesTheDocumentAsItWas) {
    struct Case {
        const char* name;
        std::function<void(IntroDocument&, const Bytes&)> command;
    };
    const std::vector<Case> cases = {
        {"reload palette from an image cut short",
         [](IntroDocument& doc, const Bytes& image) {
             doc.ReloadPalette(std::span<const uint8_t>(image).first(TestRomSize + PaletteOffset + 10));
         }},
        {"edit installed intro of an intro past the image's end",
         [](IntroDocument& doc, const Bytes& image) {
             ReopenedRom rom{Measured("other.bin", TestRomSize), {}, 1};
             rom.RomSize = static_cast<int64_t>(image.size());
             doc.OpenInstalledIntro(rom, Share(image));
         }},
        {"a picture of another size",
         [](IntroDocument& doc, const Bytes&) {
             doc.PictureTaken(doc.PreparePicture(Bands(320, 200), {}), true);
         }},
        {"an auto palette of five lines",
         [](IntroDocument& doc, const Bytes&) {
             PictureChoices choices;
             choices.autoPalette = true;
             choices.lines = 5;
             doc.PictureTaken(doc.PreparePicture(Bands(), choices), false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WithIntro w = OpenedWithIntro();
        w.doc.StepSpeed(3);
        w.doc.ChooseCellColor(2, MakeColor(255, 0, 0));
        IntroDocument doc = w.doc;
        EXPECT_THROW(c.command(doc, w.image), Error);
        EXPECT_EQ(Summary(doc), Summary(w.doc));
    }
}

TEST(IntroDocument, ConvertBmpToBinConvertsThePictureTheDocumentHolds) {
    IntroDocument doc;
    doc.PictureOpening();
    doc.PictureChosen("/pictures/title.bmp");
    const Bitmap before = doc.PictureShown();
    IntroPicture prepared = doc.PreparePicture(Bands(), {});
    EXPECT_EQ(doc.PictureShown(), before);  // nothing shows until it is taken over
    const Bitmap reduced = prepared.bitmap;
    doc.PictureTaken(std::move(prepared), true);
    EXPECT_EQ(doc.PictureShown(), reduced);
    EXPECT_EQ(doc.Tracks().Picture(), app::PictureTrack::PictureLoaded);
    EXPECT_TRUE(doc.WorkingCopyWritten());
    // "invert colors" keeps the colour numbers; without it they are complemented.
    EXPECT_EQ(doc.ConvertedPixelMap(false), PictureToPixelMap(reduced, false));
    EXPECT_EQ(doc.ConvertedPixelMap(true), PictureToPixelMap(reduced, true));
    EXPECT_NE(doc.ConvertedPixelMap(false), doc.ConvertedPixelMap(true));
    doc.PictureConverted(true);
    EXPECT_FALSE(doc.Picture());
    EXPECT_FALSE(doc.WorkingCopyWritten());
    EXPECT_EQ(doc.Tracks().Picture(), app::PictureTrack::PictureConverted);

    // A picture with a palette of its own names palette entries: never complemented, its
    // lines behind the tiles, its line 0 in the cells.
    PictureChoices choices;
    choices.autoPalette = true;
    choices.lines = 4;
    IntroPicture own = doc.PreparePicture(Bands(), choices);
    const Bytes map = own.pixelMap;
    const PaletteLine words = *own.palette;
    doc.PictureTaken(std::move(own), false);
    EXPECT_TRUE(doc.WorkingCopyIndexesPalette());
    EXPECT_EQ(doc.ConvertedPixelMap(true), map);
    EXPECT_EQ(doc.ConvertedPixelMap(false), map);
    EXPECT_EQ(doc.CellWords(), words);
}

TEST(IntroDocument, ACommandWritesOnlyTheFileWhoseBytesItRead) {
    fixtures::TempFolder folder;
    const fs::path rom = folder / "game.bin";
    const Bytes original = MakeTestRom(0x20000);
    fixtures::WriteTestFile(rom, original);
    fixtures::WriteTestFile(folder / "other.bin", MakeTestRom(0x20002));

    // Another file put under the name after the command read the image: nothing is written
    // over it.
    {
        app::RomCommand command(rom, app::RomCommand::Access::Write);
        EXPECT_EQ(*command.Image(), original);
        fs::rename(folder / "other.bin", rom);
        Bytes changed = original;
        changed[5] ^= 0xFF;
        EXPECT_THROW(command.Write(std::move(changed)), Error);
    }
    EXPECT_EQ(fixtures::ReadTestFile(rom), MakeTestRom(0x20002));

    // Written, the command's bytes are those it wrote; a command that only reads never writes.
    {
        app::RomCommand command(rom, app::RomCommand::Access::Write);
        Bytes changed = *command.Image();
        changed[7] = 0x42;
        command.Write(changed);
        EXPECT_EQ(*command.Image(), changed);
        EXPECT_EQ(fixtures::ReadTestFile(rom), changed);
    }
    app::RomCommand reading(rom, app::RomCommand::Access::Read);
    EXPECT_THROW(reading.Write(Bytes(10)), Error);

    // A read-only image: read, but refused to a command that writes, before anything is read.
    fixtures::SetReadOnly(rom, true);
    EXPECT_NO_THROW(app::RomCommand(rom, app::RomCommand::Access::Read));
    EXPECT_THROW(app::RomCommand(rom, app::RomCommand::Access::Write), Error);
    fixtures::SetReadOnly(rom, false);
}

}  // namespace
}  // namespace kestrane::test
