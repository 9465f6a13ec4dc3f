// The whole road of one use against real files, checking the ROM image byte by byte.
#include <QCheckBox>
#include <QMouseEvent>

#include "GuiFixture.h"
#include "app/PathText.h"
#include "picture/Picture.h"
#include "picture/PixelMap.h"

namespace kestrane::test {
namespace {

// Whole sessions of the window, from opening a ROM image to writing it.
using Workflow = GuiFixture;

constexpr size_t RomBytes = 0x80000;
constexpr size_t Block = RomBytes;  // the intro block starts at the ROM's size

Bytes Slice(const Bytes& bytes, size_t from, size_t count) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

TEST_F(Workflow, WholeWorkflowWritesTheRomImage) {
    const Bytes original = MakeRom(RomBytes);
    const auto rom = WriteFile("game.gen", original);
    const Bytes payloadBytes = ReadFile(*payload);

    // Open Rom.
    OpenRom(rom);
    EXPECT_EQ(TextOf("Edit1"), QStringLiteral("game.gen"));
    EXPECT_EQ(dialogs.filters["OpenDialog1"],
              QStringLiteral("Genesis (*.gen)|*.gen|Binary file (*.bin)|*.bin|All files|*.*"));
    EXPECT_EQ(ReadFile(rom), original);  // measured, not changed

    // Insert Intro: the payload appended, byte 0 cleared, the reset vector copied.
    Click("BitBtn2");
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList({QStringLiteral("beep"),
                           QStringLiteral("message: Work is complete!\r\n\r\nNow insert intro pointer!")}));
    Bytes image = ReadFile(rom);
    ASSERT_EQ(image.size(), RomBytes + payloadBytes.size());
    EXPECT_EQ(image[0], 0x00);
    EXPECT_EQ(Slice(image, 4, 4), Slice(original, 4, 4));
    EXPECT_EQ(Slice(image, Block + 320, 4), Bytes({0x00, 0x00, 0x02, 0x00}));
    EXPECT_EQ(Slice(image, Block + 864, 64), Slice(payloadBytes, 864, 64));
    EXPECT_EQ(TextOf("Edit2"), QStringLiteral("Intro pointer: 80000"));
    EXPECT_EQ(TextOf("StaticText2"), QStringLiteral("Palette address: 80360"));
    EXPECT_EQ(TextOf("StaticText3"), QStringLiteral("Logo address: 88620"));
    // The cells show the payload's palette: texts and the colours made from them.
    const std::array<const char*, 16> texts = {"EEE", "E00", "0E0", "00E", "E0E", "000", "111", "FFF",
                                               "E02", "246", "864", "ACE", "ECA", "222", "444", "888"};
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(Cell(i)->text(), QString::fromLatin1(texts[i - 1])) << i;
    EXPECT_EQ(Cell(1)->CellColor(), MakeColor(224, 224, 224));
    EXPECT_EQ(Cell(2)->CellColor(), MakeColor(0, 0, 224));
    EXPECT_EQ(Cell(4)->CellColor(), MakeColor(224, 0, 0));
    EXPECT_EQ(Cell(7)->CellColor(), MakeColor(16, 16, 16));
    EXPECT_EQ(Cell(9)->CellColor(), MakeColor(32, 0, 224));
    EXPECT_EQ(form->Document().PaletteRead()[0], 0x0E);
    EXPECT_EQ(form->Document().PaletteRead()[1], 0xEE);

    // Insert intro pointer: the reset vector is the ROM size, big-endian; no beep.
    Click("BitBtn4");
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList({QStringLiteral("message: Insertion complete!\r\n\r\nTry to open Rom!")}));
    image = ReadFile(rom);
    EXPECT_EQ(Slice(image, 4, 4), Bytes({0x00, 0x08, 0x00, 0x00}));

