/*
 * Measures how far a widget's caption runs past the space it has, and condenses the caption's font
 * until it fits. Both public functions go through Overflow, which picks a formula by widget type
 * and takes the font as an argument, so a trial font can be measured without being set on the
 * control.
 */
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
    // "&&" must be set aside before single ampersands go, or both its characters would be lost:
    // "Save && &Quit" becomes "Save & Quit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

int TextWidth(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(ShownText(text));
}

// The overflow the caption would have in the given font.
int Overflow(const QWidget* control, const QFont& font) {
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        if (button->text().isEmpty()) return 0;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        int needed = TextWidth(font, button->text()) + 4;  // the style keeps text off the bevel
        // The icon and a gap of 4 pixels share the contents rectangle with the text.
        if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
        return needed - room.width();
    }
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
        const QStyle* style = box->style();
        const int needed = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) +
                           TextWidth(font, box->text());
        return needed - box->width();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->text().isEmpty()) return 0;
        return TextWidth(font, label->text()) - label->width();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
        return TextWidth(font, group->title()) + 16 - group->width();
    }
    return 0;
}

}  // namespace

int CaptionOverflow(const QWidget* control) {
    return Overflow(control, control->font());
}

// Only the stretch comes from baseFont; size and weight stay the control's own. Every call starts
// again at the base stretch, so a caption condensed earlier can widen when its text gets shorter.
// If even 62 is too wide, 62 stays.
void FitCaption(QWidget* control, const QFont& baseFont) {
    static constexpr int Stretches[] = {0, 87, 75, 62};  // 0: the window's own
    QFont font = control->font();
    for (int stretch : Stretches) {
        font.setStretch(stretch == 0 ? baseFont.stretch() : stretch);
        if (Overflow(control, font) <= 0) break;
    }
    // Setting an equal font is skipped, which spares the control a needless font change.
    if (control->font() != font) control->setFont(font);
}

}  // namespace kestrane::app
