// The words of core errors in both languages: every reason, action, file role and worded
// system reason has its own Russian text, names the same facts as the English one and
// leaves no field unfilled.
#include <cerrno>
#include <system_error>

#include "GuiFixture.h"
#include "cli/CliReasons.h"
#include "i18n/Texts.h"
#include "imageio/ImageIoReasons.h"
#include "ops/OpsReasons.h"
#include "picture/PictureReasons.h"
#include "rom/RomChecks.h"
#include "rom/RomReasons.h"
#include "rom/intro/IntroReasons.h"
#include "util/ErrorText.h"

namespace kestrane::test {
namespace {

using i18n::Language;

// Facts that every template can show, each recognisable in the text.
ErrorFacts SampleFacts() {
    ErrorFacts facts;
    facts.file = "game.bin";
    facts.other = "colours.kstpal";
    facts.role = FileRole::PaletteFile;
    facts.text = "T-41";
    facts.number1 = 4097;
    facts.number2 = 8194;
    facts.number3 = 12291;
    facts.part = FilePart::ColourTable;
    facts.system = std::make_error_code(std::errc::no_space_on_device);
    facts.cause = RomReason::MissingSega;
    return facts;
}

std::string Say(ErrorAction action, ErrorReason reason, Language language) {
    return i18n::ErrorText(Error(ErrorKind::Io, action, reason, SampleFacts()), language);
}

// What each field of a template becomes with SampleFacts, in the given language.
std::vector<std::pair<std::string, std::string>> FieldValues(Language language) {
    const FileRole role = SampleFacts().role;
    const SystemReasonWords* system = FindSystemReason(SampleFacts().system);
    return {{"{file}", "game.bin"},
            {"{other}", "colours.kstpal"},
            {"{text}", "T-41"},
            {"{1}", "4097"},
            {"{2}", "8194"},
            {"{3}", "12291"},
            {"{part}", language == Language::English ? "the colour table" : "таблица цветов"},
            {"{x1}", "0x1001"},
            {"{x2}", "0x2002"},
            {"{h1}", "1001"},
            {"{h2}", "2002"},
            {"{cause}",
             language == Language::English
                 ? "The header has no \"SEGA\" at 100: this may not be a Genesis / Mega Drive ROM image."
                 : "В заголовке нет \"SEGA\" по адресу 100: возможно, это не образ ROM Genesis / Mega "
                   "Drive."},
            {"{role}", language == Language::English
                           ? std::string(FileRoleTable()[static_cast<size_t>(role)].noun)
                           : std::string("файл палитры")},
            {"{system}", language == Language::English ? std::string(system->english)
                                                       : std::string("на устройстве не осталось места")}};
}

const std::vector<std::string> Fields = {"{file}", "{other}",  "{text}", "{1}",      "{2}",
                                         "{3}",    "{x1}",     "{x2}",   "{h1}",     "{h2}",
                                         "{role}", "{a role}", "{part}", "{system}", "{cause}"};

// Every layer's reasons.
std::vector<ErrorReason> AllReasons() {
    const ErrorDomain* const domains[] = {&UtilErrors,    &RomErrors, &IntroErrors,   &PictureErrors,
                                          &ImageIoErrors, &OpsErrors, &cli::CliErrors};
    std::vector<ErrorReason> reasons;
    for (const ErrorDomain* domain : domains) {
        for (const ReasonWords& words : domain->words) reasons.emplace_back(*domain, words);
    }
    return reasons;
}

TEST(ErrorWords, EveryReasonInEveryActionIsWordedInBothLanguagesWithItsFacts) {
    for (const ErrorReason reason : AllReasons()) {
        const std::string_view english = reason.Words().english;
        SCOPED_TRACE(reason.Name());
        // The translation file keys a reason's words by its name alone.
        for (const ErrorReason other : AllReasons()) {
            if (other != reason) EXPECT_NE(other.Name(), reason.Name()) << other.Domain().name;
        }
        // A reason declares whether its words name the file, for a front end that names it.
        EXPECT_EQ(reason.Words().namesFile, english.find("{file}") != std::string_view::npos);
        // Templates that are only facts ("{system}", "{file}: {text}") read alike in both.
        std::string words(english);
        for (const std::string& field : Fields) {
            for (size_t at = words.find(field); at != std::string::npos; at = words.find(field)) {
                words.erase(at, field.size());
            }
        }
        const bool onlyFacts = words.find_first_not_of(" :.") == std::string::npos;
        for (size_t a = 0; a < static_cast<size_t>(ErrorAction::Count); ++a) {
            const auto action = static_cast<ErrorAction>(a);
            SCOPED_TRACE(ErrorActionWords()[a].name);
            const std::string inEnglish = Say(action, reason, Language::English);
            const std::string inRussian = Say(action, reason, Language::Russian);
            EXPECT_EQ(inEnglish, Error(ErrorKind::Io, action, reason, SampleFacts()).what());
            for (const std::string& text : {inEnglish, inRussian}) {
                for (const std::string& field : Fields) {
                    EXPECT_EQ(text.find(field), std::string::npos) << field << " left in: " << text;
                }
            }
            // Each fact the English names, the Russian names too.
            for (Language language : {Language::English, Language::Russian}) {
                const std::string& text = language == Language::English ? inEnglish : inRussian;
                if (action != ErrorAction::None) {
                    EXPECT_NE(text.find("game.bin"), std::string::npos) << text;
                }
                for (const auto& [field, value] : FieldValues(language)) {
                    if (english.find(field) == std::string::npos) continue;
                    EXPECT_NE(text.find(value), std::string::npos) << field << " missing in: " << text;
                }
            }
            if (action == ErrorAction::None && onlyFacts) continue;
            EXPECT_NE(inRussian, inEnglish);
            const QString phrase = EnglishPhraseIn(QString::fromStdString(inRussian));
            EXPECT_TRUE(phrase.isEmpty()) << "English in: " << inRussian;
        }
    }
}

TEST(ErrorWords, ExamplesReadAsSentences) {
    ErrorFacts facts;
    facts.file = "game.bin";
    EXPECT_EQ(i18n::ErrorText(Error(ErrorKind::Io, ErrorAction::Read, UtilReason::FileMissing, facts),
                              Language::Russian),
              "Не удаётся прочитать «game.bin»: файл не существует.");
    facts.other = "pal.kstpal";
    facts.role = FileRole::PaletteFile;
    const Error same(ErrorKind::Usage, ErrorAction::Write, UtilReason::SameAsInput, facts);
    EXPECT_STREQ(
        same.what(),
        "Cannot write \"game.bin\": it is the same file as the palette file \"pal.kstpal\"; give it a "
        "file of its own.");
    EXPECT_EQ(i18n::ErrorText(same, Language::Russian),
              "Не удаётся записать «game.bin»: это тот же файл, что и файл палитры «pal.kstpal»; укажите для "
              "него отдельный файл.");
    // A fact is put in as it is: a name that looks like a field stays a name.
    facts.file = "{text}{1}.bin";
    facts.text = "no";
    EXPECT_STREQ(Error(ErrorKind::Io, ErrorAction::Read, UtilReason::IsFolder, facts).what(),
                 "Cannot read \"{text}{1}.bin\": it is a folder, not a file.");
}

TEST(ErrorWords, ACountTakesTheFormOfItsNumberInBothLanguages) {
    const struct {
        int64_t count;
        std::string english, russian;
    } cases[] = {
        {1, "1 byte long", "1 байт —"},     {2, "2 bytes long", "2 байта —"},   {5, "5 bytes long", "5 байт —"},
        {11, "11 bytes long", "11 байт —"}, {12, "12 bytes long", "12 байт —"}, {21, "21 bytes long", "21 байт —"},
        {22, "22 bytes long", "22 байта —"}, {0, "0 bytes long", "0 байт —"},   {101, "101 bytes long", "101 байт —"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        ErrorFacts facts;
        facts.file = "game.bin";
        facts.number1 = c.count;
        const Error error(ErrorKind::WrongInput, ErrorAction::Change, IntroReason::NoResetVector, facts);
        EXPECT_EQ(error.what(), "Cannot change \"game.bin\": it is " + c.english +
                                    ", too short to hold the 68000 reset vector.");
        const std::string russian = i18n::ErrorText(error, Language::Russian);
        EXPECT_NE(russian.find("длина " + c.russian), std::string::npos) << russian;
    }
}

TEST(ErrorWords, TheRomChecksFindingsAreWordedInBothLanguagesAndARefusalCarriesItsFinding) {
    const RomFinding saveRam{RomCheckKind::SaveRamOverIntro, RomCheckSeverity::Error, 0x200001, 0x20FFFF};
    EXPECT_EQ(i18n::RomFindingText(saveRam, Language::English), RomFindingText(saveRam));
    const std::string russian = i18n::RomFindingText(saveRam, Language::Russian);
    EXPECT_EQ(
        russian,
        "Заголовок объявляет память сохранений по адресам 200001-20FFFF, поверх блока интро: на картридже "
        "память сохранений скроет интро, и приставка начнёт работу посреди данных сохранений.");
    // A refusal of an operation names the ROM image and words the finding in the window's language.
    ErrorFacts facts = FactsOfFinding(saveRam);
    facts.cause = ReasonOfFinding(saveRam.kind);
    facts.file = "/roms/game.bin";
    const Error refusal(ErrorKind::WrongInput, OpsReason::RomCheckRefused, facts);
    EXPECT_EQ(refusal.what(), "/roms/game.bin: " + RomFindingText(saveRam));
    EXPECT_EQ(i18n::ErrorText(refusal, Language::Russian), "game.bin: " + russian);
}

TEST(ErrorWords, TheWindowNamesFilesByTheirNamesTheCommandLineWhole) {
    struct Case {
        ErrorAction action;
        ErrorReason reason;
        std::string file, other;
        std::string windowFile, windowOther;  // what the window says of them
    };
    const Case cases[] = {
        {ErrorAction::Read, UtilReason::FileMissing, "/home/ann/roms/game.bin", "", "game.bin", ""},
        {ErrorAction::Write, UtilReason::SameAsInput, "roms/./out.bin", "../roms/game.bin", "out.bin",
         "game.bin"},
        {ErrorAction::Write, UtilReason::SameAsOutput, "/tmp/a.bps", "/tmp/b.ips", "a.bps", "b.ips"},
        // A name without a last component stays whole; so does a program's and a picture format.
        {ErrorAction::Write, UtilReason::IsFolder, "sub/", "", "sub/", ""},
        {ErrorAction::Start, UtilReason::NotExecutable, "/opt/emu/blastem", "", "/opt/emu/blastem", ""},
        {ErrorAction::None, UtilReason::EmulatorNotFound, "bin/emu", "", "bin/emu", ""},
        {ErrorAction::None, PictureReason::PictureDamaged, "/pics/title.png", "PNG", "title.png", "PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ErrorFacts facts;
        facts.file = c.file;
        facts.other = c.other;
        facts.role = FileRole::RomImage;
        const Error error(ErrorKind::Io, c.action, c.reason, facts);
        ErrorFacts window = facts;
        window.file = c.windowFile;
        window.other = c.windowOther;
        EXPECT_EQ(i18n::ErrorText(error, Language::English), ErrorText(c.action, c.reason, window));
        EXPECT_EQ(i18n::ErrorText(error, Language::Russian),
                  i18n::ErrorText(Error(ErrorKind::Io, c.action, c.reason, window), Language::Russian));
        const std::string whole = error.what();
        EXPECT_NE(whole.find(c.file), std::string::npos) << whole;
        if (!c.other.empty()) {
            EXPECT_NE(whole.find(c.other), std::string::npos) << whole;
        }
    }
}

TEST(ErrorWords, CommonSystemReasonsAreWordedAndOthersKeepTheSystemsText) {
    for (const SystemReasonWords& words : SystemReasonTable()) {
        SCOPED_TRACE(words.name);
        ErrorFacts facts;
        facts.file = "game.bin";
        facts.system =
            words.value < 0 ? InjectedFault() : std::error_code(words.value, std::generic_category());
        const Error error(ErrorKind::Io, ErrorAction::Write, UtilReason::SystemFailure, facts);
        EXPECT_EQ(error.what(), "Cannot write \"game.bin\": " + std::string(words.english) + ".");
        const std::string russian = i18n::ErrorText(error, Language::Russian);
        EXPECT_EQ(russian.find(words.english), std::string::npos) << russian;
        EXPECT_TRUE(EnglishPhraseIn(QString::fromStdString(russian)).isEmpty()) << russian;
    }
    // The system's own text, without capital or full stop, for a reason the table lacks.
    ErrorFacts facts;
    facts.file = "game.bin";
    facts.system = std::error_code(EDOM, std::generic_category());
    const Error error(ErrorKind::Io, ErrorAction::Read, UtilReason::SystemFailure, facts);
    EXPECT_EQ(FindSystemReason(facts.system), nullptr);
    const std::string system = SystemText(facts.system);
    ASSERT_FALSE(system.empty());
    EXPECT_TRUE(system.front() < 'A' || system.front() > 'Z') << system;
    EXPECT_NE(system.back(), '.');
    EXPECT_EQ(error.what(), "Cannot read \"game.bin\": " + system + ".");
    EXPECT_EQ(i18n::ErrorText(error, Language::Russian), "Не удаётся прочитать «game.bin»: " + system + ".");
}

TEST(ErrorWords, AWrappedErrorKeepsItsFactsAndTheFirstFileItNames) {
    ErrorFacts facts;
    facts.number1 = 0x20000;
    facts.number2 = 0x100;
    const Error inner(ErrorKind::WrongInput, IntroReason::NoIntroBlockAt, facts);
    const Error outer = inner.Within(ErrorAction::ReadIntro, "game.bin");
    EXPECT_EQ(outer.kind(), ErrorKind::WrongInput);
    EXPECT_STREQ(
        outer.what(),
        "Cannot read the intro of \"game.bin\": there is no intro block at 0x20000: the file ends at "
        "0x100.");
    EXPECT_EQ(
        i18n::ErrorText(outer, Language::Russian),
        "Не удаётся прочитать интро в «game.bin»: по адресу 0x20000 нет блока интро: файл заканчивается на "
        "0x100.");
    // An error that already names its file is not said of another.
    EXPECT_STREQ(outer.Within(ErrorAction::Change, "other.bin").what(), outer.what());
}

}  // namespace
}  // namespace kestrane::test
