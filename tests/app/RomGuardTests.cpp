// The window guards the ROM image it works on: a second intro is a question, a file
// replaced under its name is never written, and what another program changed in the intro
// is shown before the next command instead of being undone by it.
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <chrono>

#include "GuiFixture.h"
#include "PatchAppliers.h"
#include "app/PathText.h"
#include "app/WindowLayout.h"
#include "i18n/Texts.h"
#include "palette/ColorWord.h"
#include "rom/intro/LineExtension.h"
#include "picture/BmpFile.h"
#include "picture/PixelMap.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/IntroLayout.h"
#include "rom/MeasuredRom.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "rom/intro/LineExtension.h"
#include "util/ByteAccess.h"
#include "util/Error.h"
#include "util/HexText.h"
#include "util/WritePlan.h"

namespace kestrane::test {
namespace {

namespace fs = std::filesystem;
using app::RomTrack;
using i18n::Language;
using i18n::TextId;

constexpr size_t RomBytes = 0x80000;

class RomGuard : public GuiFixture {};

// Another program's edit of the ROM image: read, changed, replaced as a whole.
void EditOutside(const fs::path& rom, const std::function<void(Bytes&)>& edit) {
    Bytes image = ReadWholeFile(rom);
    edit(image);
    WriteFileAtomically(rom, image);
}

TEST_F(RomGuard, InsertIntroAsksBeforeAddingASecondIntro) {
    for (Language language : {Language::English, Language::Russian}) {
        SCOPED_TRACE(language == Language::Russian ? "Russian" : "English");
        const auto rom = PatchedRom("game.bin");
        if (language == Language::Russian) Click("BitBtn5");
        const Bytes patched = ReadFile(rom);
        OpenRom(rom);
        const QString question =
            QStringLiteral("question: ") +
            QString::fromStdString(i18n::TextWith(TextId::SecondIntroQuestion, language, "80000"));

        // No: nothing is written and Insert Intro can still be chosen.
        dialogs.ExpectQuestion(false);
        Click("BitBtn2");
        EXPECT_EQ(dialogs.TakeLog(), QStringList{question});
        EXPECT_EQ(ReadFile(rom), patched);
        EXPECT_EQ(form->Tracks().Rom(), RomTrack::RomOpen);
        EXPECT_EQ(TextOf("Edit2"), T(TextId::IntroPointerPlaceholder, language));

        // Yes: the second intro behind the first, as the command line's --force adds it.
        dialogs.ExpectQuestion(true);
        Click("BitBtn2");
        EXPECT_EQ(dialogs.TakeLog(),
                  QStringList({question, QStringLiteral("beep"),
                               QStringLiteral("message: ") + T(TextId::IntroInserted, language)}));
        const Bytes twice = ReadFile(rom);
        ASSERT_EQ(twice.size(), patched.size() + MakePayload().size());
        EXPECT_TRUE(HasIntroMark(twice, static_cast<int64_t>(patched.size())));
        EXPECT_EQ(FindInstalledIntro(twice), static_cast<int64_t>(RomBytes));  // not pointed at yet
        EXPECT_EQ(form->Tracks().Rom(), RomTrack::IntroInserted);
    }
}

TEST_F(RomGuard, AnIntroNotYetPointedAtAsksNothing) {
    // As on the command line, only an intro the reset vector points at counts as installed.
    const auto rom = WriteFile("half.bin", MakeRom(RomBytes));
    OpenRom(rom);
    InsertIntro();
    OpenRom(rom);
    InsertIntro();  // the strict fake fails on any question
    EXPECT_EQ(ReadFile(rom).size(), RomBytes + 2 * MakePayload().size());
}

struct Command {
    const char* name;
    int stage;  // 0: ROM opened, 1: intro inserted, 2: pointer set
    const char* button;
    // The file dialog the command opens before it reads the ROM image, and the file chosen
    // there (an open dialog's file exists, a save dialog's must stay unwritten).
    const char* dialog = nullptr;
    bool saves = false;
    const char* file = nullptr;
};

struct Replacement {
    const char* name;
    std::function<void(RomGuard&, const fs::path&)> replace;
    bool gone;
    int fromStage = 0;  // the first stage with what it changes (1: an intro block)
};

// Each command on the ROM image, after its file was replaced, cut short or removed:
// nothing is written, the window says why and returns to the state after Open Rom on the
// file now there (or to its start state). The language alternates through the table.
TEST_F(RomGuard, AReplacedRomIsNotWrittenAndTheWindowSaysWhy) {
    constexpr size_t Size = 0x20000;
    const std::vector<Command> commands = {
        {"Insert Intro", 0, "BitBtn2"},
        {"Reload palette", 1, "Button1"},
        {"Save palette", 1, "Button2"},
        {"Insert intro pointer", 1, "BitBtn4"},
        {"Save intro parameters", 2, "Button9"},
        {"Import palette", 2, "Button5", "OpenDialog2", false, "p.kstpal"},
        {"Export palette", 2, "Button6", "SaveDialog1", true, "out.kstpal"},
        {"Own picture", 2, "BitBtn7", "OpenDialog3", false, "map.bin"},
        {"Export patch", 2, "ExportPatchButton", "SaveDialog4", true, "out.bps"},
        {"Preview", 2, "PreviewButton"},
    };
    const std::vector<Replacement> replacements = {
        {"a picture saved under its name",
         [](RomGuard& t, const fs::path& rom) {
             WriteFileAtomically(rom, WriteBmp(t.Plain({0, 0, 255})));
         },
         false},
        {"cut short",
         [](RomGuard& t, const fs::path& rom) {
             // Inside the intro's program once there is an intro, else by two bytes.
             fs::resize_file(rom, t.form->Tracks().Rom() == RomTrack::RomOpen ? Size - 2 : Size + 100);
         },
         false},
        {"removed", [](RomGuard&, const fs::path& rom) { fs::remove(rom); }, true},
        {"grown by a byte",
         [](RomGuard&, const fs::path& rom) { fs::resize_file(rom, fs::file_size(rom) + 1); }, false},
        // What the intro shows besides its values: a write into it would mix two intros.
        {"cut short inside the picture",
         [](RomGuard&, const fs::path& rom) { fs::resize_file(rom, Size + PictureOffset + 1000); }, false,
         1},
        {"a byte of the picture changed",
         [](RomGuard&, const fs::path& rom) {
             EditOutside(
                 rom, [](Bytes& image) { image[static_cast<size_t>(Size + PictureOffset + 500)] ^= 0xFF; });
         },
         false, 1},
        {"the picture's extension changed",
         [](RomGuard&, const fs::path& rom) {
             EditOutside(rom, [](Bytes& image) {
                 image[static_cast<size_t>(Size + PictureOffset + PixelMapSize + 10)] ^= 0x01;
             });
         },
         false, 1},
    };
    int run = 0;
    for (const Command& command : commands) {
        for (const Replacement& replacement : replacements) {
            if (command.stage < replacement.fromStage) continue;
            const Language language = run++ % 2 == 0 ? Language::English : Language::Russian;
            SCOPED_TRACE(std::string(command.name) + ", " + replacement.name +
                         (language == Language::Russian ? ", Russian" : ", English"));
            MakeForm();
            const auto rom = WriteFile("game.bin", MakeRom(Size));
            OpenRom(rom);
            if (command.stage >= 1) InsertIntro();
            if (command.stage >= 2) InsertPointer();
            if (language == Language::Russian) Click("BitBtn5");
            replacement.replace(*this, rom);
            const bool exists = fs::exists(rom);
            const Bytes now = exists ? ReadFile(rom) : Bytes();
            if (command.dialog != nullptr) {
                fs::remove(PathOf(command.file));
                if (command.saves) {
                    dialogs.ExpectSave(QString::fromLatin1(command.dialog), QPathOf(command.file));
                } else {
                    WriteFile(command.file,
                              Bytes(std::string(command.file) == "map.bin" ? PixelMapSize : 32, 0x11));
                    dialogs.ExpectOpen(QString::fromLatin1(command.dialog), QPathOf(command.file));
                }
            }

            Click(command.button);

            const TextId why = replacement.gone ? TextId::RomGone : TextId::RomReplaced;
            EXPECT_EQ(dialogs.TakeLog(),
                      QStringList{QStringLiteral("message: ") +
                                  QString::fromStdString(i18n::TextWith(why, language, "game.bin"))});
            EXPECT_TRUE(dialogs.ScriptDone());
            EXPECT_EQ(fs::exists(rom), exists);
            if (exists) {
                EXPECT_EQ(ReadFile(rom), now);
            }
            if (command.saves) EXPECT_FALSE(fs::exists(PathOf(command.file)));
            if (replacement.gone) {
                EXPECT_EQ(form->Tracks().Rom(), RomTrack::NoRom);
                EXPECT_EQ(Enabled(),
                          Plus(AlwaysEnabled(), {language == Language::Russian ? "BitBtn6" : "BitBtn5"}));
                EXPECT_EQ(TextOf("Edit1"), T(TextId::RomPlaceholder, language));
                EXPECT_EQ(TextOf("Edit2"), T(TextId::IntroPointerPlaceholder, language));
                EXPECT_EQ(TextOf("StaticText2"), T(TextId::PaletteAddressPlaceholder, language));
                EXPECT_EQ(Cell(5)->text(), QString());
                for (int i = 1; i <= 16; ++i)
                    EXPECT_EQ(Cell(i)->CellColor(), app::StartingCellColors[i]) << "cell " << i;
                EXPECT_FALSE(Find<QWidget>("ExportPatchButton")->isEnabled());
            } else {
                EXPECT_EQ(form->Tracks().Rom(), RomTrack::RomOpen);
                EXPECT_EQ(form->Document().RomSize(), static_cast<int64_t>(now.size() + now.size() % 2));
                EXPECT_EQ(TextOf("Edit1"), QStringLiteral("game.bin"));
                EXPECT_EQ(TextOf("StaticText2"), T(TextId::PaletteAddressPlaceholder, language));
                EXPECT_EQ(Cell(1)->text(), QStringLiteral("  G"));
            }
        }
    }
    // The file now under the name is then the window's: Insert Intro goes on the new file.
    MakeForm();
    const auto rom = WriteFile("game.bin", MakeRom(Size));
    OpenRom(rom);
    WriteFile("game.bin", MakeRom(Size + 0x100));
    Click("BitBtn2");
    dialogs.TakeLog();
    InsertIntro();
    EXPECT_EQ(form->Document().RomSize(), static_cast<int64_t>(Size + 0x100));
    EXPECT_TRUE(HasIntroMark(ReadFile(rom), Size + 0x100));
}

// What another program changed in the intro (here as kestrane-cli edit would) shows in the
// window before its next command, which then does not run; the user's unsaved changes stay,
// and the repeated command never writes the window's older values.
TEST_F(RomGuard, AnOutsideEditIsShownBeforeTheNextCommandAndNeverUndone) {
    for (Language language : {Language::English, Language::Russian}) {
        SCOPED_TRACE(language == Language::Russian ? "Russian" : "English");
        MakeForm();
        const auto rom = WriteFile("game.bin", MakeRom(RomBytes));
        OpenRom(rom);
        InsertIntro();
        InsertPointer();
        if (language == Language::Russian) Click("BitBtn5");
        const int64_t at = form->Document().RomSize();
        // The user's unsaved change: cell 3.
        dialogs.ExpectColor(QColor(255, 0, 0));
        DoubleClickCell(3);
        const QString userCell3 = Cell(3)->text();
        EditOutside(rom, [at](Bytes& image) {
            ApplyIntroChanges(image, at, {.playback = {.speed = 96, .autoRewind = true}});
            WriteBE16(image, at + PaletteOffset + 2 * 2, 0x0AAA);  // cell 3, which the user changed too
            WriteBE16(image, at + PaletteOffset + 2 * 4, 0x0246);  // cell 5
        });
        const Bytes edited = ReadFile(rom);
        const QString changed =
            QStringLiteral("message: ") +
            QString::fromStdString(i18n::TextWith(TextId::RomChangedOutside, language, "game.bin"));

        Click("Button9");  // Save intro parameters
        EXPECT_EQ(dialogs.TakeLog(), QStringList{changed});
        EXPECT_EQ(ReadFile(rom), edited);
        EXPECT_EQ(TextOf("Edit4"), QStringLiteral("96"));
        EXPECT_TRUE(Find<QCheckBox>("CheckBox8")->isChecked());
        EXPECT_EQ(Cell(5)->text(), QStringLiteral("246"));
        EXPECT_EQ(Cell(5)->CellColor(), CellTextToColor("246") & 0xFFFFFFu);
        EXPECT_EQ(Cell(3)->text(), userCell3);
        EXPECT_EQ(Cell(1)->text().toStdString(), ColorWordToText(PayloadPalette[0]));

        // Repeated, the commands keep the other program's values and add the user's.
        Click("Button9");
        Click("Button2");
        EXPECT_EQ(dialogs.TakeLog().filter(QStringLiteral("message")).size(), 2);
        const Bytes saved = ReadFile(rom);
        EXPECT_EQ(saved[static_cast<size_t>(at + SpeedOffset)], 0x60);
        EXPECT_EQ(saved[static_cast<size_t>(at + RewindOffset)], RewindOn);
        EXPECT_EQ(ReadBE16(saved, at + PaletteOffset + 2 * 4), 0x0246);
        EXPECT_EQ(ReadBE16(saved, at + PaletteOffset + 2 * 2),
                  HexTextToInt(userCell3.toStdString()) & 0xFFFF);

        // A speed the user chose and has not saved stays too; a change the window does not
        // show (the palette area's second half) lets the command go on.
        Click("Button11");  // 112
        EditOutside(rom, [at](Bytes& image) { ApplyIntroSpeed(image, at, 16); });
        Click("Button2");
        EXPECT_EQ(dialogs.TakeLog(), QStringList{changed});
        EXPECT_EQ(TextOf("Edit4"), QStringLiteral("112"));
        EditOutside(rom, [at](Bytes& image) {
            image[static_cast<size_t>(at + PaletteOffset + PaletteSize)] ^= 0xFF;
        });
        Click("Button9");
        EXPECT_EQ(dialogs.TakeLog().size(), 2);  // the beep and the message
        EXPECT_EQ(ReadFile(rom)[static_cast<size_t>(at + SpeedOffset)], 112);
    }
}

// When the window follows another program's change of the intro's values, the palette
// lines choice beside Auto palette takes the lines of the intro's picture, as Edit installed
// intro sets it; a number the user chose stays.
TEST_F(RomGuard, ThePaletteLinesChoiceFollowsAnOutsideEditUnlessTheUserChoseIt) {
    const auto rom = WriteFile("game.bin", MakeRom(RomBytes));
    OpenRom(rom);
    InsertIntro();
    InsertPointer();
    const int64_t at = form->Document().RomSize();
    const QString changed =
        QStringLiteral("message: ") +
        QString::fromStdString(i18n::TextWith(TextId::RomChangedOutside, Language::English, "game.bin"));
    auto putIn = [&](const Bytes& map) {
        WriteFile("map.bin", map);
        dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("map.bin"));
        Click("BitBtn7");
        EXPECT_EQ(dialogs.TakeLog().size(), 2);  // the beep and the message
    };
    auto editOutside = [&](uint8_t speed) {
        EditOutside(rom, [at, speed](Bytes& image) { ApplyIntroSpeed(image, at, speed); });
        Click("Button9");
        EXPECT_EQ(dialogs.TakeLog(), QStringList{changed});
    };
    const Bytes tiles(static_cast<size_t>(PixelMapSize), 0x12);
    PaletteLines three;
    three.tileLine[40] = 2;
    auto* choice = Find<QComboBox>("AutoPaletteLines");

