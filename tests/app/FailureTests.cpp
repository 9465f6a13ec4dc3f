// A failing handler shows one error box with the core's message, leaves every file as it
// was and the window exactly as it was before the click.
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <map>

#include "GuiFixture.h"
#include "app/PathText.h"
#include "picture/BmpFile.h"
#include "picture/Picture.h"

namespace kestrane::test {
namespace {

namespace fs = std::filesystem;

// Everything of the window that a handler may change.
struct WindowLook {
    std::map<std::string, QString> texts;
    Names enabled;
    std::vector<ColorValue> cellColors;
    int64_t romSize = 0;
    friend bool operator==(const WindowLook&, const WindowLook&) = default;
};

struct FailureCase;

class Failure : public GuiFixture {
  public:
    WindowLook Look() const {
        WindowLook look;
        for (QLineEdit* edit : form->findChildren<QLineEdit*>())
            look.texts[edit->objectName().toStdString()] = edit->text();
        for (QLabel* label : form->findChildren<QLabel*>())
            look.texts[label->objectName().toStdString()] = label->text();
        for (auto* button : form->findChildren<QAbstractButton*>()) {
            look.texts[button->objectName().toStdString()] = button->text();
        }
        look.enabled = Enabled();
        for (int i = 1; i <= 16; ++i) look.cellColors.push_back(Cell(i)->CellColor());
        look.romSize = form->Document().RomSize();
        return look;
    }
    fs::path Prepare(const FailureCase& c, bool russian);
    void MakeReadOnly(const fs::path& path) {
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
};

struct FailureCase {
    const char* name;
    size_t romSize;
    int stage;  // 0: ROM opened, 1: intro inserted, 2: pointer set, 3: picture opened (no ROM),
                // 4: ROM opened and picture opened, 5: intro inserted and picture opened
    std::function<void(Failure&)> breakIt;
    std::function<void(Failure&)> act;
    const char* errorPart;  // a part of the core's message
};

// Failures of every handler that reads or writes a file, each at the stage it needs.
const std::vector<FailureCase>& FailureCases() {
    static const std::vector<FailureCase> cases = {
        {"payload missing", 0x20000, 0, [](Failure& t) { t.payload.reset(); },
         [](Failure& t) { t.Click("BitBtn2"); }, "int.dll"},
        {"payload too short", 0x20000, 0,
         [](Failure& t) { t.payload = t.WriteFile("short.dll", MakePayload(900)); },
         [](Failure& t) { t.Click("BitBtn2"); }, ""},
        {"read-only ROM on insert", 0x20000, 0, [](Failure& t) { t.MakeReadOnly(t.PathOf("game.bin")); },
         [](Failure& t) { t.Click("BitBtn2"); }, "game.bin"},
        {"intro past the cartridge window", 0x3FC000, 0, [](Failure&) {},
         [](Failure& t) { t.Click("BitBtn2"); }, ""},
        {"read-only ROM on pointer", 0x20000, 1, [](Failure& t) { t.MakeReadOnly(t.PathOf("game.bin")); },
         [](Failure& t) { t.Click("BitBtn4"); }, "game.bin"},
        {"palette file over 64 bytes", 0x20000, 1,
         [](Failure& t) { t.WriteFile("big.kstpal", Bytes(65, 1)); },
         [](Failure& t) {
             t.dialogs.ExpectOpen(QStringLiteral("OpenDialog2"), t.QPathOf("big.kstpal"));
             t.Click("Button5");
         },
         "big.kstpal"},
        {"palette file missing", 0x20000, 1, [](Failure&) {},
         [](Failure& t) {
             t.dialogs.ExpectOpen(QStringLiteral("OpenDialog2"), t.QPathOf("none.kstpal"));
             t.Click("Button5");
         },
         "none.kstpal"},
        {"export into a missing folder", 0x20000, 1, [](Failure&) {},
         [](Failure& t) {
             t.dialogs.ExpectSave(QStringLiteral("SaveDialog1"), t.QPathOf("no/such/p.kstpal"));
             t.Click("Button6");
         },
         "p.kstpal"},
        {"read-only ROM on parameters", 0x20000, 1,
         [](Failure& t) { t.MakeReadOnly(t.PathOf("game.bin")); },
         [](Failure& t) { t.Click("Button9"); }, "game.bin"},
        {"read-only ROM on own picture", 0x20000, 2,
         [](Failure& t) {
             t.WriteFile("map.bin", Bytes(35840, 0x11));
             t.MakeReadOnly(t.PathOf("game.bin"));
         },
         [](Failure& t) {
             t.dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), t.QPathOf("map.bin"));
             t.Click("BitBtn7");
         },
         "game.bin"},
        // A mark and half an extension: the new tiles would show with the old picture's lines.
        {"own picture with part of its palette lines", 0x20000, 2,
         [](Failure& t) {
             Bytes map(36000, 0x11);
             std::copy_n("KPL4", 4, map.begin() + 35840);
             t.WriteFile("cut.bin", map);
         },
         [](Failure& t) {
             t.dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), t.QPathOf("cut.bin"));
             t.Click("BitBtn7");
         },
         "36352"},
        {"own picture that does not exist", 0x20000, 2, [](Failure&) {},
         [](Failure& t) {
             t.dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), t.QPathOf("typed.bin"));
             t.Click("BitBtn7");
         },
         "typed.bin"},
        {"convert into a missing folder", 0, 3, [](Failure&) {},
         [](Failure& t) {
             t.dialogs.ExpectSave(QStringLiteral("SaveDialog2"), t.QPathOf("no/such/x.bin"));
             t.Click("Button4");
         },
         "x.bin"},
        {"convert after the working copy vanished", 0, 3,
         [](Failure& t) { fs::remove(WorkingCopyPath(t.PathOf("pic.bmp"))); },
         [](Failure& t) {
             t.dialogs.ExpectSave(QStringLiteral("SaveDialog2"), t.QPathOf("x.bin"));
             t.Click("Button4");
         },
         "pic.bmp"},
        {"save bmp into a missing folder", 0, 3, [](Failure&) {},
         [](Failure& t) {
             t.dialogs.ExpectSave(QStringLiteral("SaveDialog3"), t.QPathOf("no/such/s.bmp"));
             t.Click("BitBtn9");
         },
         "s.bmp"},
        // The working copy is what the next Convert reads: no output may replace it.
        {"convert onto its own working copy", 0, 3, [](Failure&) {},
         [](Failure& t) {
             t.dialogs.ExpectSave(QStringLiteral("SaveDialog2"),
                                  app::FromPath(WorkingCopyPath(t.PathOf("pic.bmp"))));
             t.Click("Button4");
         },
         "working copy"},
        {"save bmp onto the working copy", 0, 3, [](Failure&) {},
         [](Failure& t) {
             t.dialogs.ExpectSave(QStringLiteral("SaveDialog3"),
                                  app::FromPath(WorkingCopyPath(t.PathOf("pic.bmp"))));
             t.Click("BitBtn9");
         },
         "working copy"},
        {"save bmp onto the open ROM image", 0x20000, 4, [](Failure&) {},
         [](Failure& t) {
             t.dialogs.ExpectSave(QStringLiteral("SaveDialog3"), t.QPathOf("game.bin"));
             t.Click("BitBtn9");
         },
         "ROM image"},
        {"export palette onto the working copy", 0x20000, 5, [](Failure&) {},
         [](Failure& t) {
             t.dialogs.ExpectSave(QStringLiteral("SaveDialog1"),
                                  app::FromPath(WorkingCopyPath(t.PathOf("pic.bmp"))));
             t.Click("Button6");
         },
         "working copy"},
        {"convert onto the open ROM image", 0x20000, 4, [](Failure&) {},
         [](Failure& t) {
             t.dialogs.ExpectSave(QStringLiteral("SaveDialog2"), t.QPathOf("./game.bin"));
             t.Click("Button4");
         },
         "ROM image"},
    };
    return cases;
}

