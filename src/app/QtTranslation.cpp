#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace kestrane::app {

QtTranslation::~QtTranslation() {
    if (installed_) QCoreApplication::removeTranslator(&russian_);
}

void QtTranslation::Use(i18n::Language language) {
    const bool russian = language == i18n::Language::Russian;
    if (russian == installed_) return;
    if (!russian) {
        QCoreApplication::removeTranslator(&russian_);
        installed_ = false;
        return;
    }
    if (Load()) installed_ = QCoreApplication::installTranslator(&russian_);
}

// Read once: where this Qt keeps its translations, else a "translations" folder beside
// the program (where a Windows build ships them).
bool QtTranslation::Load() {
    if (tried_) return loaded_;
    tried_ = true;
    const QString folders[] = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
    };
    for (const QString& folder : folders) {
        if (russian_.load(QStringLiteral("qtbase_ru"), folder)) {
            loaded_ = true;
            break;
        }
    }
    return loaded_;
}

}  // namespace kestrane::app
