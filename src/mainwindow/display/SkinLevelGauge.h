#pragma once
// A level meter of the display: a horizontal bar of small cells from left to right in
// three zones (normal, high, top), lit cells in the zone's active colour and the rest in
// its inactive colour. User-interface thread only.
#include "mainwindow/skin/SkinControl.h"

#include <QColor>
#include <QWidget>

#include <array>

class SkinLevelGauge : public QWidget, public SkinControl {
    Q_OBJECT
public:
    SkinLevelGauge(const QString& name, QWidget* parent);

    // 0 to MeterScale.
    int Value() const { return value_; }
    void SetValue(int value);
    // Zones 0 to 2 (the third is the top zone).
    QColor ActiveColor(int zone) const { return active_[size_t(zone)]; }
    QColor InactiveColor(int zone) const { return inactive_[size_t(zone)]; }
    void SetColors(const std::array<QColor, 3>& active, const std::array<QColor, 3>& inactive);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int value_ = 0;
    std::array<QColor, 3> active_{QColor(40, 220, 60), QColor(240, 220, 40), QColor(250, 40, 30)};
    std::array<QColor, 3> inactive_{QColor(20, 60, 24), QColor(64, 60, 18), QColor(70, 18, 14)};
};