// A fresh window at the case's stage, in Russian when asked, with the fault in place; the
// ROM image, if the stage has one.
fs::path Failure::Prepare(const FailureCase& c, bool russian) {
    payload = WriteFile("int.dll", MakePayload());
    MakeForm();
    if (russian) Click("BitBtn5");
    fs::path rom;
    if (c.stage != 3) {
        if (fs::exists(PathOf("game.bin"))) fs::permissions(PathOf("game.bin"), fs::perms::owner_all);
        rom = WriteFile("game.bin", MakeRom(c.romSize));
        OpenRom(rom);
        if (c.stage == 1 || c.stage == 2 || c.stage == 5) InsertIntro();
        if (c.stage == 2) InsertPointer();
    }
    if (c.stage >= 3) OpenBitmap(WriteBitmap("pic.bmp", Plain({0, 0, 255})));
    dialogs.TakeLog();
    c.breakIt(*this);
    return rom;
}

TEST_F(Failure, FailedHandlersLeaveWindowAndFilesAsTheyWere) {
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        const fs::path rom = Prepare(c, false);
        const Bytes romBefore = rom.empty() || !fs::exists(rom) ? Bytes() : ReadFile(rom);
        const fs::path workingCopy = WorkingCopyPath(PathOf("pic.bmp"));
        const Bytes workingCopyBefore =
            c.stage >= 3 && fs::exists(workingCopy) ? ReadFile(workingCopy) : Bytes();
        const WindowLook before = Look();

        c.act(*this);

        const QStringList log = dialogs.TakeLog();
        ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log[0].startsWith(QStringLiteral("error: "))) << log[0].toStdString();
        EXPECT_TRUE(log[0].contains(QString::fromUtf8(c.errorPart))) << log[0].toStdString();
        EXPECT_GT(log[0].size(), 12) << "the error names what went wrong";
        EXPECT_FALSE(log[0].contains(app::FromPath(PathOf("")))) << "a file is named without its folder";
        EXPECT_TRUE(Look() == before) << "the window changed";
        if (!romBefore.empty()) {
            EXPECT_EQ(ReadFile(rom), romBefore);
        }
        if (!workingCopyBefore.empty()) {
            EXPECT_EQ(ReadFile(workingCopy), workingCopyBefore);
        }
        EXPECT_TRUE(dialogs.ScriptDone());
    }
    fs::permissions(PathOf("game.bin"), fs::perms::owner_all);
}

