/*
 * Paints one character of a seven-segment display from its kind, value, size and colour. The
 * setters store a value and ask for a repaint, and the painting works out the segment polygons
 * anew from the widget's current width and height. A table of bit masks says which segments of a
 * digit are lit; the unlit ones are painted in a dimmed colour mixed from the digit and background
 * colours.
 */
#include "mainwindow/display/SkinLedDigit.h"

#include "mainwindow/display/PlayerDisplayRules.h"

#include <QEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>

namespace {

// Segments a to g of each digit, bit 0 = a (top), clockwise, g the middle.
constexpr std::array<unsigned, 10> kSegments{0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

}  // namespace

SkinLedDigit::SkinLedDigit(const QString& name, Kind kind, QWidget* parent)
    : QWidget(parent), SkinControl(*this, SkinClass::Panel), kind_(kind) {
    setObjectName(name);
    SetDigitSize(0);
}

void SkinLedDigit::SetValue(int value) {
    // C++ keeps the sign of a remainder, so 10 is added before the second modulo: -3 becomes 7 and
    // 12 becomes 2. The result is a valid index into kSegments.
    value = ((value % 10) + 10) % 10;
    if (value == value_)
        return;
    value_ = value;
    update();
}

void SkinLedDigit::SetDigitSize(int size) {
    // An index out of range goes to the nearest size, so the lookups in LedDigitSizes on the next
    // line stay inside the array.
    size_ = std::clamp(size, 0, int(LedDigitSizes.size()) - 1);
    resize(LedDigitSizes[size_t(size_)].width, LedDigitSizes[size_t(size_)].height);
    update();
}

void SkinLedDigit::SetDigitColor(const QColor& colour) {
    if (colour == digit_colour_)
        return;
    digit_colour_ = colour;
    update();
}

// The enabled state decides whether a minus is lit, so a change of it needs a repaint.
void SkinLedDigit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void SkinLedDigit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Color());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double w = width(), h = height();
    // A digit 20 pixels wide gets strokes of about 2.9 pixels; at 8 pixels the lower bound of 1.5
    // applies.
    const double t = std::max(1.5, w / 7.0);  // segment thickness
    // A sixth of the digit colour plus half the background cannot pass 42 + 127 = 169 in a
    // channel, so the sum stays a valid colour value.
    const QColor unlit(digit_colour_.red() / 6 + Color().red() / 2, digit_colour_.green() / 6 + Color().green() / 2,
                       digit_colour_.blue() / 6 + Color().blue() / 2);
    if (kind_ == Kind::Colon) {
        painter.setBrush(digit_colour_);
        const double d = t * 1.2;
        painter.drawEllipse(QRectF(w / 2 - d / 2, h * 0.3 - d / 2, d, d));
        painter.drawEllipse(QRectF(w / 2 - d / 2, h * 0.7 - d / 2, d, d));
        return;
    }
    // The centre lines sit half a stroke and one pixel in from the edges, so the outer segments
    // are not cut off by the widget's border.
    const double x0 = t / 2 + 1, x1 = w - t / 2 - 1, y0 = t / 2 + 1, ym = h / 2, y1 = h - t / 2 - 1;
    const auto horizontal = [&](double y) {
        return QPolygonF({QPointF(x0 + t / 2, y), QPointF(x0 + t, y - t / 2), QPointF(x1 - t, y - t / 2),
                          QPointF(x1 - t / 2, y), QPointF(x1 - t, y + t / 2), QPointF(x0 + t, y + t / 2)});
    };
    const auto vertical = [&](double x, double ya, double yb) {
        return QPolygonF({QPointF(x, ya + t / 2), QPointF(x + t / 2, ya + t), QPointF(x + t / 2, yb - t),
                          QPointF(x, yb - t / 2), QPointF(x - t / 2, yb - t), QPointF(x - t / 2, ya + t)});
    };
    // The order must follow the bits of kSegments, a to g. Digit 1 is 0x06, bits 1 and 2, which
    // are the two right-hand verticals here.
    const std::array<QPolygonF, 7> segments{horizontal(y0),        vertical(x1, y0, ym), vertical(x1, ym, y1),
                                            horizontal(y1),        vertical(x0, ym, y1), vertical(x0, y0, ym),
                                            horizontal(ym)};
    unsigned lit = 0;
    // A disabled minus has no lit bit, so its bar is still painted, in the unlit colour. 0x40 is
    // bit 6, the middle segment.
    if (kind_ == Kind::Minus)
        lit = isEnabled() ? 0x40 : 0;
    else
        lit = kSegments[size_t(value_)];
    for (size_t i = 0; i < segments.size(); ++i) {
        if (kind_ == Kind::Minus && i != 6)
            continue;
        painter.setBrush((lit >> i) & 1 ? digit_colour_ : unlit);
        painter.drawPolygon(segments[i]);
    }
}
