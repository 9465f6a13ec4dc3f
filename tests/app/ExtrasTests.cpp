// The Extras row below the main window's controls: Edit installed intro, Preview, Export
// patch..., Run in emulator, Auto palette, and the ROM checks of Insert Intro.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <fstream>

#include "PatchAppliers.h"
#include "GuiFixture.h"
#include "app/PathText.h"
#include "i18n/Texts.h"
#include "palette/ColorWord.h"
#include "rom/intro/LineExtension.h"
#include "picture/AutoPalette.h"
#include "rom/intro/PictureArea.h"
#include "picture/Picture.h"
#include "picture/PixelMap.h"
#include "rom/intro/IntroLayout.h"
#include "rom/Patch.h"
#include "rom/intro/Preview.h"

namespace kestrane::test {
namespace {

namespace fs = std::filesystem;
using app::PictureTrack;
using app::RomTrack;
using i18n::Language;
using i18n::TextId;

constexpr size_t RomBytes = 0x80000;

Names PointerSetEnabled() {
    return Plus(
        Plus(AlwaysEnabled(), {"BitBtn5", "BitBtn7", "Button1", "Button2", "Button5", "Button6", "Button9"}),
        Cells());
}

// A picture with many colours: gradients in both directions and a band of grey.
Bitmap Gradient() {
    Bitmap picture(320, 224, PixelFormat::Bpp24);
    for (int y = 0; y < 224; ++y) {
        for (int x = 0; x < 320; ++x) {
            const auto r = static_cast<uint8_t>(x * 255 / 319);
            const auto g = static_cast<uint8_t>(y * 255 / 223);
            const auto b = static_cast<uint8_t>(y < 112 ? 200 : 40);
            picture.SetPixel(x, y, y > 200 ? Rgb{r, r, r} : Rgb{r, g, b});
        }
    }
    return picture;
}

class Extras : public GuiFixture {
  public:
    void EditIntro(const fs::path& rom) {
        dialogs.ExpectOpen(QStringLiteral("OpenDialog1"), app::FromPath(rom));
        Click("EditIntroButton");
    }
    std::array<std::string, 16> CellTexts() const {
        std::array<std::string, 16> texts;
        for (int i = 1; i <= 16; ++i) texts[i - 1] = Cell(i)->text().toStdString();
        return texts;
    }
    // What the console shows for the ROM's tiles with the words the cells hold.
    Bitmap ScreenWithCells(const fs::path& rom) const {
        const Bytes image = ReadFile(rom);
        const auto start = static_cast<size_t>(form->Document().RomSize() + PictureOffset);
        const std::span<const uint8_t> tiles(image.data() + start, static_cast<size_t>(PixelMapSize));
        return RenderIntroScreen(tiles, WordsOfCellTexts(CellTexts()));
    }
    bool PreviewShown() const {
        return form->PreviewWindow() != nullptr && form->PreviewWindow()->isVisible();
    }
};

// ---- Edit installed intro.

TEST_F(Extras, EditInstalledIntroOpensAtTheIntroInThePointerSetState) {
    const auto rom = PatchedRom("game.gen");
    const Bytes before = ReadFile(rom);
    EditIntro(rom);
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
    EXPECT_EQ(dialogs.filters["OpenDialog1"],
              QStringLiteral("Genesis (*.gen)|*.gen|Binary file (*.bin)|*.bin|All files|*.*"));
    EXPECT_EQ(form->Document().RomSize(), static_cast<int64_t>(RomBytes));
    EXPECT_EQ(form->Tracks().Rom(), RomTrack::PointerSet);
    EXPECT_EQ(Enabled(), PointerSetEnabled());
    EXPECT_EQ(TextOf("Edit1"), QStringLiteral("game.gen"));
    EXPECT_EQ(TextOf("Edit2"), QStringLiteral("Intro pointer: 80000"));
    EXPECT_EQ(TextOf("StaticText2"), QStringLiteral("Palette address: 80360"));
    EXPECT_EQ(TextOf("StaticText3"), QStringLiteral("Logo address: 88620"));
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Cell(i)->text().toStdString(), ColorWordToText(PayloadPalette[i - 1]));
        EXPECT_EQ(Cell(i)->CellColor(), CellTextToColor(Cell(i)->text().toStdString()) & 0xFFFFFFu);
    }
    EXPECT_EQ(ReadFile(rom), before);  // opening writes nothing
    // Open Rom on the same image keeps its old meaning: a new intro behind the file.
    OpenRom(rom);
    EXPECT_EQ(form->Document().RomSize(), static_cast<int64_t>(before.size()));
    EXPECT_EQ(form->Tracks().Rom(), RomTrack::RomOpen);
}