TEST_F(Failure, InRussianTheErrorsNameTheirFilesWithNoEnglishSentence) {
    // The parts that are words, in Russian; file names stay as they are.
    const std::map<std::string, std::string> russianPart = {{"working copy", "рабочая копия"},
                                                            {"ROM image", "ROM-образ"}};
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        Prepare(c, true);
        c.act(*this);
        const QStringList log = dialogs.TakeLog();
        ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(log[0].startsWith(QStringLiteral("error: "))) << log[0].toStdString();
        const QString message = log[0].mid(7);
        const auto part = russianPart.find(c.errorPart);
        EXPECT_TRUE(
            message.contains(QString::fromUtf8(part == russianPart.end() ? c.errorPart : part->second)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QChar(0x0430)) || message.contains(QChar(0x043E)))
            << "a Russian text: " << message.toStdString();
        EXPECT_TRUE(EnglishPhraseIn(message).isEmpty())
            << "English \"" << EnglishPhraseIn(message).toStdString() << "\" in: " << message.toStdString();
        EXPECT_TRUE(dialogs.ScriptDone());
    }
    fs::permissions(PathOf("game.bin"), fs::perms::owner_all);
}

TEST_F(Failure, InRussianThePictureLoaderSaysWhyAfterItsFixedPrefix) {
    Click("BitBtn5");
    const auto picture = WriteBitmap("pic.bmp", Plain({0, 0, 255}));
    OpenBitmap(picture);
    ASSERT_EQ(dialogs.TakeLog(), QStringList());
    // Reload bmp of a picture that vanished: "Errors: " stays as it is in both languages.
    fs::remove(picture);
    Click("BitBtn8");
    const QStringList log = dialogs.TakeLog();
    ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log[0], QStringLiteral("message: Errors: \r") +
                          QString::fromUtf8("Не удаётся прочитать «pic.bmp»: файл не существует."));
}

// Runs a function when a widget is pressed: a fault injected between two steps of a handler.
class OnPress : public QObject {
  public:
    explicit OnPress(std::function<void()> action) : action_(std::move(action)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && action_) std::exchange(action_, nullptr)();
        return false;
    }

  private:
    std::function<void()> action_;
};

