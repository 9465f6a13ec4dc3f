#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace kestrane::app {

enum class Flag { Russia, Britain };
enum class FlagState { Normal, Disabled, Pressed, Held };

// The flag pictures of the language buttons, drawn here: 36 x 36 with the flag
// centred, for each of the four button states (drawn sharp for high-density screens).
QPixmap FlagPicture(Flag flag, FlagState state, qreal devicePixelRatio = 1.0);

// A picture button showing a flag, with the hand cursor.
class FlagButton : public QAbstractButton {
    Q_OBJECT
  public:
    FlagButton(Flag flag, QWidget* parent);

    FlagState State() const;
    QSize sizeHint() const override { return {35, 26}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Flag flag_;
};

}  // namespace kestrane::app
