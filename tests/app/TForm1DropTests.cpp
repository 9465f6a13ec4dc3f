// Files dropped on the window open as the buttons open them.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "GuiFixture.h"
#include "app/ControlTracks.h"
#include "app/PathText.h"
#include "i18n/Texts.h"
#include "picture/Picture.h"

namespace kestrane::test {
namespace {

namespace fs = std::filesystem;
using i18n::Language;
using i18n::TextId;

class TForm1Drop : public GuiFixture {
  public:
    // Drags the file over the window and drops it, as a file manager does; false when the
    // window did not take the drag.
    bool Drop(const fs::path& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(app::FromPath(file))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &drop);
        return true;
    }
};

TEST_F(TForm1Drop, ARomImageOpensAsOpenRomOpensIt) {
    // By its name, by "SEGA" at 0x100, or both.
    Bytes unmarked = MakeRom(0x40000);
    unmarked[0x100] = 'X';
    const std::vector<std::pair<fs::path, int64_t>> roms = {
        {WriteFile("game.bin", MakeRom(0x80000)), 0x80000},
        {WriteFile("dump.MD", unmarked), 0x40000},
        {WriteFile("cartridge.dat", MakeRom(0x20001)), 0x20002},  // an odd size gets its filler byte
    };
    for (const auto& [rom, size] : roms) {
        SCOPED_TRACE(rom.filename().string());
        ASSERT_TRUE(Drop(rom));
        EXPECT_EQ(dialogs.TakeLog(), QStringList());
        EXPECT_EQ(form->Tracks().Rom(), app::RomTrack::RomOpen);
        EXPECT_EQ(form->Document().RomPath(), rom);
        EXPECT_EQ(form->Document().RomSize(), size);
        EXPECT_EQ(TextOf("Edit1"), app::FromPath(rom.filename()));
    }
    // Open Rom's next step works on the dropped image.
    InsertIntro();
    EXPECT_EQ(ReadFile(roms.back().first).size(), 0x20002u + 37344u);
}

TEST_F(TForm1Drop, ARomImageWithTheIntroOpensAsEditInstalledIntro) {
    const fs::path rom = PatchedRom("game.gen");
    const Bytes before = ReadFile(rom);
    ASSERT_TRUE(Drop(rom));
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
    EXPECT_EQ(form->Tracks().Rom(), app::RomTrack::PointerSet);
    EXPECT_EQ(TextOf("Edit2"), QStringLiteral("Intro pointer: 80000"));
    EXPECT_EQ(form->Document().RomSize(), 0x80000);
    EXPECT_EQ(ReadFile(rom), before);  // opening writes nothing
}

TEST_F(TForm1Drop, ARomImageWithACutShortIntroIsRefusedAsDamaged) {
    const fs::path rom = PatchedRom("game.gen");
    Bytes cut = ReadFile(rom);
    cut.resize(0x80000 + 19148);
    WriteFile("game.gen", cut);
    ASSERT_TRUE(Drop(rom));
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList({QStringLiteral("error: The intro at 0x80000 in \"game.gen\" is damaged: the file ends "
                                          "after 19148 of its 37344 bytes, so it cannot be edited.")}));
    EXPECT_EQ(form->Tracks().Rom(), app::RomTrack::NoRom);
    EXPECT_EQ(ReadFile(rom), cut);
}

TEST_F(TForm1Drop, APictureOpensAsOpen320x224BmpOpensIt) {
    const fs::path dropped = WriteBitmap("dropped.bmp", Plain({255, 0, 0}));
    const fs::path clicked = WriteBitmap("clicked.bmp", Plain({255, 0, 0}));
    OpenBitmap(clicked);
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
    const Bitmap shownByClick = form->Image1Picture();
    MakeForm();
    ASSERT_TRUE(Drop(dropped));
    EXPECT_EQ(dialogs.TakeLog(), QStringList());
    EXPECT_TRUE(form->Image1Picture() == shownByClick);
    EXPECT_TRUE(ReadFile(WorkingCopyPath(dropped)) == ReadFile(WorkingCopyPath(clicked)));
    EXPECT_EQ(form->Document().BitmapPath(), dropped);
    // A picture named like a ROM image is still a picture, and one of another size gets the
    // size message Open 320x224 bmp gives.
    const fs::path small = WriteBitmap("small.bin", Plain({1, 2, 3}, 100, 100));
    ASSERT_TRUE(Drop(small));
    EXPECT_EQ(dialogs.TakeLog(), QStringList({QStringLiteral("message: ") +
                                              QString::fromUtf8(i18n::Text(TextId::PictureSizeWrong,
                                                                           Language::English))}));
    EXPECT_EQ(form->Tracks().Rom(), app::RomTrack::NoRom);
}

TEST_F(TForm1Drop, AnyOtherFileIsRefusedInTheWindowsLanguage) {
    const fs::path notes = WriteFile("notes.txt", Bytes(0x200, 'a'));
    ASSERT_TRUE(Drop(notes));
    EXPECT_EQ(dialogs.TakeLog(),
              QStringList({QStringLiteral("message: notes.txt is neither a picture nor a Genesis Rom, so it was not "
                                          "opened.\r\n\r\nDrop a Rom (.bin, .gen, .md) or a picture here.")}));
    EXPECT_EQ(form->Tracks().Rom(), app::RomTrack::NoRom);
    EXPECT_FALSE(form->Document().HasRom());
    Click("BitBtn5");  // Russian
    ASSERT_TRUE(Drop(notes));
    const QStringList log = dialogs.TakeLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("message: notes.txt — не картинка и не Rom для Genesis")))
        << log[0].toStdString();
    EXPECT_EQ(EnglishPhraseIn(log[0]), QString());
    // A damaged picture is a picture: it says what Open 320x224 bmp says of it.
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    const fs::path broken = WriteFile("broken.png", png);
    ASSERT_TRUE(Drop(broken));
    const QStringList dropped = dialogs.TakeLog();
    OpenBitmap(broken);
    EXPECT_EQ(dropped, dialogs.TakeLog());
    EXPECT_EQ(dropped.size(), 1);
    EXPECT_EQ(form->Tracks().Picture(), app::PictureTrack::PictureFailed);
    // A drag that carries no file is not taken; a missing file is an error naming it.
    QMimeData text;
    text.setText(QStringLiteral("game.bin"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    ASSERT_TRUE(Drop(PathOf("gone.bin")));
    const QStringList gone = dialogs.TakeLog();
    ASSERT_EQ(gone.size(), 1);
    EXPECT_TRUE(gone[0].startsWith(QStringLiteral("error: ")) && gone[0].contains(QStringLiteral("gone.bin")))
        << gone[0].toStdString();
}

}  // namespace
}  // namespace kestrane::test
