// Places and sizes of the controls, and captions that fit them in both languages (run
// at 100% and, through a second ctest entry, at 200% scaling).
#include <QGroupBox>

#include "GuiFixture.h"
#include "app/CaptionFit.h"
#include "app/FlagButton.h"

namespace kestrane::test {
namespace {

struct Place {
    const char* name;
    const char* group;
    QRect rect;
};

const std::vector<Place>& DesignPlaces() {
    static const std::vector<Place> places = {
        {"GroupBox1", "Form1", {0, 0, 657, 89}},
        {"GroupBox2", "Form1", {0, 88, 657, 318}},
        {"GroupBox3", "GroupBox2", {2, 192, 201, 120}},
        {"BitBtn1", "GroupBox1", {8, 17, 113, 25}},
        {"Edit1", "GroupBox1", {128, 18, 305, 21}},
        {"BitBtn2", "GroupBox1", {8, 51, 113, 25}},
        {"BitBtn3", "GroupBox1", {440, 17, 121, 25}},
        {"Edit2", "GroupBox1", {128, 50, 137, 21}},
        {"BitBtn4", "GroupBox1", {400, 51, 121, 25}},
        {"StaticText3", "GroupBox1", {272, 56, 121, 17}},
        {"BitBtn5", "GroupBox1", {570, 16, 35, 26}},
        {"BitBtn6", "GroupBox1", {613, 16, 35, 26}},
        {"BitBtn7", "GroupBox1", {528, 51, 121, 25}},
        {"Pallet1", "GroupBox2", {8, 26, 41, 21}},
        {"Pallet16", "GroupBox2", {608, 26, 41, 21}},
        {"StaticText19", "GroupBox2", {12, 13, 33, 12}},
        {"StaticText4", "GroupBox2", {612, 13, 33, 12}},
        {"Button1", "GroupBox2", {8, 55, 97, 25}},
        {"Button2", "GroupBox2", {112, 55, 99, 25}},
        {"StaticText2", "GroupBox2", {229, 61, 134, 17}},
        {"Button5", "GroupBox2", {384, 55, 129, 25}},
        {"Button6", "GroupBox2", {520, 55, 129, 25}},
        {"StaticText1", "GroupBox2", {2, 85, 201, 17}},
        {"Button7", "GroupBox2", {13, 103, 57, 25}},
        {"Edit3", "GroupBox2", {77, 105, 33, 21}},
        {"Button8", "GroupBox2", {117, 103, 57, 25}},
        {"Button3", "GroupBox2", {205, 85, 121, 25}},
        {"Button4", "GroupBox2", {205, 116, 121, 25}},
        {"BitBtn8", "GroupBox2", {13, 132, 160, 25}},
        {"BitBtn9", "GroupBox2", {13, 162, 160, 25}},
        {"CheckBox9", "GroupBox2", {232, 149, 81, 17}},
        {"CheckBox1", "GroupBox2", {232, 169, 81, 17}},
        {"CheckBox7", "GroupBox2", {232, 289, 81, 17}},
        {"Image1", "GroupBox2", {329, 86, 320, 224}},
        {"Image2", "GroupBox2", {337, 89, 320, 224}},
        {"StaticText20", "GroupBox3", {8, 16, 169, 17}},
        {"Button10", "GroupBox3", {10, 34, 57, 25}},
        {"Edit4", "GroupBox3", {74, 36, 33, 21}},
        {"Button11", "GroupBox3", {114, 34, 57, 25}},
        {"CheckBox8", "GroupBox3", {13, 67, 161, 17}},
        {"Button9", "GroupBox3", {10, 89, 161, 25}},
        // The extra commands: one row below the design's window, which keeps its place.
        {"GroupBox4", "Form1", {0, 406, 657, 50}},
        {"EditIntroButton", "GroupBox4", {8, 17, 125, 25}},
        {"PreviewButton", "GroupBox4", {137, 17, 125, 25}},
        {"ExportPatchButton", "GroupBox4", {266, 17, 125, 25}},
        {"RunEmulatorButton", "GroupBox4", {395, 17, 125, 25}},
        {"AutoPaletteButton", "GroupBox4", {524, 17, 85, 25}},
        {"AutoPaletteLines", "GroupBox4", {611, 17, 40, 25}},
    };
    return places;
}

TEST_F(GuiTest, ControlsSitAtTheirDesignPlaces) {
    for (const Place& place : DesignPlaces()) {
        SCOPED_TRACE(place.name);
        QWidget* control = Find<QWidget>(place.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), place.rect);
        EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(place.group));
    }
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(Cell(i)->geometry(), QRect(8 + 40 * (i - 1), 26, 41, 21)) << i;
        EXPECT_TRUE(Cell(i)->font().bold());
        EXPECT_TRUE(Cell(i)->isReadOnly());
    }
    // The design's 657 x 406 and the row of extra commands under it.
    EXPECT_EQ(form->size(), QSize(657, 456));
    EXPECT_EQ(form->font().pointSize(), 8);
    for (const char* flag : {"BitBtn5", "BitBtn6"})
        EXPECT_EQ(Find<QWidget>(flag)->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(GuiTest, EveryCaptionFitsInBothLanguagesAndAllStates) {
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
    for (const char* name :
         {"EditIntroButton", "PreviewButton", "ExportPatchButton", "RunEmulatorButton", "AutoPaletteButton"}) {
        EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
    }
    check("English with every extra enabled");
    Click("BitBtn5");
    check("Russian with every extra enabled");
}

TEST(FlagPictures, FourDistinctStatesOfBothFlags) {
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
