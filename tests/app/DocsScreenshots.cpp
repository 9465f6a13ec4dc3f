// The pictures of the window in README.md (docs/window-en.png, docs/window-ru.png): the
// window after the whole workflow, in both languages. Not a test: scripts/docs-screenshots.sh
// runs it under a virtual display with KESTRANE_SCREENSHOT_DIR naming the folder.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>

#include "GuiFixture.h"

namespace kestrane::test {
namespace {

class DocsScreenshots : public GuiFixture {};

TEST_F(DocsScreenshots, WindowInEnglishAndRussianAfterTheWorkflow) {
    const QString folder = qEnvironmentVariable("KESTRANE_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "KESTRANE_SCREENSHOT_DIR names no folder";
    form->show();
    const auto rom = WriteFile("my-game.bin", MakeRom(0x80000));
    OpenRom(rom);
    InsertIntro();
    InsertPointer();
    dialogs.ExpectColor(QColor(255, 0, 0));
    DoubleClickCell(2);
    Click("Button2");
    Bitmap picture = Plain({255, 255, 255});
    // A picture with a few colours: bands of red, blue and black on white.
    for (int y = 0; y < 224; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int band = (x / 40 + y / 56) % 4;
            if (band == 1) picture.SetPixel(x, y, {255, 0, 0});
            if (band == 2) picture.SetPixel(x, y, {0, 0, 255});
            if (band == 3 && (x + y) % 16 < 8) picture.SetPixel(x, y, {0, 0, 0});
        }
    }
    OpenBitmap(WriteBitmap("title.bmp", picture));
    dialogs.ExpectSave(QStringLiteral("SaveDialog2"), QPathOf("title.bin"));
    Click("Button4");
    dialogs.ExpectOpen(QStringLiteral("OpenDialog3"), QPathOf("title.bin"));
    Click("BitBtn7");
    Click("Button11");
    Find<QCheckBox>("CheckBox8")->setChecked(true);
    Click("Button9");
    dialogs.TakeLog();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->grab().save(QDir(folder).filePath(QStringLiteral("window-en.png"))));
    Click("BitBtn5");
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->grab().save(QDir(folder).filePath(QStringLiteral("window-ru.png"))));
}

}  // namespace
}  // namespace kestrane::test