TEST_F(Extras, EditInstalledIntroRefusesImagesWithoutOne) {
    struct Case {
        const char* name;
        std::function<fs::path(Extras&)> make;
    };
    const std::vector<Case> cases = {
        {"plain game", [](Extras& t) { return t.WriteFile("plain.bin", MakeRom(RomBytes)); }},
        {"intro inserted but not pointed at",
         [](Extras& t) {
             const auto rom = t.WriteFile("half.bin", MakeRom(RomBytes));
             t.OpenRom(rom);
             t.InsertIntro();
             t.MakeForm();
             return rom;
         }},
        {"tiny file", [](Extras& t) { return t.WriteFile("tiny.bin", Bytes(3, 0)); }},
    };
    for (Language language : {Language::English, Language::Russian}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const fs::path rom = c.make(*this);
            const auto other = WriteFile("other.bin", MakeRom(0x40000));
            OpenRom(other);
            if (language == Language::Russian) Click("BitBtn5");
            const Names enabled = Enabled();
            const Bytes bytes = ReadFile(rom);
            EditIntro(rom);
            EXPECT_EQ(dialogs.TakeLog(),
                      QStringList({QStringLiteral("message: ") + T(TextId::NoInstalledIntro, language)}));
            EXPECT_EQ(form->Document().RomPath(), other);
            EXPECT_EQ(form->Document().RomSize(), 0x40000);
            EXPECT_EQ(TextOf("Edit1"), QStringLiteral("other.bin"));
            EXPECT_EQ(Enabled(), enabled);
            EXPECT_EQ(ReadFile(rom), bytes);
            MakeForm();
        }
    }
    // A file that cannot be read is an error, and the window stays as it was.
    dialogs.ExpectOpen(QStringLiteral("OpenDialog1"), QPathOf("missing.bin"));
    Click("EditIntroButton");
    const QStringList log = dialogs.TakeLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("error: "))) << log[0].toStdString();
    EXPECT_EQ(form->Tracks().Rom(), RomTrack::NoRom);
    // Cancelled: nothing at all.
    dialogs.ExpectOpen(QStringLiteral("OpenDialog1"), std::nullopt);
    Click("EditIntroButton");
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
}

// An intro of Kestrane's own that the file ends inside of (a ROM image cut short in its
// picture) is refused as damaged in the window's language, saying how much of it is there;
// the window stays as it was.
TEST_F(Extras, EditInstalledIntroRefusesACutShortIntroInEitherLanguage) {
    const fs::path rom = PatchedRom("game.gen");
    Bytes cut = ReadFile(rom);
    cut.resize(RomBytes + 19148);
    WriteFile("game.gen", cut);
    const auto other = WriteFile("other.bin", MakeRom(0x40000));
    const std::pair<Language, QString> said[] = {
        {Language::English,
         QStringLiteral("error: The intro at 0x80000 in \"game.gen\" is damaged: the file ends after 19148 of its "
                        "37344 bytes, so it cannot be edited.")},
        {Language::Russian,
         QStringLiteral("error: Интро по адресу 0x80000 в «game.gen» повреждено: файл кончается после 19148 из его "
                        "37344 байт, поэтому его нельзя изменить.")},
    };
    for (const auto& [language, message] : said) {
        SCOPED_TRACE(static_cast<int>(language));
        OpenRom(other);
        if (language == Language::Russian) Click("BitBtn5");
        const Names enabled = Enabled();
        EditIntro(rom);
        EXPECT_EQ(dialogs.TakeLog(), QStringList({message}));
        EXPECT_EQ(form->Document().RomPath(), other);
        EXPECT_EQ(form->Document().RomSize(), 0x40000);
        EXPECT_EQ(Enabled(), enabled);
        EXPECT_EQ(ReadFile(rom), cut);
        MakeForm();
    }
}

// The commands after Edit installed intro, run on a ROM image patched the day before,
// give the bytes of the same commands run straight after the insert.
TEST_F(Extras, EditingAfterReopeningGivesTheBytesOfOneRun) {
    WriteFile("map.bin", [] {
        Bytes map(static_cast<size_t>(PixelMapSize));
        for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint8_t>(i * 31 + 7);
        return map;
    }());
    WriteFile("pal.kstpal", Bytes{0x01, 0x23, 0x04, 0x56, 0x07, 0x89});
    auto commands = [this] {
        dialogs.ExpectColor(QColor(255, 0, 0));
        DoubleClickCell(3);
        Click("Button2");
        dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("map.bin"));
        Click("BitBtn7");
        Click("Button11");
        Find<QCheckBox>("CheckBox8")->setChecked(true);
        Click("Button9");
        dialogs.ExpectOpen(QStringLiteral("OpenDialog2"), QPathOf("pal.kstpal"));
        Click("Button5");
        dialogs.ExpectColor(QColor(0, 128, 255));
        DoubleClickCell(16);
        Click("Button2");
        dialogs.TakeLog();
    };

    const auto oneRun = WriteFile("one.bin", MakeRom(RomBytes));
    OpenRom(oneRun);
    InsertIntro();
    InsertPointer();
    commands();

    const auto twoRuns = PatchedRom("two.bin");
    EditIntro(twoRuns);
    commands();
    EXPECT_EQ(ReadFile(twoRuns), ReadFile(oneRun));
    EXPECT_EQ(ReadFile(twoRuns).size(), RomBytes + 37344);  // no second intro behind the first
}

