#include "FakeDialogs.h"

#include <gtest/gtest.h>

namespace kestrane::test {

void FakeDialogs::ExpectOpen(const QString& dialog, std::optional<QString> answer) {
    script_.push_back({Kind::Open, dialog, std::move(answer), std::nullopt, std::nullopt});
}

void FakeDialogs::ExpectSave(const QString& dialog, std::optional<QString> answer) {
    script_.push_back({Kind::Save, dialog, std::move(answer), std::nullopt, std::nullopt});
}

void FakeDialogs::ExpectColor(std::optional<QColor> answer, std::optional<QColor> initial) {
    script_.push_back({Kind::Color, QStringLiteral("ColorDialog1"), std::nullopt, answer, initial});
}

void FakeDialogs::ExpectQuestion(bool yes) {
    script_.push_back({Kind::Question, QStringLiteral("Question"), std::nullopt, std::nullopt, std::nullopt, yes});
}

std::optional<FakeDialogs::Prompt> FakeDialogs::Next(Kind kind, const QString& dialog) {
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected prompt: " << dialog.toStdString();
        return std::nullopt;
    }
    Prompt prompt = script_.front();
    script_.pop_front();
    if (prompt.kind != kind || prompt.dialog != dialog) {
        ADD_FAILURE() << "expected prompt " << prompt.dialog.toStdString() << ", got "
                      << dialog.toStdString();
        return std::nullopt;
    }
    return prompt;
}

std::optional<QString> FakeDialogs::OpenFile(const QString& dialogName, const QString& filter) {
    filters[dialogName] = filter;
    if (whileOpen) whileOpen(dialogName);
    const auto prompt = Next(Kind::Open, dialogName);
    return prompt ? prompt->file : std::nullopt;
}

std::optional<QString> FakeDialogs::SaveFile(const QString& dialogName, const QString& filter,
                                             const QString& defaultSuffix) {
    filters[dialogName] = filter;
    suffixes[dialogName] = defaultSuffix;
    if (whileOpen) whileOpen(dialogName);
    const auto prompt = Next(Kind::Save, dialogName);
    return prompt ? prompt->file : std::nullopt;
}

std::optional<QColor> FakeDialogs::ChooseColor(const QColor& initial) {
    const auto prompt = Next(Kind::Color, QStringLiteral("ColorDialog1"));
    if (!prompt) return std::nullopt;
    if (prompt->initial) {
        EXPECT_EQ(initial, *prompt->initial) << "colour dialog opened with the wrong colour";
    }
    return prompt->color;
}

bool FakeDialogs::Ask(const QString& text) {
    log.append(QStringLiteral("question: ") + text);
    const auto prompt = Next(Kind::Question, QStringLiteral("Question"));
    return prompt && prompt->yes;
}

QStringList FakeDialogs::TakeLog() {
    QStringList taken = log;
    log.clear();
    return taken;
}

}  // namespace kestrane::test
