#pragma once
// The spectrum on the master equaliser visual: "SpectrumPnl" holding the display
// "Spectrum", bars of what the chain plays on a logarithmic frequency scale, redrawn on
// its tick while it shows. A right click switches its kind: 1 lit bars, 3 the bars' peak
// segments only. Each bar has three zones, bottom to top, with a lit and an unlit colour.
// User-interface thread only.
#include "mainwindow/skin/SkinControl.h"

#include <QColor>
#include <QTimer>

#include <array>
#include <vector>

class Spectrum;

class SpectrumPanel : public SkinPanel {
public:
    static constexpr int kBars = 24;

    // tap and kind (the settings' SpectrumKind) must outlive the panel.
    SpectrumPanel(Spectrum& tap, int& kind, QWidget* parent);

    QWidget* SpectrumDisplay() const { return display_; }
    // The bars last drawn, 0 to 1 each.
    const std::vector<float>& Bars() const { return bars_; }
    int Kind() const { return kind_; }
    // The tap the bars are read from.
    Spectrum& Tap() const { return tap_; }
    // Zones 0 to 2, bottom to top.
    QColor ActiveColor(int zone) const { return active_[size_t(zone)]; }
    QColor InactiveColor(int zone) const { return inactive_[size_t(zone)]; }
    void SetColors(const std::array<QColor, 3>& active, const std::array<QColor, 3>& inactive);
    // The display's tick: the tap's latest spectrum as bars, while the display shows.
    void SpectrumTick();
    // SpectrumMouseUp
    void SpectrumMouseUp(Qt::MouseButton button);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Spectrum& tap_;
    int& kind_;
    QWidget* display_;
    std::vector<float> bars_;
    std::array<QColor, 3> active_{QColor(0, 255, 255), QColor(0, 255, 0), QColor(255, 255, 0)};
    std::array<QColor, 3> inactive_{QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0)};
    QTimer timer_;
};
