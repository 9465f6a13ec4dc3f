/*
 * Paints the language buttons: the style draws the button panel, and a flag picture made for the
 * current state goes on top. FlagPicture draws the flag by vector commands into a transparent
 * image, then recolours the finished pixels for the disabled, pressed and held states. State()
 * ranks the button's conditions so that exactly one look applies.
 */
#include "app/FlagButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

namespace kestrane::app {
namespace {

constexpr int PictureSide = 36;
const QRectF FlagRect(0, 6, 36, 24);  // a 3:2 flag in the middle of the square

void DrawRussia(QPainter& p, const QRectF& r) {
    const qreal band = r.height() / 3;
    p.fillRect(QRectF(r.left(), r.top(), r.width(), band), QColor(255, 255, 255));
    p.fillRect(QRectF(r.left(), r.top() + band, r.width(), band), QColor(0, 57, 166));
    // The last band takes the remaining height, so rounding in the division cannot leave a gap at
    // the bottom.
    p.fillRect(QRectF(r.left(), r.top() + 2 * band, r.width(), r.height() - 2 * band), QColor(213, 43, 30));
}

void DrawBritain(QPainter& p, const QRectF& r) {
    const QColor blue(1, 33, 105), red(200, 16, 46), white(255, 255, 255);
    p.save();
    // The thick diagonals reach past the corners; the clip cuts them at the flag's edge, and
    // restore() lifts it again for the caller.
    p.setClipRect(r);
    p.fillRect(r, blue);
    // At the 24-pixel height used here a unit is 0.8, so the white saltire is 4.8 pixels wide and
    // the red one 1.6.
    const qreal unit = r.height() / 30;  // the flag is drawn on a grid 30 units high
    // White saltire, then the thinner red one shifted clockwise (the counterchange).
    p.setPen(QPen(white, 6 * unit, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    const QPointF c = r.center();
    p.setPen(QPen(red, 2 * unit, Qt::SolidLine, Qt::FlatCap));
    // Each red half-diagonal lies off the white one's middle, turning round the centre.
    const qreal d = 1.5 * unit;
    // Opposite arms get opposite offsets, which keeps the flag the same when turned by half a
    // circle. The jump between them at the centre is covered by the cross painted later.
    p.drawLine(r.topLeft() + QPointF(-d, d), c + QPointF(-d, d));
    p.drawLine(c + QPointF(d, -d), r.bottomRight() + QPointF(d, -d));
    p.drawLine(r.bottomLeft() + QPointF(d, d), c + QPointF(d, d));
    p.drawLine(c + QPointF(-d, -d), r.topRight() + QPointF(-d, -d));
    // White cross with the red cross of St George on it.
    p.fillRect(QRectF(c.x() - 5 * unit, r.top(), 10 * unit, r.height()), white);
    // Both white arms come before the red ones; otherwise this bar would cut through the upright
    // red one.
    p.fillRect(QRectF(r.left(), c.y() - 5 * unit, r.width(), 10 * unit), white);
    p.fillRect(QRectF(c.x() - 3 * unit, r.top(), 6 * unit, r.height()), red);
    p.fillRect(QRectF(r.left(), c.y() - 3 * unit, r.width(), 6 * unit), red);
    p.restore();
}

QImage Greyed(const QImage& source) {
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Halving and adding 128 maps black to 128 and white to 255, so the flag keeps its
            // contrast in the lighter half. Alpha is carried over, leaving the surroundings
            // transparent.
            const int grey = 128 + qGray(line[x]) / 2;  // light greys, as disabled pictures are
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return out;
}

// The factor is a percentage as QColor::darker takes it: 115 brings white down to about 222, 135
// to about 189.
QImage Darkened(const QImage& source, int factor) {
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QColor c = QColor::fromRgba(line[x]).darker(factor);
            line[x] = qRgba(c.red(), c.green(), c.blue(), qAlpha(line[x]));
        }
    }
    return out;
}

}  // namespace

QPixmap FlagPicture(Flag flag, FlagState state, qreal devicePixelRatio) {
    QImage image(qRound(PictureSide * devicePixelRatio), qRound(PictureSide * devicePixelRatio),
                 QImage::Format_ARGB32);
    // With the ratio set, painting stays in 36-unit coordinates: at 1.5 the image has 54 pixels a
    // side.
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds undefined pixels, and the area around the flag is never painted.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read and replaced below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Pressed and held pictures sit one pixel lower and to the right, like a sunken glyph.
        const QPointF offset =
            (state == FlagState::Pressed || state == FlagState::Held) ? QPointF(1, 1) : QPointF();
        // One pixel less in width leaves room for the shift: a sunken flag spans 1 to 36 and still
        // fits the square.
        const QRectF r = FlagRect.translated(offset).adjusted(0, 0, -1, 0);
        if (flag == Flag::Russia) {
            DrawRussia(p, r);
        } else {
            DrawBritain(p, r);
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(64, 64, 64));
        // An outline drawn with a one-pixel pen covers one pixel more than its rectangle each way,
        // hence the reduction.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    switch (state) {
        case FlagState::Normal:
            break;
        case FlagState::Disabled:
            image = Greyed(image);
            break;
        case FlagState::Pressed:
            image = Darkened(image, 115);
            break;
        case FlagState::Held:
            image = Darkened(image, 135);
            break;
    }
    // Set again so that the result has the ratio whichever branch replaced the image; without it
    // the pixmap would be drawn too large on dense screens.
    image.setDevicePixelRatio(devicePixelRatio);
    return QPixmap::fromImage(image);
}

FlagButton::FlagButton(Flag flag, QWidget* parent) : QAbstractButton(parent), flag_(flag) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

FlagState FlagButton::State() const {
    // Disabled wins over the rest, and a checked button looks Held even while the mouse presses
    // it.
    if (!isEnabled()) return FlagState::Disabled;
    if (isChecked()) return FlagState::Held;
    if (isDown()) return FlagState::Pressed;
    return FlagState::Normal;
}

void FlagButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton option;
    option.initFrom(this);
    if (isDown() || isChecked())
        option.state |= QStyle::State_Sunken;
    else
        option.state |= QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &p, this);
    const QPixmap picture = FlagPicture(flag_, State(), devicePixelRatioF());
    // The flag is centred; the square's empty top and bottom fall outside a short button.
    const QPoint at((width() - PictureSide) / 2 + 1, (height() - PictureSide) / 2);
    // Keeps the picture off the two-pixel edge where the style draws its bevel. At the hinted size
    // of 35 x 26 the square starts at (1, -5), so the flag itself begins at row 1.
    p.setClipRect(rect().adjusted(2, 2, -2, -2));
    p.drawPixmap(at, picture);
}

}  // namespace kestrane::app
