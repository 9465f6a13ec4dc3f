// Places and sizes of the controls, and captions that fit them in both languages (run
// at 100% and, through a second ctest entry, at 200% scaling).
#include <QGroupBox>
#include <QSet>

#include "GuiFixture.h"
#include "app/CaptionFit.h"
#include "app/FlagButton.h"
#include "app/WindowLayout.h"

namespace kestrane::test {
namespace {

// The window's layout: where its controls sit, whether their captions fit.
using Layout = GuiFixture;

// Every placed control of a group box, by name, with its place.
std::vector<std::pair<QString, QRect>> ControlsIn(const QWidget* group) {
    std::vector<std::pair<QString, QRect>> controls;
    for (const QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->objectName().isEmpty())
            controls.emplace_back(control->objectName(), control->geometry());
    }
    return controls;
}

TEST_F(Layout, ControlsSitAtTheirPlacesInsideTheirGroups) {
    for (const app::ControlPlace& place : app::ControlPlaces) {
        const std::string name(place.name);
        SCOPED_TRACE(name);
        QWidget* control = Find<QWidget>(name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), place.rect);
        EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(place.group));
    }
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(Cell(i)->geometry(), app::CellPlace(i)) << i;
        EXPECT_TRUE(Cell(i)->font().bold());
        EXPECT_TRUE(Cell(i)->isReadOnly());
    }
    // Nothing sticks out of its group box or covers another control (neighbours may share
    // a one-pixel border line), so every control can be seen and clicked; the hidden Image2
    // alone lies under Image1.
    for (const char* group : {"Form1", "GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4"}) {
        const QWidget* box = group == std::string("Form1") ? form.get() : Find<QWidget>(group);
        const auto controls = ControlsIn(box);
        for (size_t a = 0; a < controls.size(); ++a) {
            const auto& [name, rect] = controls[a];
            EXPECT_TRUE(QRect(QPoint(0, 0), box->size()).contains(rect))
                << name.toStdString() << " in " << group;
            for (size_t b = a + 1; b < controls.size(); ++b) {
                const auto& [other, otherRect] = controls[b];
                const bool images = QSet<QString>{name, other} ==
                                    QSet<QString>{QStringLiteral("Image1"), QStringLiteral("Image2")};
                const QRect common = rect.intersected(otherRect);
                EXPECT_TRUE(images || common.width() <= 1 || common.height() <= 1)
                    << name.toStdString() << " and " << other.toStdString();
            }
        }
    }
    // The main window's 657 x 406 and the Extras row under it.
    EXPECT_EQ(form->size(), QSize(657, 480));
    EXPECT_EQ(form->font().pointSize(), 8);
    for (const char* flag : {"BitBtn5", "BitBtn6"})
        EXPECT_EQ(Find<QWidget>(flag)->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(Layout, EveryCaptionFitsInBothLanguagesAndAllStates) {
    const auto rom = WriteFile("game.bin", MakeRom(0x3F0000));  // the longest addresses a ROM can give
    auto check = [this](const char* when) {
        for (QWidget* control : form->findChildren<QWidget*>()) {
            if (control->objectName().startsWith(QStringLiteral("Pallet"))) continue;
            EXPECT_LE(app::CaptionOverflow(control), 0)
                << when << ": " << control->objectName().toStdString() << " clips its caption";
        }
    };
    check("English at start");
    Click("BitBtn5");
    check("Russian at start");
    for (int i = 0; i < 15; ++i) Click("Button8");  // "16": the widest transparent caption
    check("Russian, transparent 16");
    OpenRom(rom);
    InsertIntro();
    check("Russian with addresses");
    Click("BitBtn6");
    check("English with addresses");
    // The extra commands, in the states that enable them and in both languages.
    InsertPointer();
    OpenBitmap(WriteBitmap("pic.bmp", Plain({0, 0, 255})));
    for (const char* name : {"EditIntroButton", "PreviewButton", "ExportPatchButton", "RunEmulatorButton",
                             "AutoPaletteButton"}) {
        EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
    }
    check("English with every extra enabled");
    Click("BitBtn5");
    check("Russian with every extra enabled");
}

}  // namespace
}  // namespace kestrane::test
