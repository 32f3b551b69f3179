/*
 * Paints a level as a row of cells, each coloured by its zone and by whether the value reaches it.
 * Setting a value or the colours only stores them and asks for a repaint.
 */
#include "mainwindow/display/SkinLevelGauge.h"

#include "mainwindow/display/PlayerDisplayRules.h"

#include <QPainter>

#include <algorithm>

namespace {

// Where the high and top zones begin, in scale points.
constexpr int kHighZone = 70;
constexpr int kTopZone = 90;
constexpr int kCellWidth = 3;  // 2 lit pixels and a gap

}  // namespace

SkinLevelGauge::SkinLevelGauge(const QString& name, QWidget* parent)
    : QWidget(parent), SkinControl(*this, SkinClass::MMPanel) {
    setObjectName(name);
}

void SkinLevelGauge::SetValue(int value) {
    value = std::clamp(value, 0, MeterScale);
    // The meter is set at every tick, so an unchanged level costs no repaint.
    if (value == value_)
        return;
    value_ = value;
    update();
}

void SkinLevelGauge::SetColors(const std::array<QColor, 3>& active, const std::array<QColor, 3>& inactive) {
    active_ = active;
    inactive_ = inactive;
    update();
}

void SkinLevelGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Color());
    const int cells = std::max(1, width() / kCellWidth);
    for (int i = 0; i < cells; ++i) {
        // A cell stands for the scale point at its middle. With 30 cells, cell 21 is (2100 + 50) /
        // 30 = 71, the first in the high zone, and cell 27 is 91, the first in the top zone.
        const int point = (i * MeterScale + MeterScale / 2) / cells;
        const size_t zone = point >= kTopZone ? 2 : point >= kHighZone ? 1 : 0;
        const bool lit = point < value_;
        painter.fillRect(i * kCellWidth, 1, kCellWidth - 1, height() - 2, lit ? active_[zone] : inactive_[zone]);
    }
}