TEST_F(Extras, EditInstalledIntroShowsItsPlaybackBytesAndSaveKeepsThem) {
    struct Case {
        uint8_t speedByte, rewindByte;
        const char* shownSpeed;
        bool shownRewind;
        uint8_t savedSpeed, savedRewind;
    };
    const Case cases[] = {
        {0x40, 0xF1, "64", true, 0x40, 0xF1},
        {0x00, 0x01, "0", false, 0x00, 0x01},
        {0xF0, 0x01, "240", false, 0xF0, 0x01},
        // A byte from another tool: the intro ignores the low nibble, and only 0xF1 rewinds.
        {0x35, 0x00, "48", false, 0x30, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownSpeed);
        const auto rom = PatchedRom("game.bin");
        Bytes image = ReadFile(rom);
        image[RomBytes + 698] = c.speedByte;
        image[RomBytes + 691] = c.rewindByte;
        WriteFile("game.bin", image);
        // The window's boxes start elsewhere, as after another ROM.
        Find<QCheckBox>("CheckBox8")->setChecked(!c.shownRewind);
        Click("Button11");
        EditIntro(rom);
        EXPECT_EQ(TextOf("Edit4"), QString::fromLatin1(c.shownSpeed));
        EXPECT_EQ(Find<QCheckBox>("CheckBox8")->isChecked(), c.shownRewind);
        Click("Button9");
        dialogs.TakeLog();
        const Bytes saved = ReadFile(rom);
        EXPECT_EQ(saved[RomBytes + 698], c.savedSpeed);
        EXPECT_EQ(saved[RomBytes + 691], c.savedRewind);
    }
}

// ---- Preview.

TEST_F(Extras, PreviewShowsTheInstalledIntroAndFollowsEveryChange) {
    const auto rom = WriteFile("game.bin", MakeRom(RomBytes));
    EXPECT_FALSE(Find<QWidget>("PreviewButton")->isEnabled());
    OpenRom(rom);
    EXPECT_FALSE(Find<QWidget>("PreviewButton")->isEnabled());  // no intro block yet
    InsertIntro();
    Click("PreviewButton");
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
    ASSERT_TRUE(PreviewShown());
    EXPECT_EQ(form->PreviewWindow()->objectName(), QStringLiteral("PreviewWindow"));
    EXPECT_EQ(form->PreviewPicture(), RenderInstalledIntro(ReadFile(rom), RomBytes));
    const auto* image = form->PreviewWindow()->findChild<QLabel*>(QStringLiteral("PreviewImage"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixmap().size(), QSize(640, 448));  // twice the screen

    // A cell edit shows at once, before it is saved; the ROM image is not touched.
    const Bytes saved = ReadFile(rom);
    const Bitmap beforeEdit = form->PreviewPicture();
    dialogs.ExpectColor(QColor(255, 0, 0));
    DoubleClickCell(2);
    EXPECT_NE(form->PreviewPicture(), beforeEdit);
    EXPECT_EQ(form->PreviewPicture(), ScreenWithCells(rom));
    EXPECT_EQ(ReadFile(rom), saved);
    // Reload palette drops the edit, in the preview too.
    Click("Button1");
    EXPECT_EQ(form->PreviewPicture(), beforeEdit);

    // Import palette, then a new picture: the preview is what the ROM image now shows.
    WriteFile("pal.kstpal", Bytes{0x00, 0x00, 0x0E, 0xEE, 0x00, 0xE0});
    dialogs.ExpectOpen(QStringLiteral("OpenDialog2"), QPathOf("pal.kstpal"));
    Click("Button5");
    EXPECT_EQ(dialogs.TakeLog().size(), 2);
    EXPECT_EQ(form->PreviewPicture(), RenderInstalledIntro(ReadFile(rom), RomBytes));
    InsertPointer();
    WriteFile("map.bin", Bytes(static_cast<size_t>(PixelMapSize), 0x12));
    dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("map.bin"));
    Click("BitBtn7");
    dialogs.TakeLog();
    const Bitmap striped = RenderInstalledIntro(ReadFile(rom), RomBytes);
    EXPECT_EQ(form->PreviewPicture(), striped);
    EXPECT_EQ(striped.GetPixel(0, 0), ConsoleColorOfWord(0x0EEE));  // entry 1: the imported word
    EXPECT_EQ(striped.GetPixel(1, 0), ConsoleColorOfWord(0x00E0));  // entry 2

    // Edit installed intro of another patched image redraws it; a closed preview stays closed.
    dialogs.TakeLog();
    form->PreviewWindow()->close();
    const auto other = WriteFile("other.bin", MakeRom(0x40000));
    OpenRom(other);
    InsertIntro();
    InsertPointer();
    EditIntro(rom);
    EXPECT_FALSE(PreviewShown());
    Click("PreviewButton");
    EXPECT_EQ(form->PreviewPicture(), striped);
    EditIntro(other);
    EXPECT_EQ(form->PreviewPicture(), RenderInstalledIntro(ReadFile(other), 0x40000));
    // Open Rom: no intro block to show yet, so the preview of the last one goes away.
    OpenRom(WriteFile("third.bin", MakeRom(0x20000)));
    EXPECT_FALSE(PreviewShown());
    EXPECT_FALSE(Find<QWidget>("PreviewButton")->isEnabled());
}

