#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace kestrane::app {

// Every modal interaction of the window goes through this interface, so that tests can
// script it. Dialogs are named by the window's dialog components (OpenDialog1...).
// Filters are written as "Name|*.ext|Name|*.ext", the default suffix as "*.ext".
class UserDialogs {
  public:
    virtual ~UserDialogs() = default;

    // The chosen file's full path, or nothing when the user cancels.
    virtual std::optional<QString> OpenFile(const QString& dialogName, const QString& filter) = 0;
    virtual std::optional<QString> SaveFile(const QString& dialogName, const QString& filter,
                                            const QString& defaultSuffix) = 0;
    // The colour dialog, opened with initial; nothing when cancelled.
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
    // A plain message box with one OK button, titled with the application title.
    virtual void Message(const QString& text) = 0;
    // A question with Yes and No buttons, titled likewise; No answers Enter and Escape.
    // True for Yes.
    virtual bool Ask(const QString& text) = 0;
    // The error box of a failed handler.
    virtual void Error(const QString& text) = 0;
    // The default beep.
    virtual void Beep() = 0;
};

}  // namespace kestrane::app
