// The pictures of the two flag buttons in each of their states.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <vector>

#include "app/FlagButton.h"

namespace kestrane::test {
namespace {

TEST(FlagButton, FourDistinctStatesOfBothFlags) {
    for (app::Flag flag : {app::Flag::Russia, app::Flag::Britain}) {
        std::vector<QImage> pictures;
        for (auto state : {app::FlagState::Normal, app::FlagState::Disabled, app::FlagState::Pressed,
                           app::FlagState::Held}) {
            const QPixmap picture = app::FlagPicture(flag, state);
            EXPECT_EQ(picture.size(), QSize(36, 36));
            pictures.push_back(picture.toImage());
        }
        for (size_t a = 0; a < pictures.size(); ++a) {
            for (size_t b = a + 1; b < pictures.size(); ++b)
                EXPECT_NE(pictures[a], pictures[b]) << a << " " << b;
        }
        // The disabled picture is grey.
        const QImage& grey = pictures[1];
        const QRgb middle = grey.pixel(18, 18);
        EXPECT_EQ(qRed(middle), qGreen(middle));
        EXPECT_EQ(qGreen(middle), qBlue(middle));
    }
    // The tricolour: white, blue, red from the top.
    const QImage russia = app::FlagPicture(app::Flag::Russia, app::FlagState::Normal).toImage();
    EXPECT_EQ(QColor(russia.pixel(18, 9)), QColor(255, 255, 255));
    EXPECT_GT(qBlue(russia.pixel(18, 18)), 150);
    EXPECT_GT(qRed(russia.pixel(18, 26)), 150);
}

}  // namespace
}  // namespace kestrane::test