// The prepared picture shows only while Convert bmp to bin can use it, as Convert would
// make its map: Invert colors redraws the preview, and a cancelled Open 320x224 bmp leaves
// the intro's own tiles.
TEST_F(Extras, PreviewShowsThePictureConvertWouldUse) {
    OpenRom(WriteFile("game.bin", MakeRom(RomBytes)));
    InsertIntro();
    Click("PreviewButton");
    const Bitmap installed = form->PreviewPicture();
    OpenBitmap(WriteBitmap("pic.bmp", Gradient()));
    const Bitmap prepared = form->PreviewPicture();
    ASSERT_NE(prepared, installed);

    Click("CheckBox7");
    const Bitmap inverted = form->PreviewPicture();
    EXPECT_NE(inverted, prepared);
    Click("PreviewButton");
    EXPECT_EQ(form->PreviewPicture(), inverted);
    Click("CheckBox7");
    EXPECT_EQ(form->PreviewPicture(), prepared);

    dialogs.ExpectOpen(QStringLiteral("OpenDialog4"), std::nullopt);
    Click("Button3");
    EXPECT_FALSE(Find<QWidget>("Button4")->isEnabled());
    EXPECT_EQ(form->PreviewPicture(), installed);
    Click("PreviewButton");
    EXPECT_EQ(form->PreviewPicture(), installed);
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
}

TEST_F(Extras, PreviewOfARomThatCannotBeReadIsAnErrorAndShowsNoWindow) {
    const auto rom = WriteFile("game.bin", MakeRom(0x20000));
    OpenRom(rom);
    InsertIntro();
    // A folder under the ROM image's name: nothing to read.
    fs::remove(rom);
    fs::create_directory(rom);
    Click("PreviewButton");
    const QStringList log = dialogs.TakeLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("error: ")) && log[0].contains(QStringLiteral("game.bin")))
        << log[0].toStdString();
    EXPECT_FALSE(PreviewShown());
}

// ---- Export patch.

