// The texts in both languages: each exists, and only the fixed English ones read the same in
// Russian; the About text's lines.

#include <set>

#include "GuiFixture.h"
#include "i18n/Texts.h"

namespace kestrane::test {
namespace {

using i18n::Language;
using i18n::TextId;

TEST(Texts, AboutTextHasItsSixLines) {
    for (Language language : {Language::English, Language::Russian}) {
        const QStringList lines = T(TextId::AboutText, language).split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 6);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Kestrane  ")));  // two blanks
        EXPECT_TRUE(lines[1].isEmpty());
        EXPECT_TRUE(lines[2].endsWith(QString::fromUtf8(i18n::WebSiteAddress)));
        EXPECT_TRUE(lines[3].endsWith(QString::fromUtf8(i18n::ForumAddress)));
        EXPECT_TRUE(lines[4].isEmpty());
        EXPECT_FALSE(lines[5].isEmpty());
    }
    EXPECT_EQ(i18n::TextWith(TextId::PaletteExported, Language::English, "a%1b.kstpal"),
              "Palette file a%1b.kstpal exported!");
}

TEST(Texts, EveryTextExistsAndOnlyTheFixedEnglishOnesReadTheSameInRussian) {
    // The captions and messages that stay English in the Russian window; every other text
    // must come from the translation file.
    const std::set<TextId> sameInBoth = {TextId::TransparentStartCaption,
                                         TextId::CheckBox1,
                                         TextId::CheckBox2,
                                         TextId::CheckBox3,
                                         TextId::CheckBox4,
                                         TextId::CheckBox5,
                                         TextId::CheckBox6,
                                         TextId::CheckBox7,
                                         TextId::CheckBox9,
                                         TextId::ArrowLeft,
                                         TextId::ArrowRight,
                                         TextId::LoadError,
                                         TextId::CopyError,
                                         TextId::ErrorsPrefix,
                                         TextId::ApplicationTitle,
                                         TextId::WebClosenessRgb};
    for (int i = 0; i < static_cast<int>(TextId::Count); ++i) {
        const auto id = static_cast<TextId>(i);
        SCOPED_TRACE(i);
        EXPECT_FALSE(i18n::Text(id, Language::English).empty());
        EXPECT_EQ(i18n::Text(id, Language::English) == i18n::Text(id, Language::Russian),
                  sameInBoth.contains(id));
    }
}

}  // namespace
}  // namespace kestrane::test
