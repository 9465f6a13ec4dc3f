#include "app/CaptionFit.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

namespace kestrane::app {
namespace {

// The caption as drawn: an accelerator's "&" takes no room ("&&" shows one "&").
QString ShownText(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

int TextWidth(const QWidget* control, const QString& text) {
    return QFontMetrics(control->font()).horizontalAdvance(ShownText(text));
}

}  // namespace

int CaptionOverflow(const QWidget* control) {
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        if (button->text().isEmpty()) return 0;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        int needed = TextWidth(button, button->text()) + 4;  // the style keeps text off the bevel
        if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
        return needed - room.width();
    }
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
        const QStyle* style = box->style();
        const int needed = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) +
                           TextWidth(box, box->text());
        return needed - box->width();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->text().isEmpty()) return 0;
        return TextWidth(label, label->text()) - label->width();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
        return TextWidth(group, group->title()) + 16 - group->width();
    }
    return 0;
}

void FitCaption(QWidget* control, const QFont& baseFont) {
    static constexpr int Stretches[] = {100, 87, 75, 62};
    QFont font = control->font();
    for (int stretch : Stretches) {
        font.setStretch(stretch == 100 ? baseFont.stretch() : stretch);
        if (control->font() != font) control->setFont(font);
        if (CaptionOverflow(control) <= 0) return;
    }
}

}  // namespace kestrane::app