TEST_F(Extras, ExportedPatchesRebuildThePatchedRom) {
    struct Case {
        const char* file;
        std::function<Bytes(const Bytes&, const Bytes&)> apply;
    };
    const std::vector<Case> cases = {
        {"game.bps", [](const Bytes& patch, const Bytes& source) { return extras::ApplyBps(patch, source); }},
        {"game.IPS", [](const Bytes& patch, const Bytes& source) { return extras::ApplyIps(patch, source); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MakeForm();
        const Bytes original = MakeRom(RomBytes);
        const auto rom = WriteFile("game.bin", original);
        OpenRom(rom);
        InsertIntro();
        InsertPointer();
        dialogs.ExpectColor(QColor(0, 255, 0));
        DoubleClickCell(5);
        Click("Button2");
        dialogs.TakeLog();
        dialogs.ExpectSave(QStringLiteral("SaveDialog4"), QPathOf(c.file));
        Click("ExportPatchButton");
        EXPECT_EQ(dialogs.filters["SaveDialog4"],
                  QStringLiteral("BPS patch (*.bps)|*.bps|IPS patch (*.ips)|*.ips|All files|*.*"));
        EXPECT_EQ(dialogs.suffixes["SaveDialog4"], QStringLiteral("*.bps"));
        EXPECT_EQ(
            dialogs.TakeLog(),
            QStringList({QStringLiteral("beep"),
                         QStringLiteral("message: Patch %1 exported!").arg(QString::fromLatin1(c.file))}));
        const Bytes patch = ReadFile(PathOf(c.file));
        EXPECT_EQ(c.apply(patch, original), ReadFile(rom));
    }
    // After Edit installed intro the source is the image as it was reopened.
    MakeForm();
    const Bytes patched = ReadFile(PathOf("game.bin"));
    EditIntro(PathOf("game.bin"));
    Click("Button11");
    Click("Button9");
    Click("BitBtn5");
    dialogs.TakeLog();
    dialogs.ExpectSave(QStringLiteral("SaveDialog4"), QPathOf("edit.bps"));
    Click("ExportPatchButton");
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList({QStringLiteral("beep"), QStringLiteral("message: Патч edit.bps экспортирован!")}));
    EXPECT_EQ(extras::ApplyBps(ReadFile(PathOf("edit.bps")), patched), ReadFile(PathOf("game.bin")));
}

TEST_F(Extras, ExportPatchRefusals) {
    EXPECT_FALSE(Find<QWidget>("ExportPatchButton")->isEnabled());
    const auto rom = WriteFile("game.bin", MakeRom(0x20000));
    OpenRom(rom);
    InsertIntro();
    struct Case {
        const char* name;
        std::optional<QString> answer;
        const char* errorPart;  // nullptr: no message at all
    };
    const std::vector<Case> cases = {
        {"cancelled", std::nullopt, nullptr},
        {"neither .bps nor .ips", QPathOf("game.patch"), ".bps or .ips"},
        {"into a missing folder", QPathOf("no/such/game.bps"), "game.bps"},
        // A patch name that is the ROM image under another spelling would replace it.
        {"onto the ROM image through a link", QPathOf("link.bps"), "same file"},
    };
    fs::create_symlink(rom, PathOf("link.bps"));
    const Bytes romBefore = ReadFile(rom);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.ExpectSave(QStringLiteral("SaveDialog4"), c.answer);
        Click("ExportPatchButton");
        const QStringList log = dialogs.TakeLog();
        if (c.errorPart == nullptr) {
            EXPECT_EQ(log, QStringList());
        } else {
            ASSERT_EQ(log.size(), 1);
            EXPECT_TRUE(log[0].startsWith(QStringLiteral("error: "))) << log[0].toStdString();
            EXPECT_TRUE(log[0].contains(QString::fromUtf8(c.errorPart))) << log[0].toStdString();
        }
        EXPECT_FALSE(fs::exists(PathOf("game.patch")));
        EXPECT_EQ(ReadFile(rom), romBefore);
        EXPECT_TRUE(fs::is_symlink(PathOf("link.bps")));
    }
    // Nor over the working copy of the picture the window has open.
    OpenBitmap(WriteBitmap("pic.bmp", Plain({0, 0, 255})));
    const fs::path workingCopy = WorkingCopyPath(PathOf("pic.bmp"));
    const Bytes copyBefore = ReadFile(workingCopy);
    fs::create_symlink(workingCopy, PathOf("copy.bps"));
    dialogs.TakeLog();
    dialogs.ExpectSave(QStringLiteral("SaveDialog4"), QPathOf("copy.bps"));
    Click("ExportPatchButton");
    const QStringList log = dialogs.TakeLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("error: ")) &&
                log[0].contains(QStringLiteral("working copy")))
        << log[0].toStdString();
    EXPECT_EQ(ReadFile(workingCopy), copyBefore);
    // A ROM image that could not be read when it was opened leaves nothing to compare with:
    // said before any dialog.
    OpenRom(PathOf("gone.bin"));
    Click("ExportPatchButton");
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList({QStringLiteral("error: ") + T(TextId::NoOpenedRomCopy, Language::English)}));
}

// ---- Run in emulator.

TEST_F(Extras, RunInEmulatorStartsTheFoundEmulatorOnTheRom) {
    const auto rom = WriteFile("game.bin", MakeRom(0x20000));
    EXPECT_FALSE(Find<QWidget>("RunEmulatorButton")->isEnabled());
    OpenRom(rom);
    // A stand-in emulator that writes down what it was given.
    const auto log = PathOf("ran.txt");
    const auto script = PathOf("blastem");
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nprintf '%s' \"$1\" > '" << log.string() << ".part'\nmv '" << log.string()
            << ".part' '" << log.string() << "'\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    emulator = script;
    Click("RunEmulatorButton");
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
    QElapsedTimer timer;
    timer.start();
    while (!fs::exists(log) && timer.elapsed() < 10000) QThread::msleep(20);
    ASSERT_TRUE(fs::exists(log)) << "the emulator did not run";
    const Bytes ran = ReadFile(log);
    EXPECT_EQ(std::string(ran.begin(), ran.end()), fs::absolute(rom).string());
}

TEST_F(Extras, RunInEmulatorWithoutOneSaysSoInTheCurrentLanguage) {
    OpenRom(WriteFile("game.bin", MakeRom(0x20000)));
    emulator.reset();
    for (Language language : {Language::English, Language::Russian}) {
        if (language == Language::Russian) Click("BitBtn5");
        Click("RunEmulatorButton");
        EXPECT_EQ(dialogs.TakeLog(),
                  QStringList({QStringLiteral("message: ") + T(TextId::NoEmulator, language)}));
    }
    // One that is there but cannot start is an error naming it.
    emulator = WriteFile("mednafen", Bytes{'x'});
    fs::permissions(*emulator, fs::perms::owner_read | fs::perms::owner_write);
    Click("RunEmulatorButton");
    const QStringList log = dialogs.TakeLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("error: ")) && log[0].contains(QStringLiteral("mednafen")))
        << log[0].toStdString();
}