    // Edit cell 1: the dialog opens black, then remembers the colour confirmed last.
    dialogs.ExpectColor(QColor(255, 0, 0), QColor(Qt::black));
    DoubleClickCell(1);
    EXPECT_EQ(Cell(1)->text(), QStringLiteral("11F"));
    EXPECT_EQ(Cell(1)->CellColor(), MakeColor(255, 0, 0));
    MoveOverCell(1);
    EXPECT_EQ(Cell(1)->toolTip(), QStringLiteral("R:255 G:0 B:0"));
    dialogs.ExpectColor(std::nullopt, QColor(255, 0, 0));  // cancelled: cell 2 stays
    DoubleClickCell(2);
    EXPECT_EQ(Cell(2)->text(), QStringLiteral("E00"));

    // Save palette: the cell texts as words.
    Click("Button2");
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList({QStringLiteral("beep"), QStringLiteral("message:      Palette saved!     ")}));
    image = ReadFile(rom);
    EXPECT_EQ(Slice(image, Block + 864, 4), Bytes({0x01, 0x1F, 0x0E, 0x00}));

    // Export the palette, change the ROM's, import the file back.
    dialogs.ExpectSave(QStringLiteral("SaveDialog1"), QPathOf("my.kstpal"));
    Click("Button6");
    EXPECT_EQ(dialogs.suffixes["SaveDialog1"], QStringLiteral("*.kstpal"));
    EXPECT_EQ(dialogs.TakeLog(), QStringList({QStringLiteral("beep"),
                                              QStringLiteral("message: Palette file my.kstpal exported!")}));
    const Bytes exported = ReadFile(PathOf("my.kstpal"));
    EXPECT_EQ(exported, Slice(image, Block + 864, 64));
    dialogs.ExpectColor(QColor(0, 0, 0), QColor(255, 0, 0));
    DoubleClickCell(1);
    EXPECT_EQ(Cell(1)->text(), QStringLiteral("111"));
    Click("Button2");
    dialogs.TakeLog();
    dialogs.ExpectOpen(QStringLiteral("OpenDialog2"), QPathOf("my.kstpal"));
    Click("Button5");
    EXPECT_EQ(dialogs.TakeLog(), QStringList({QStringLiteral("beep"),
                                              QStringLiteral("message: Palette file my.kstpal imported!")}));
    EXPECT_EQ(Slice(ReadFile(rom), Block + 864, 64), exported);
    EXPECT_EQ(Cell(1)->text(), QStringLiteral("11F"));  // the reload ran inside the import
    EXPECT_EQ(Cell(1)->CellColor(), MakeColor(240, 16, 16));

    // Open a bitmap: white background, a red band; transparent colour 1 keeps white.
    Bitmap picture = Plain({255, 255, 255});
    for (int y = 100; y < 124; ++y) {
        for (int x = 0; x < 320; ++x) picture.SetPixel(x, y, {255, 0, 0});
    }
    const auto bitmap = WriteBitmap("logo.bmp", picture);
    OpenBitmap(bitmap);
    EXPECT_EQ(dialogs.filters["OpenDialog4"], QStringLiteral("Image (*.bmp)|*.bmp|All files|*.*|"));
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
    const auto workingCopy = PathOf("logo.bmp_\xD1\x81opy");
    ASSERT_TRUE(std::filesystem::exists(workingCopy));
    EXPECT_EQ(ReadFile(workingCopy).size(), 35958u);
    // Marks: only white (index 15, "16") and red (index 9, "10") are used.
    for (int index = 0; index < 16; ++index) {
        SCOPED_TRACE(index);
        const QColor mark =
            Find<QLabel>("StaticText" + std::to_string(19 - index))->palette().color(QPalette::Window);
        EXPECT_EQ(mark == QColor(0, 255, 0), index != 15 && index != 9);
    }

    // Convert: the pixel map is what the core makes of the picture; the working copy goes.
    dialogs.ExpectSave(QStringLiteral("SaveDialog2"), QPathOf("logo.bin"));
    Click("Button4");
    EXPECT_EQ(dialogs.suffixes["SaveDialog2"], QStringLiteral("*.bin"));
    EXPECT_EQ(dialogs.TakeLog(), QStringList({QStringLiteral("message: Pixel Map logo.bin saved!")}));
    const Bytes pixelMap = ReadFile(PathOf("logo.bin"));
    ASSERT_EQ(pixelMap.size(), 35840u);
    EXPECT_EQ(pixelMap, PictureToPixelMap(form->Image1Picture(), false));
    EXPECT_EQ(pixelMap[0], 0x00);  // white becomes the transparent entry 0
    EXPECT_FALSE(std::filesystem::exists(workingCopy));

    // Own picture: the pixel map lands at the picture area.
    dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("logo.bin"));
    Click("BitBtn7");
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList({QStringLiteral("beep"), QStringLiteral("message: Work complete!")}));
    image = ReadFile(rom);
    EXPECT_EQ(Slice(image, Block + 992, pixelMap.size()), pixelMap);
    EXPECT_EQ(form->Document().PictureSize(), 35840);

    // Intro parameters: speed 32 and auto-rewind.
    Click("Button11");
    Find<QCheckBox>("CheckBox8")->setChecked(true);
    Click("Button9");
    EXPECT_EQ(dialogs.TakeLog(), QStringList({QStringLiteral("beep"),
                                              QStringLiteral("message:      Intro parameters saved!     ")}));
    const Bytes finalImage = ReadFile(rom);
    EXPECT_EQ(finalImage[Block + 698], 0x20);
    EXPECT_EQ(finalImage[Block + 691], 0xF1);
    // Nothing else of the game moved: its bytes past the header are as they were.
    EXPECT_EQ(Slice(finalImage, 8, RomBytes - 8), Slice(original, 8, RomBytes - 8));
    EXPECT_EQ(finalImage.size(), RomBytes + payloadBytes.size());
}

