// The window's Russian texts: kestrane_ru.qm, found as a data file and read through Qt.
#include <QString>
#include <QTranslator>
#include <string>

#include "i18n/Texts.h"
#include "i18n/Translation.h"
#include "util/AppPaths.h"

namespace kestrane::i18n {

namespace {

constexpr const char* TranslationContext = "Kestrane";

// Read once; empty when the translation file is missing or unreadable.
const QTranslator* Translator() {
    static QTranslator translator;
    static const bool loaded = [] {
        const auto file = FindDataFile(TranslationFileName);
        return file && translator.load(QString::fromStdString(file->string()));
    }();
    return loaded ? &translator : nullptr;
}

}  // namespace

std::string RussianText(std::string_view key) {
    const QTranslator* translator = Translator();
    if (!translator) return {};
    return translator->translate(TranslationContext, std::string(key).c_str()).toStdString();
}

}  // namespace kestrane::i18n