// ---- ROM checks before Insert Intro.

TEST_F(Extras, RomChecksBeforeInsertIntro) {
    struct Case {
        const char* name;
        size_t size;
        std::function<void(Bytes&)> craft;
        bool refused;
        const char* englishPart;
        const char* russianPart;
    };
    const std::vector<Case> cases = {
        {"no SEGA", 0x20000, [](Bytes& rom) { rom[0x100] = 'X'; }, false, "\"SEGA\"", "\"SEGA\""},
        {"save RAM over the intro", 0x20000,
         [](Bytes& rom) {
             // Odd bytes from 20001 to 27FFF: inside the block that starts at 20000.
             const uint8_t header[] = {'R', 'A', 0xF8, 0x20, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x7F, 0xFF};
             std::copy(std::begin(header), std::end(header), rom.begin() + 0x1B0);
         },
         true, "save RAM at 20001-27FFF", "сохранений по адресам 20001-27FFF"},
        {"interleaved SMD dump", 512 + 8 * 16384,
         [](Bytes& rom) {
             rom[8] = 0xAA;
             rom[9] = 0xBB;
         },
         true, "interleaved SMD", "дамп SMD"},
        {"past the cartridge window", 0x3FC000, [](Bytes&) {}, true, "400000", "400000"},
    };
    for (Language language : {Language::English, Language::Russian}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (language == Language::Russian ? " (Russian)" : ""));
            MakeForm();
            Bytes bytes = MakeRom(c.size);
            c.craft(bytes);
            const auto rom = WriteFile("game.bin", bytes);
            if (language == Language::Russian) Click("BitBtn5");
            OpenRom(rom);
            Click("BitBtn2");
            const QStringList log = dialogs.TakeLog();
            ASSERT_FALSE(log.empty());
            const QString part =
                QString::fromUtf8(language == Language::Russian ? c.russianPart : c.englishPart);
            if (c.refused) {
                ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
                EXPECT_TRUE(log[0].startsWith(QStringLiteral("error: "))) << log[0].toStdString();
                EXPECT_TRUE(log[0].contains(part)) << log[0].toStdString();
                EXPECT_EQ(ReadFile(rom), bytes);
                EXPECT_EQ(form->Tracks().Rom(), RomTrack::RomOpen);
            } else {
                // The warnings in one message, then the insert as usual.
                ASSERT_EQ(log.size(), 3) << log.join(QLatin1Char('\n')).toStdString();
                EXPECT_TRUE(
                    log[0].startsWith(QStringLiteral("message: ") + T(TextId::RomCheckWarnings, language)))
                    << log[0].toStdString();
                EXPECT_TRUE(log[0].contains(part)) << log[0].toStdString();
                EXPECT_EQ(log[1], QStringLiteral("beep"));
                EXPECT_EQ(log[2], QStringLiteral("message: ") + T(TextId::IntroInserted, language));
                EXPECT_EQ(form->Tracks().Rom(), RomTrack::IntroInserted);
            }
            if (language == Language::Russian) {
                EXPECT_TRUE(log[0].contains(QChar(0x0430)) || log[0].contains(QChar(0x043E)))
                    << "a Russian text: " << log[0].toStdString();
            }
        }
    }
}

// ---- The palette cells from the keyboard.

// A palette cell takes Enter, the keypad's Enter or F2 as a double-click: the colour dialog
// for that cell. Other keys, and a disabled cell, ask for nothing (the fake fails on a
// colour prompt it did not expect).
TEST_F(Extras, EnterOrF2OnAPaletteCellOpensTheColourDialog) {
    struct Key {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    const std::vector<Key> keys = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, true},
        {"the keypad's Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"F2", Qt::Key_F2, Qt::NoModifier, true},
        {"Space", Qt::Key_Space, Qt::NoModifier, false},
        {"a letter", Qt::Key_A, Qt::NoModifier, false},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, false},
        {"Shift+F2", Qt::Key_F2, Qt::ShiftModifier, false},
    };
    auto press = [this](int cell, const Key& key) {
        QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers);
        QCoreApplication::sendEvent(Cell(cell), &event);
    };
    // At start the cells are disabled.
    for (const Key& key : keys) press(3, key);
    EXPECT_EQ(Cell(3)->text(), QString());

    const auto rom = WriteFile("game.bin", MakeRom(RomBytes));
    OpenRom(rom);
    InsertIntro();
    InsertPointer();
    int cell = 1;
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        const QString before = Cell(cell)->text();
        const QColor chosen(16 * cell, 255 - 16 * cell, 128);
        if (key.opens) dialogs.ExpectColor(chosen);
        press(cell, key);
        EXPECT_TRUE(dialogs.ScriptDone());
        const ColorValue color = MakeColor(chosen.red(), chosen.green(), chosen.blue());
        EXPECT_EQ(Cell(cell)->text(), key.opens ? QString::fromStdString(ColorToCellText(color)) : before);
        if (key.opens) {
            EXPECT_EQ(Cell(cell)->CellColor(), color);
        }
        ++cell;
    }
    // Cancelled from the keyboard as with the mouse: the cell stays.
    dialogs.ExpectColor(std::nullopt);
    press(cell, keys[0]);
    EXPECT_EQ(Cell(cell)->text().toStdString(),
              ColorWordToText(PayloadPalette[static_cast<size_t>(cell - 1)]));
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
}