TEST_F(Workflow, OwnPictureRefusesFilesPastTheArea) {
    const auto rom = WriteFile("game.bin", MakeRom(0x20000));
    OpenRom(rom);
    InsertIntro();
    InsertPointer();
    const Bytes before = ReadFile(rom);
    struct Case {
        size_t size;
        bool accepted;
    };
    for (const Case& c : {Case{36353, false}, Case{36352, true}, Case{0, true}}) {
        SCOPED_TRACE(c.size);
        WriteFile("map.bin", Bytes(c.size, 0xAB));
        dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("map.bin"));
        Click("BitBtn7");
        if (c.accepted) {
            EXPECT_EQ(dialogs.TakeLog(),
                      QStringList({QStringLiteral("beep"), QStringLiteral("message: Work complete!")}));
        } else {
            EXPECT_EQ(dialogs.TakeLog(),
                      QStringList({QStringLiteral("message: Error! File size > 36352 bites!")}));
            EXPECT_EQ(ReadFile(rom), before);
        }
    }
    EXPECT_EQ(ReadFile(rom)[0x20000 + 992 + 36351], 0xAB);
    // A cancelled dialog shows nothing at all.
    dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), std::nullopt);
    Click("BitBtn7");
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
}

TEST_F(Workflow, OddLengthRomStartsTheIntroOnAnEvenAddress) {
    const auto rom = WriteFile("odd.bin", MakeRom(0x7FFFF));
    OpenRom(rom);
    EXPECT_EQ(form->Document().RomSize(), 0x80000);
    InsertIntro();
    InsertPointer();
    EXPECT_EQ(TextOf("Edit2"), QStringLiteral("Intro pointer: 80000"));
    const Bytes image = ReadFile(rom);
    EXPECT_EQ(Slice(image, 4, 4), Bytes({0x00, 0x08, 0x00, 0x00}));
    EXPECT_EQ(Slice(image, 0x80000 + 864, 2), Bytes({0x0E, 0xEE}));
}

