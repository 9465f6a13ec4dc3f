#pragma once

#include <QTranslator>

#include "i18n/Texts.h"

namespace kestrane::app {

// Qt's own texts in the window's language: the buttons and labels of the file dialogs,
// the colour dialog and the message boxes, and the file dialog's "replace?" question.
// Qt's Russian catalogue (qtbase_ru.qm, where Qt keeps its translations) is installed
// in the application while the window speaks Russian and removed when it speaks
// English. Without the catalogue Qt's texts stay English.
class QtTranslation {
  public:
    QtTranslation() = default;
    ~QtTranslation();
    QtTranslation(const QtTranslation&) = delete;
    QtTranslation& operator=(const QtTranslation&) = delete;

    void Use(i18n::Language language);

  private:
    bool Load();

    QTranslator russian_;
    bool tried_ = false;
    bool loaded_ = false;
    bool installed_ = false;
};

}  // namespace kestrane::app