    // The window put in a picture of three lines; the choice still shows its start value.
    putIn(PixelMapWithLines(tiles, three));
    ASSERT_EQ(choice->currentText(), QStringLiteral("4"));
    editOutside(96);
    EXPECT_EQ(choice->currentText(), QStringLiteral("3"));

    // Reopened by Edit installed intro, then given a picture of one line: it follows to 1.
    dialogs.ExpectOpen(QStringLiteral("OpenDialog1"), app::FromPath(rom));
    Click("EditIntroButton");
    ASSERT_EQ(choice->currentText(), QStringLiteral("3"));
    putIn(tiles);
    editOutside(112);
    EXPECT_EQ(choice->currentText(), QStringLiteral("1"));

    // A number the user chose stays, whatever the picture.
    putIn(PixelMapWithLines(tiles, three));
    choice->setCurrentIndex(1);
    editOutside(128);
    EXPECT_EQ(choice->currentText(), QStringLiteral("2"));
}

// ---- Another program that holds the ROM image's lock.

// Another program's edit in place, under the ROM image's lock from its construction until
// Finish writes its change.
class OutsideWriter {
  public:
    OutsideWriter(const fs::path& rom, const std::function<void(Bytes&)>& edit) {
        const WritePlan::Input input = plan_.AddInput(rom, RomImageRole);
        output_ = plan_.AddOutput(rom, input);
        plan_.Check();
        image_ = plan_.Take(input);
        edit(image_);
    }
    void Finish() {
        if (finished_) return;
        finished_ = true;
        plan_.Set(output_, image_);
        plan_.Commit();
    }
    bool Finished() const { return finished_; }
    const Bytes& Image() const { return image_; }