// ---- Auto palette.

TEST_F(Extras, AutoPaletteShowsConvertsAndInstallsWhatTheConsoleShows) {
    const Bitmap source = Gradient();
    const auto rom = WriteFile("game.bin", MakeRom(RomBytes));
    OpenRom(rom);
    InsertIntro();
    InsertPointer();
    EXPECT_FALSE(Find<QWidget>("AutoPaletteButton")->isEnabled());
    const auto bitmap = WriteBitmap("photo.bmp", source);
    OpenBitmap(bitmap);
    ASSERT_TRUE(Find<QWidget>("AutoPaletteButton")->isEnabled());
    // One palette line: the picture of one palette, as the command line's default gives.
    Find<QComboBox>("AutoPaletteLines")->setCurrentIndex(0);
    Click("AutoPaletteButton");
    EXPECT_EQ(dialogs.TakeLog(), QStringList());

    const AutoPalettePicture expected = PrepareAutoPalette(source);
    EXPECT_EQ(form->Image1Picture(), RenderAsConsoleShows(expected.bitmap, expected.words));
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Cell(i)->text().toStdString(), ColorWordToText(expected.words[i - 1]));
        EXPECT_EQ(Cell(i)->CellColor(), CellTextToColor(Cell(i)->text().toStdString()) & 0xFFFFFFu);
    }
    EXPECT_EQ(form->Tracks().Picture(), PictureTrack::PictureLoaded);

    // Convert: the values index the palette, even though "invert colors" is unchecked.
    ASSERT_FALSE(Find<QCheckBox>("CheckBox7")->isChecked());
    dialogs.ExpectSave(QStringLiteral("SaveDialog2"), QPathOf("photo.bin"));
    Click("Button4");
    dialogs.TakeLog();
    EXPECT_EQ(ReadFile(PathOf("photo.bin")), PictureToPixelMap(expected.bitmap, true));
    EXPECT_FALSE(Find<QWidget>("AutoPaletteButton")->isEnabled());

    // Own picture and Save palette: the console shows what Image1 shows.
    dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("photo.bin"));
    Click("BitBtn7");
    Click("Button2");
    dialogs.TakeLog();
    EXPECT_EQ(RenderInstalledIntro(ReadFile(rom), RomBytes), form->Image1Picture());
}

// With Greyscale checked, Auto palette chooses greys for the picture in greys, as
// kestrane-cli's --greyscale --auto-palette does.
TEST_F(Extras, AutoPaletteOfAGreyscalePictureChoosesGreys) {
    const Bitmap source = Gradient();
    OpenBitmap(WriteBitmap("photo.bmp", source));
    Find<QCheckBox>("CheckBox9")->setChecked(true);
    Find<QComboBox>("AutoPaletteLines")->setCurrentIndex(0);
    Click("AutoPaletteButton");
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
    const AutoPalettePicture expected = PrepareAutoPalette(Greyscale(source));
    ASSERT_NE(expected.words, PrepareAutoPalette(source).words);
    EXPECT_EQ(form->Image1Picture(), RenderAsConsoleShows(expected.bitmap, expected.words));
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Cell(i)->text().toStdString(), ColorWordToText(expected.words[i - 1]));
        const uint16_t word = expected.words[i - 1];
        EXPECT_TRUE(((word >> 1) & 7) == ((word >> 5) & 7) && ((word >> 5) & 7) == ((word >> 9) & 7))
            << "not a grey: " << ColorWordToText(word);
    }
}

