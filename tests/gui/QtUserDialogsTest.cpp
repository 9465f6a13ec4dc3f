// The Qt side of the dialogs: filters in the design's "Name|*.ext" form become Qt's.
#include <gtest/gtest.h>

#include "GuiFixture.h"
#include "app/QtUserDialogs.h"

namespace kestrane::test {
namespace {

TEST(QtUserDialogs, DesignFiltersBecomeQtNameFilters) {
    struct Case {
        const char* design;
        QStringList qt;
    };
    const std::vector<Case> cases = {
        {"Genesis (*.gen)|*.gen|Binary file (*.bin)|*.bin|All files|*.*",
         {"Genesis (*.gen)", "Binary file (*.bin)", "All files (*)"}},
        {"KSTpal|*.kstpal|All files|*.*", {"KSTpal (*.kstpal)", "All files (*)"}},
        {"bin|*.bin|All files|*.*", {"bin (*.bin)", "All files (*)"}},
        {"Image (*.bmp)|*.bmp|All files|*.*|", {"Image (*.bmp)", "All files (*)"}},  // trailing "|"
        {"Bmp file|*.bmp|All files|*.*", {"Bmp file (*.bmp)", "All files (*)"}},
        {"Pictures|*.bmp;*.png", {"Pictures (*.bmp *.png)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        EXPECT_EQ(app::QtNameFilters(QString::fromLatin1(c.design)), c.qt);
    }
    EXPECT_EQ(app::QtDefaultSuffix(QStringLiteral("*.kstpal")), QStringLiteral("kstpal"));
    EXPECT_EQ(app::QtDefaultSuffix(QStringLiteral("*.bin")), QStringLiteral("bin"));
}

TEST(QtUserDialogs, CarriageReturnsBreakLinesInMessageBoxes) {
    EXPECT_EQ(app::MessageBoxText(QStringLiteral("Work is complete!\r\n\r\nNow insert intro pointer!")),
              QStringLiteral("Work is complete!\n\nNow insert intro pointer!"));
    EXPECT_EQ(app::MessageBoxText(QStringLiteral("Errors: \rCannot read")),
              QStringLiteral("Errors: \nCannot read"));
}

}  // namespace
}  // namespace kestrane::test
