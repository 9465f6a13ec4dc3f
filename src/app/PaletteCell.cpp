#include "app/PaletteCell.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

namespace kestrane::app {

PaletteCell::PaletteCell(int number, QWidget* parent) : QLineEdit(parent), number_(number) {
    setObjectName(QStringLiteral("Pallet%1").arg(number));
    setReadOnly(true);
    setMouseTracking(true);  // moves without a pressed button update the colour hint
    setContextMenuPolicy(Qt::NoContextMenu);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    // Cells 1 to 7 start on bright colours and carry white text.
    if (number <= 7) {
        QPalette p = palette();
        for (auto group : {QPalette::Active, QPalette::Inactive})
            p.setColor(group, QPalette::Text, Qt::white);
        setPalette(p);
    }
}

void PaletteCell::SetCellColor(ColorValue color) {
    color_ = color;
    QPalette p = palette();
    const QColor c(RedOf(color), GreenOf(color), BlueOf(color));
    // The colour shows also while the cell is disabled, as it does right after start.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, c);
        p.setColor(group, QPalette::Window, c);
    }
    setPalette(p);
}

void PaletteCell::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    emit DoubleClicked(number_);
}

// Enter (either key) or F2, alone: the colour dialog from the keyboard. Every other key
// does what it does in a read-only line edit (Tab moves on, Ctrl+C copies the word).
void PaletteCell::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (modifiers == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2)) {
        event->accept();
        if (!event->isAutoRepeat()) emit DoubleClicked(number_);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PaletteCell::mouseMoveEvent(QMouseEvent* event) {
    QLineEdit::mouseMoveEvent(event);
    emit MouseMoved(number_);
}

}  // namespace kestrane::app