TEST_F(Extras, FourLinesByDefaultGoThroughConvertAndOwnPictureAndStayWhenReopened) {
    const Bitmap source = Gradient();
    const auto rom = WriteFile("game.bin", MakeRom(RomBytes));
    OpenRom(rom);
    InsertIntro();
    InsertPointer();
    auto* lines = Find<QComboBox>("AutoPaletteLines");
    EXPECT_FALSE(lines->isEnabled());
    OpenBitmap(WriteBitmap("photo.bmp", source));
    ASSERT_TRUE(lines->isEnabled());
    EXPECT_EQ(lines->currentText(), QStringLiteral("4"));
    Click("AutoPaletteButton");

    // Image1 shows every tile through its line; the cells hold line 0.
    const AutoPalettePicture expected = PrepareAutoPalette(source, {}, 4);
    ASSERT_EQ(expected.extraLines.size(), 3u);
    ASSERT_NE(RenderAsConsoleShows(expected), RenderAsConsoleShows(PrepareAutoPalette(source)));
    EXPECT_EQ(form->Image1Picture(), RenderAsConsoleShows(expected));
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(Cell(i)->text().toStdString(), ColorWordToText(expected.words[i - 1]));

    // Convert writes the lines behind the tiles; Own picture and Save palette put it all in.
    dialogs.ExpectSave(QStringLiteral("SaveDialog2"), QPathOf("photo.bin"));
    Click("Button4");
    EXPECT_EQ(ReadFile(PathOf("photo.bin")), AutoPalettePixelMap(expected));
    dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("photo.bin"));
    Click("BitBtn7");
    Click("Button2");
    dialogs.TakeLog();
    EXPECT_EQ(RenderInstalledIntro(ReadFile(rom), RomBytes), form->Image1Picture());
    Click("PreviewButton");
    EXPECT_EQ(form->PreviewPicture(), form->Image1Picture());
    form->PreviewWindow()->close();

    // Reopened, the intro keeps its lines, and the choice beside Auto palette tells how many.
    lines->setCurrentIndex(1);
    MakeForm();
    EditIntro(rom);
    lines = Find<QComboBox>("AutoPaletteLines");
    EXPECT_EQ(lines->currentText(), QStringLiteral("4"));
    Click("Button9");  // Save intro parameters: the lines stay
    Click("PreviewButton");
    EXPECT_EQ(form->PreviewPicture(), RenderAsConsoleShows(expected));

    // A one-line map put in over it clears them.
    WriteFile("map.bin", Bytes(static_cast<size_t>(PixelMapSize), 0x12));
    dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("map.bin"));
    Click("BitBtn7");
    EXPECT_FALSE(LinesOfPixelMap(std::span<const uint8_t>(ReadFile(rom)).subspan(RomBytes + PictureOffset)));
    EditIntro(rom);
    EXPECT_EQ(lines->currentText(), QStringLiteral("1"));
    dialogs.TakeLog();
}

TEST_F(Extras, AutoPaletteLeavesTheStandardConversionToTheOtherCommands) {
    const Bitmap source = Gradient();
    const auto bitmap = WriteBitmap("photo.bmp", source);
    // The conversion to the 16 standard colours alone, for comparison.
    OpenBitmap(bitmap);
    dialogs.ExpectSave(QStringLiteral("SaveDialog2"), QPathOf("standard.bin"));
    Click("Button4");
    // Auto palette, then Reload bmp: the standard-colour picture again, complemented as before.
    OpenBitmap(bitmap);
    Click("AutoPaletteButton");
    Click("BitBtn8");
    dialogs.ExpectSave(QStringLiteral("SaveDialog2"), QPathOf("reloaded.bin"));
    Click("Button4");
    EXPECT_EQ(ReadFile(PathOf("reloaded.bin")), ReadFile(PathOf("standard.bin")));
    // Auto palette, then another picture opened: the same.
    OpenBitmap(bitmap);
    Click("AutoPaletteButton");
    OpenBitmap(bitmap);
    dialogs.ExpectSave(QStringLiteral("SaveDialog2"), QPathOf("reopened.bin"));
    Click("Button4");
    EXPECT_EQ(ReadFile(PathOf("reopened.bin")), ReadFile(PathOf("standard.bin")));
    dialogs.TakeLog();
}

TEST_F(Extras, AutoPaletteOfAPictureThatChangedOrVanishedKeepsTheWindow) {
    const auto bitmap = WriteBitmap("photo.bmp", Gradient());
    OpenBitmap(bitmap);
    const Bitmap shown = form->Image1Picture();
    const Bytes workingCopy = ReadFile(WorkingCopyPath(bitmap));
    std::array<QString, 16> texts;
    for (int i = 1; i <= 16; ++i) texts[i - 1] = Cell(i)->text();

    // Replaced by a picture of another size: the usual size message.
    WriteBitmap("photo.bmp", Plain({1, 2, 3}, 100, 100));
    Click("AutoPaletteButton");
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList({QStringLiteral("message: ") + T(TextId::PictureSizeWrong, Language::English)}));
    // Gone: an error naming it.
    fs::remove(bitmap);
    Click("AutoPaletteButton");
    const QStringList log = dialogs.TakeLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("error: ")) && log[0].contains(QStringLiteral("photo.bmp")))
        << log[0].toStdString();
    EXPECT_EQ(form->Image1Picture(), shown);
    EXPECT_EQ(ReadFile(WorkingCopyPath(bitmap)), workingCopy);
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(Cell(i)->text(), texts[i - 1]);
    EXPECT_FALSE(form->Document().WorkingCopyIndexesPalette());
}

}  // namespace
}  // namespace kestrane::test
