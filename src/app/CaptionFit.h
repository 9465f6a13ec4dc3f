#pragma once

#include <QWidget>

namespace kestrane::app {

// How many pixels a control's caption is wider than the room its control gives it
// (0 or less: it fits). Knows push buttons, check boxes, labels and group boxes; other
// widgets give 0.
int CaptionOverflow(const QWidget* control);

// Narrows the caption's font, step by step, until the caption fits its control. The
// window's font is kept wherever the caption fits in it, so only the few long captions
// (which depend on the platform's font and the language) are condensed.
void FitCaption(QWidget* control, const QFont& baseFont);

}  // namespace kestrane::app
