#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "app/UserDialogs.h"

namespace kestrane::test {

// A strict, scripted stand-in for the window's dialogs: every file or colour prompt must
// have been expected, in order, or the test fails; messages, errors and beeps are
// recorded in one log ("beep", "message: ...", "error: ...", and "question: ..." for each
// question asked, whose answer is scripted like a prompt).
class FakeDialogs : public app::UserDialogs {
  public:
    void ExpectOpen(const QString& dialog, std::optional<QString> answer);
    void ExpectSave(const QString& dialog, std::optional<QString> answer);
    void ExpectColor(std::optional<QColor> answer, std::optional<QColor> initial = std::nullopt);
    void ExpectQuestion(bool yes);

    std::optional<QString> OpenFile(const QString& dialogName, const QString& filter) override;
    std::optional<QString> SaveFile(const QString& dialogName, const QString& filter,
                                    const QString& defaultSuffix) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    void Message(const QString& text) override { log.append(QStringLiteral("message: ") + text); }
    bool Ask(const QString& text) override;
    void Error(const QString& text) override { log.append(QStringLiteral("error: ") + text); }
    void Beep() override { log.append(QStringLiteral("beep")); }

    bool ScriptDone() const { return script_.empty(); }
    // The log since the last call, then cleared.
    QStringList TakeLog();

    QStringList log;
    std::map<QString, QString> filters;   // the filter each file dialog was shown with
    std::map<QString, QString> suffixes;  // and its default suffix
    // What happens while a file dialog is open, before it answers (another program at work
    // while the user chooses a file); called once for each file dialog, with its name.
    std::function<void(const QString& dialog)> whileOpen;

  private:
    enum class Kind { Open, Save, Color, Question };
    struct Prompt {
        Kind kind;
        QString dialog;
        std::optional<QString> file;
        std::optional<QColor> color;
        std::optional<QColor> initial;
        bool yes = false;
    };
    std::optional<Prompt> Next(Kind kind, const QString& dialog);
    std::deque<Prompt> script_;
};

}  // namespace kestrane::test
