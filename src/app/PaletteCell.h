#pragma once

#include <QLineEdit>

#include "palette/ColorWord.h"

namespace kestrane::app {

// One of the 16 read-only palette cells: its text is the colour word, its background the
// colour. A double-click, or Enter or F2 while it has the focus, asks for its colour
// (DoubleClicked, for both). A disabled cell takes neither clicks, keys nor mouse
// movements (Qt does not deliver them to disabled widgets' handlers).
class PaletteCell : public QLineEdit {
    Q_OBJECT
  public:
    PaletteCell(int number, QWidget* parent);

    int Number() const { return number_; }  // 1 to 16
    ColorValue CellColor() const { return color_; }
    void SetCellColor(ColorValue color);

  signals:
    void DoubleClicked(int number);
    void MouseMoved(int number);

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    int number_;
    ColorValue color_ = 0;
};

}  // namespace kestrane::app