TEST_F(Failure, ReloadFailingInsideInsertIntroRestoresTheWholeWindow) {
    const auto rom = WriteFile("game.bin", MakeRom(0x20000));
    OpenRom(rom);
    const WindowLook before = Look();
    // The reload that Insert Intro runs reads the bytes Insert Intro wrote, not the file
    // again: what fails it is its button, disabled as it is pressed, so the reload never runs.
    OnPress disable([&] { Find<QWidget>("Button1")->setEnabled(false); });
    Find<QWidget>("Button1")->installEventFilter(&disable);
    Click("BitBtn2");
    const QStringList log = dialogs.TakeLog();
    ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("error: ")) &&
                log[0].contains(QStringLiteral("Reload palette did not run")))
        << log[0].toStdString();
    EXPECT_TRUE(Look() == before) << "the window changed";
    EXPECT_EQ(form->Tracks().Rom(), app::RomTrack::RomOpen);
    // With the ROM image as it was again, Insert Intro can simply be run again.
    Find<QWidget>("Button1")->removeEventFilter(&disable);
    WriteFile("game.bin", MakeRom(0x20000));
    InsertIntro();
    EXPECT_EQ(form->Tracks().Rom(), app::RomTrack::IntroInserted);
}

TEST_F(Failure, WorkingCopyThatCannotBeWrittenLeavesThePictureButtonsOff) {
    OpenBitmap(WriteBitmap("first.bmp", Plain({255, 0, 0})));
    ASSERT_EQ(form->Tracks().Picture(), app::PictureTrack::PictureLoaded);
    // A folder stands where the second picture's working copy would go.
    const auto second = WriteBitmap("second.bmp", Plain({0, 0, 255}));
    fs::create_directory(WorkingCopyPath(second));
    OpenBitmap(second);
    const QStringList log = dialogs.TakeLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("error: "))) << log[0].toStdString();
    // The first working copy is gone, so its buttons must not come back.
    EXPECT_FALSE(fs::exists(WorkingCopyPath(PathOf("first.bmp"))));
    EXPECT_EQ(form->Tracks().Picture(), app::PictureTrack::NoPicture);
    EXPECT_EQ(Enabled(), Plus(AlwaysEnabled(), {"BitBtn5"}));
}