  private:
    WritePlan plan_;
    WritePlan::Output output_ = 0;
    Bytes image_;
    bool finished_ = false;
};

class RomLock : public RomGuard {
  protected:
    void TearDown() override {
        kestrane::testing::SetLockWait(DefaultLockWait);
        kestrane::testing::SetAfterResolveHook(nullptr);
        dialogs.whileOpen = nullptr;
        RomGuard::TearDown();
    }
    // The error a command gives when the lock is still held after a wait of wait.
    static QString LockError(const fs::path& rom, Language language, std::chrono::milliseconds wait) {
        ErrorFacts facts;
        facts.file = PathText(rom);
        facts.number1 = wait.count() / 1000;
        const Error error(ErrorKind::Io, ErrorAction::Change, UtilReason::LockHeld, facts);
        return QStringLiteral("error: ") + QString::fromStdString(i18n::ErrorText(error, language));
    }
};

// Every writing command while another program holds the ROM image's lock longer than the
// window waits: refused once its one wait is spent, with nothing written, even when the
// other program lets go a moment later. Its change then shows before the next command.
TEST_F(RomLock, AWriteThatWaitsOutTheLockIsRefusedAndWritesNothing) {
    constexpr std::chrono::milliseconds Wait{300};
    const std::vector<Command> commands = {
        {"Insert Intro", 0, "BitBtn2"},
        {"Insert intro pointer", 1, "BitBtn4"},
        {"Save palette", 2, "Button2"},
        {"Save intro parameters", 2, "Button9"},
        {"Import palette", 2, "Button5", "OpenDialog2", false, "p.kstpal"},
        {"Own picture", 2, "BitBtn7", "OpenDialog3", false, "map.bin"},
    };
    int run = 0;
    for (const Command& command : commands) {
        const Language language = run++ % 2 == 0 ? Language::English : Language::Russian;
        SCOPED_TRACE(std::string(command.name) + (language == Language::Russian ? ", Russian" : ", English"));
        MakeForm();
        const auto rom = WriteFile("game.bin", MakeRom(RomBytes));
        OpenRom(rom);
        if (command.stage >= 1) InsertIntro();
        if (command.stage >= 2) InsertPointer();
        if (language == Language::Russian) Click("BitBtn5");
        if (command.dialog != nullptr) {
            WriteFile(command.file, Bytes(std::string(command.file) == "map.bin" ? PixelMapSize : 32, 0x11));
            dialogs.ExpectOpen(QString::fromLatin1(command.dialog), QPathOf(command.file));
        }
        const int64_t at = static_cast<int64_t>(RomBytes);
        OutsideWriter writer(rom, [&](Bytes& image) {
            if (command.stage == 0) {
                image[0x1000] ^= 0xFF;
            } else {
                WriteBE16(image, at + PaletteOffset + 2 * 4, 0x0246);  // cell 5
            }
        });
        const Bytes before = ReadFile(rom);
        // The other program lets go once the window's wait is spent: a second wait (a
        // second lock for the same command) would then get the file.
        kestrane::testing::SetLockWait(Wait);
        int romLooks = 0;
        const auto start = std::chrono::steady_clock::now();
        kestrane::testing::SetAfterResolveHook([&] {
            ++romLooks;
            if (std::chrono::steady_clock::now() - start > Wait) writer.Finish();
        });

        Click(command.button);

        kestrane::testing::SetAfterResolveHook(nullptr);
        kestrane::testing::SetLockWait(DefaultLockWait);
        EXPECT_EQ(dialogs.TakeLog(), QStringList{LockError(rom, language, Wait)});
        EXPECT_FALSE(writer.Finished()) << "the command looked at the file again after its wait";
        EXPECT_EQ(ReadFile(rom), before);
        writer.Finish();
        ASSERT_EQ(ReadFile(rom), writer.Image());
        EXPECT_EQ(form->Tracks().Rom(), command.stage == 0   ? RomTrack::RomOpen
                                        : command.stage == 1 ? RomTrack::IntroInserted
                                                             : RomTrack::PointerSet);
        if (command.stage >= 1) {
            // The other program's palette shows before the next command, which writes nothing.
            Click("Button2");
            EXPECT_EQ(dialogs.TakeLog(), QStringList{QStringLiteral("message: ") +
                                                     QString::fromStdString(i18n::TextWith(
                                                         TextId::RomChangedOutside, language, "game.bin"))});
            EXPECT_EQ(Cell(5)->text(), QStringLiteral("246"));
            EXPECT_EQ(ReadFile(rom), writer.Image());
        }
    }
}

// While the command waits, the window keeps repainting under a busy cursor, for one wait;
// what would run another handler meanwhile (a click, closing the window) does nothing.
TEST_F(RomLock, WhileACommandWaitsTheWindowIsBusyAndRunsNothingElse) {
    constexpr std::chrono::milliseconds Wait{1000};
    const auto rom = WriteFile("game.bin", MakeRom(RomBytes));
    OpenRom(rom);
    InsertIntro();
    InsertPointer();
    OpenBitmap(WriteBitmap("pic.bmp", Plain({200, 0, 0})));
    const fs::path workingCopy = WorkingCopyPath(PathOf("pic.bmp"));
    ASSERT_TRUE(fs::exists(workingCopy));
    dialogs.TakeLog();
    OutsideWriter writer(rom, [](Bytes&) {});
    kestrane::testing::SetLockWait(Wait);
    int looks = 0;
    kestrane::testing::SetAfterResolveHook([&] { ++looks; });
    int ticks = 0;
    int busyTicks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        if (cursor != nullptr && cursor->shape() == Qt::WaitCursor) ++busyTicks;
        if (ticks == 1) {
            Click("BitBtn3");  // About
            form->close();     // would delete the working copy
        }
    });
    timer.start();

    Click("Button2");

    timer.stop();
    EXPECT_GT(ticks, 5) << "the window did not repaint while it waited";
    EXPECT_EQ(busyTicks, ticks);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(dialogs.TakeLog(), QStringList{LockError(rom, Language::English, Wait)});
    EXPECT_TRUE(fs::exists(workingCopy));
}

