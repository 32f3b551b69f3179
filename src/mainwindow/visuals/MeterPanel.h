#pragma once
// The visual of the two level meters, one above the other, showing what the display's
// gauges show. User-interface thread only.
#include "mainwindow/skin/SkinControl.h"

#include <array>

class SkinLevelGauge;

class MeterPanel : public SkinPanel {
public:
    explicit MeterPanel(QWidget* parent);

    void SetLevels(int left, int right);
    SkinLevelGauge* Meter(int channel) const { return meters_[size_t(channel)]; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<SkinLevelGauge*, 2> meters_{};
};