TEST_F(Workflow, ReloadAndSaveBitmapFollowTheOptions) {
    const auto bitmap = WriteBitmap("white.bmp", Plain({255, 255, 255}));
    OpenBitmap(bitmap);
    // Transparent colour 5 turns white into yellow (index 11) on reload.
    for (int i = 0; i < 4; ++i) Click("Button8");
    Click("BitBtn8");
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
    const Bitmap& shown = form->Image1Picture();
    EXPECT_EQ(shown.GetPixel(0, 0), (Rgb{255, 255, 0}));
    const Bytes copy = ReadFile(WorkingCopyPath(bitmap));
    EXPECT_EQ(copy[118], 0xBB);
    dialogs.ExpectSave(QStringLiteral("SaveDialog3"), QPathOf("saved.bmp"));
    Click("BitBtn9");
    EXPECT_EQ(dialogs.suffixes["SaveDialog3"], QStringLiteral("*.bmp"));
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
    EXPECT_EQ(ReadFile(PathOf("saved.bmp")).size(), 35958u);
    // The reload of a file that vanished reports it and rewrites the copy from the picture shown.
    std::filesystem::remove(bitmap);
    Click("BitBtn8");
    const QStringList log = dialogs.TakeLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("message: Errors: \r"))) << log[0].toStdString();
    EXPECT_EQ(ReadFile(WorkingCopyPath(bitmap)), copy);
    EXPECT_EQ(Enabled(), Plus(AlwaysEnabled(), {"BitBtn5", "Button4", "BitBtn8", "BitBtn9"}));
}

}  // namespace
}  // namespace kestrane::test

namespace kestrane::test {
namespace {

// Convert bmp to bin turns the picture the window prepared and shows into the pixel map,
// not the file beside it: a working copy written over by another program since gives the
// same map, and goes as before.
TEST_F(Workflow, ConvertTurnsThePicturePreparedIntoThePixelMap) {
    const auto bitmap = WriteBitmap("red.bmp", Plain({255, 0, 0}));
    OpenBitmap(bitmap);
    ASSERT_EQ(dialogs.TakeLog(), QStringList());
    const Bitmap prepared = form->Image1Picture();
    WriteFileAtomically(WorkingCopyPath(bitmap),
                        EncodeWorkingCopy(PreparePicture(Plain({0, 0, 255}), {}).bitmap));
    dialogs.ExpectSave(QStringLiteral("SaveDialog2"), QPathOf("red.bin"));
    Click("Button4");
    EXPECT_EQ(dialogs.TakeLog(), QStringList{QStringLiteral("message: Pixel Map red.bin saved!")});
    EXPECT_EQ(ReadFile(PathOf("red.bin")), PictureToPixelMap(prepared, false));
    EXPECT_FALSE(std::filesystem::exists(WorkingCopyPath(bitmap)));
}

TEST_F(Workflow, ImportOfShortPaletteFilesReplacesOnlyWhatTheyHold) {
    const auto rom = WriteFile("game.bin", MakeRom(0x20000));
    OpenRom(rom);
    InsertIntro();
    const Bytes before = ReadFile(rom);
    struct Case {
        const char* name;
        Bytes file;
    };
    const std::vector<Case> cases = {{"empty.kstpal", {}}, {"words.kstpal", Bytes(32, 0x0A)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.name, c.file);
        dialogs.ExpectOpen(QStringLiteral("OpenDialog2"), QPathOf(c.name));
        Click("Button5");
        EXPECT_EQ(dialogs.TakeLog(),
                  QStringList({QStringLiteral("beep"), QStringLiteral("message: Palette file ") +
                                                           QString::fromLatin1(c.name) +
                                                           QStringLiteral(" imported!")}));
        const Bytes after = ReadFile(rom);
        EXPECT_EQ(Slice(after, 0x20000 + 864, c.file.size()), c.file);
        EXPECT_EQ(Slice(after, 0x20000 + 864 + c.file.size(), 64 - c.file.size()),
                  Slice(before, 0x20000 + 864 + c.file.size(), 64 - c.file.size()));
    }
    EXPECT_EQ(Cell(16)->text(), QStringLiteral("A0A"));  // the reload shows the imported words
}

}  // namespace
}  // namespace kestrane::test