// The dialogs of Import palette and Own picture come before the ROM image is locked: another
// writer may work on it while the user chooses a file. A cancelled dialog reads nothing: a
// change made meanwhile shows before the next command.
TEST_F(RomLock, TheOpenDialogsComeBeforeTheLock) {
    const auto rom = WriteFile("game.bin", MakeRom(RomBytes));
    OpenRom(rom);
    InsertIntro();
    InsertPointer();
    dialogs.TakeLog();
    const int64_t at = static_cast<int64_t>(RomBytes);
    WriteFile("p.kstpal", Bytes(32, 0x03));
    WriteFile("map.bin", Bytes(static_cast<size_t>(PixelMapSize), 0x12));
    struct Case {
        const char* button;
        const char* dialog;
        const char* file;
        uint8_t speed;  // set by another program while the dialog is open, then cancelled
    };
    for (const Case& c :
         {Case{"Button5", "OpenDialog2", "p.kstpal", 48}, Case{"BitBtn7", "OpenDialog3", "map.bin", 80}}) {
        SCOPED_TRACE(c.button);
        // Another writer that finds the file locked gives up at once here.
        std::optional<bool> otherWrote;
        dialogs.whileOpen = [&](const QString&) {
            kestrane::testing::SetLockWait(std::chrono::milliseconds(50));
            try {
                OutsideWriter(rom, [at](Bytes& image) {
                    image[static_cast<size_t>(at + PaletteOffset + PaletteSize)] ^= 0x01;
                }).Finish();
                otherWrote = true;
            } catch (const Error&) {
                otherWrote = false;
            }
            kestrane::testing::SetLockWait(DefaultLockWait);
        };
        dialogs.ExpectOpen(QString::fromLatin1(c.dialog), QPathOf(c.file));
        Click(c.button);
        dialogs.whileOpen = nullptr;
        EXPECT_EQ(otherWrote, true);
        EXPECT_EQ(dialogs.TakeLog().size(), 2);  // the beep and the message: done on the new file

        // Cancelled: a change made meanwhile is not taken as known.
        dialogs.whileOpen = [&](const QString&) {
            EditOutside(rom, [at, &c](Bytes& image) { ApplyIntroSpeed(image, at, c.speed); });
        };
        dialogs.ExpectOpen(QString::fromLatin1(c.dialog), std::nullopt);
        Click(c.button);
        dialogs.whileOpen = nullptr;
        EXPECT_EQ(dialogs.TakeLog(), QStringList());
        const Bytes edited = ReadFile(rom);
        Click("Button9");
        EXPECT_EQ(dialogs.TakeLog(),
                  QStringList{QStringLiteral("message: ") +
                              QString::fromStdString(
                                  i18n::TextWith(TextId::RomChangedOutside, Language::English, "game.bin"))});
        EXPECT_EQ(ReadFile(rom), edited);
        EXPECT_EQ(TextOf("Edit4"), QString::number(c.speed));
    }
}