TEST_F(Failure, DamagedPicturesGiveLoadErrorAndKeepThePictureShown) {
    OpenBitmap(WriteBitmap("first.bmp", Plain({255, 0, 0})));
    ASSERT_EQ(dialogs.TakeLog(), QStringList());
    const Bitmap shown = form->Image1Picture();
    QImage blue(320, 224, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    for (const char* format : {"png", "jpg"}) {
        SCOPED_TRACE(format);
        const auto whole = PathOf(std::string("blue.") + format);
        ASSERT_TRUE(blue.save(app::FromPath(whole), format));
        Bytes cut = ReadFile(whole);
        cut.resize(cut.size() / 2);
        OpenBitmap(WriteFile(std::string("cut.") + format, cut));
        EXPECT_EQ(dialogs.TakeLog(), QStringList({QStringLiteral("message: Load Error!")}));
        EXPECT_EQ(form->Image1Picture(), shown);
    }
}

// The colour-use marks: the background of StaticText4 to StaticText19.
std::vector<QColor> Marks(const Failure& t) {
    std::vector<QColor> marks;
    for (int i = 4; i <= 19; ++i)
        marks.push_back(t.Find<QLabel>("StaticText" + std::to_string(i))->palette().color(QPalette::Window));
    return marks;
}

// A picture that does not load is not the picture: Open 320x224 bmp writes nothing (the
// working copy before it went when the dialog opened, and a file beside it is not touched),
// the picture and the marks shown stay, and only Reload bmp is offered, to try the same
// file again; once the file loads, the reload takes it as Open would have.
TEST_F(Failure, APictureThatDoesNotLoadWritesNothingAndOffersOnlyReload) {
    struct LoadFailure {
        const char* name;
        const char* file;
        std::function<void(Failure&, const fs::path&)> make;  // the file that does not load
        QString message;                                          // the start of the one message
    };
    const std::vector<LoadFailure> cases = {
        {"not a bitmap", "notes.bmp",
         [](Failure& t, const fs::path& p) {
             t.WriteFile(p.filename().string(), Bytes{'h', 'i'});
         },
         QStringLiteral("message: Load Error!")},
        {"a bitmap cut short", "cut.bmp",
         [](Failure& t, const fs::path& p) {
             Bytes bmp = WriteBmp(Failure::Plain({0, 0, 255}));
             bmp.resize(bmp.size() / 2);
             t.WriteFile(p.filename().string(), bmp);
         },
         QStringLiteral("message: Load Error!")},
        {"a name that does not exist", "typed.bmp", [](Failure&, const fs::path&) {},
         QStringLiteral("message: Errors: \r")},
        {"a folder", "folder.bmp", [](Failure&, const fs::path& p) { fs::create_directory(p); },
         QStringLiteral("message: Errors: \r")},
    };
    const fs::path first = WriteBitmap("first.bmp", Plain({255, 0, 0}));
    for (const LoadFailure& c : cases) {
        for (const bool lookalike : {false, true}) {
            SCOPED_TRACE(std::string(c.name) +
                         (lookalike ? ", a file beside it named like its working copy" : ""));
            MakeForm();
            OpenBitmap(first);
            ASSERT_EQ(dialogs.TakeLog(), QStringList());
            const Bitmap shown = form->Image1Picture();
            const std::vector<QColor> marks = Marks(*this);
            const fs::path failing = PathOf(c.file);
            const fs::path beside = WorkingCopyPath(failing);
            fs::remove_all(failing);
            fs::remove_all(beside);
            c.make(*this, failing);
            const Bytes userFile = {'m', 'i', 'n', 'e'};
            if (lookalike) WriteFile(beside.filename().string(), userFile);
            auto userFileKept = [&] { return fs::is_regular_file(beside) && ReadFile(beside) == userFile; };

            // Opened, and then reloaded while it still does not load: the same each time.
            OpenBitmap(failing);
            for (const char* step : {"opened", "reloaded"}) {
                SCOPED_TRACE(step);
                if (std::string(step) == "reloaded") Click("BitBtn8");
                const QStringList log = dialogs.TakeLog();
                ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
                EXPECT_TRUE(log[0].startsWith(c.message)) << log[0].toStdString();
                EXPECT_FALSE(fs::exists(WorkingCopyPath(first)));
                if (lookalike) {
                    EXPECT_TRUE(userFileKept());
                } else {
                    EXPECT_FALSE(fs::exists(beside));
                }
                EXPECT_EQ(form->Image1Picture(), shown);
                EXPECT_EQ(Marks(*this), marks);
                EXPECT_EQ(form->Tracks().Picture(), app::PictureTrack::PictureFailed);
                EXPECT_EQ(Enabled(), Plus(AlwaysEnabled(), {"BitBtn5", "BitBtn8"}));
                EXPECT_FALSE(Find<QWidget>("AutoPaletteButton")->isEnabled());
            }
            if (lookalike) {
                // Closing the window leaves the file it never wrote.
                form->close();
                EXPECT_TRUE(userFileKept());
                continue;
            }
            // The file mended, Reload bmp takes it: its picture, its working copy, every button.
            fs::remove_all(failing);
            WriteBitmap(c.file, Plain({0, 0, 255}));
            Click("BitBtn8");
            EXPECT_EQ(dialogs.TakeLog(), QStringList());
            EXPECT_EQ(form->Image1Picture().GetPixel(5, 5), (Rgb{0, 0, 255}));
            EXPECT_EQ(ReadFile(beside).size(), 35958u);
            EXPECT_EQ(form->Tracks().Picture(), app::PictureTrack::PictureLoaded);
            form->close();
            EXPECT_FALSE(fs::exists(beside));
        }
    }
}

TEST_F(Failure, TheWindowGoesOnAfterAFailure) {
    const auto rom = WriteFile("game.bin", MakeRom(0x20000));
    OpenRom(rom);
    payload.reset();
    Click("BitBtn2");
    EXPECT_EQ(dialogs.TakeLog().size(), 1);
    payload = WriteFile("int.dll", MakePayload());
    InsertIntro();  // the same button works once the payload is back
    EXPECT_EQ(form->Tracks().Rom(), app::RomTrack::IntroInserted);
}

}  // namespace
}  // namespace kestrane::test
