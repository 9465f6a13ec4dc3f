// The window guards the ROM image it works on: a second intro is a question.
#include <QCheckBox>

#include "GuiFixture.h"
#include "app/PathText.h"
#include "i18n/Texts.h"
#include "rom/InstalledIntro.h"
#include "rom/IntroBlock.h"

namespace kestrane::test {
namespace {

namespace fs = std::filesystem;
using app::RomTrack;
using i18n::Language;
using i18n::TextId;

constexpr size_t RomBytes = 0x80000;

QString T(TextId id, Language language) {
    return QString::fromUtf8(i18n::Text(id, language));
}

class RomGuardTest : public GuiTest {};

TEST_F(RomGuardTest, InsertIntroAsksBeforeAddingASecondIntro) {
    for (Language language : {Language::English, Language::Russian}) {
        SCOPED_TRACE(language == Language::Russian ? "Russian" : "English");
        const auto rom = PatchedRom("game.bin");
        if (language == Language::Russian) Click("BitBtn5");
        const Bytes patched = ReadFile(rom);
        OpenRom(rom);
        const QString question = QStringLiteral("question: ") +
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
        EXPECT_EQ(dialogs.TakeLog(), QStringList({question, QStringLiteral("beep"),
                                                  QStringLiteral("message: ") + T(TextId::IntroInserted, language)}));
        const Bytes twice = ReadFile(rom);
        ASSERT_EQ(twice.size(), patched.size() + MakePayload().size());
        EXPECT_TRUE(HasIntroMark(twice, static_cast<int64_t>(patched.size())));
        EXPECT_EQ(FindInstalledIntro(twice), static_cast<int64_t>(RomBytes));  // not pointed at yet
        EXPECT_EQ(form->Tracks().Rom(), RomTrack::IntroInserted);
    }
}

TEST_F(RomGuardTest, AnIntroNotYetPointedAtAsksNothing) {
    // As on the command line, only an intro the reset vector points at counts as installed.
    const auto rom = WriteFile("half.bin", MakeRom(RomBytes));
    OpenRom(rom);
    InsertIntro();
    OpenRom(rom);
    InsertIntro();  // the strict fake fails on any question
    EXPECT_EQ(ReadFile(rom).size(), RomBytes + 2 * MakePayload().size());
}

}  // namespace
}  // namespace kestrane::test