// Export palette and Export patch read the ROM image once their save dialog answered: a
// change made while it is open is in what they write, or, when it changes what the window
// shows, shows first and nothing is exported.
TEST_F(RomLock, ExportsReadTheRomImageAfterTheirDialog) {
    const Bytes original = MakeRom(RomBytes);
    const auto rom = WriteFile("game.bin", original);
    OpenRom(rom);
    InsertIntro();
    InsertPointer();
    dialogs.TakeLog();
    const int64_t at = static_cast<int64_t>(RomBytes);

    dialogs.whileOpen = [&](const QString&) {
        EditOutside(rom, [at](Bytes& image) { WriteBE16(image, at + PaletteOffset + 2 * 4, 0x0246); });
    };
    dialogs.ExpectSave(QStringLiteral("SaveDialog1"), QPathOf("out.kstpal"));
    Click("Button6");
    dialogs.whileOpen = nullptr;
    EXPECT_EQ(dialogs.TakeLog(), QStringList{QStringLiteral("message: ") +
                                             QString::fromStdString(i18n::TextWith(
                                                 TextId::RomChangedOutside, Language::English, "game.bin"))});
    EXPECT_FALSE(fs::exists(PathOf("out.kstpal")));
    EXPECT_EQ(Cell(5)->text(), QStringLiteral("246"));
    dialogs.ExpectSave(QStringLiteral("SaveDialog1"), QPathOf("out.kstpal"));
    Click("Button6");
    EXPECT_EQ(dialogs.TakeLog().size(), 2);
    const Bytes exported = ReadFile(PathOf("out.kstpal"));
    ASSERT_EQ(exported.size(), 64u);
    EXPECT_EQ(exported[8], 0x02);
    EXPECT_EQ(exported[9], 0x46);

    // A change the window does not show (the game's code) is in the patch.
    dialogs.whileOpen = [&](const QString&) {
        EditOutside(rom, [](Bytes& image) { image[0x1000] ^= 0xFF; });
    };
    dialogs.ExpectSave(QStringLiteral("SaveDialog4"), QPathOf("out.bps"));
    Click("ExportPatchButton");
    dialogs.whileOpen = nullptr;
    EXPECT_EQ(dialogs.TakeLog().size(), 2);
    EXPECT_EQ(extras::ApplyBps(ReadFile(PathOf("out.bps")), original), ReadFile(rom));
}

}  // namespace
}  // namespace kestrane::test
