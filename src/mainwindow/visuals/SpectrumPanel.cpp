/*
 * Draws the played sound's spectrum as segmented bars. The timer calls SpectrumTick, which turns
 * the tap's amplitudes into bars_ through SpectrumBars and asks for a repaint; SpectrumView then
 * reads bars, kind and colours back from the panel. kind_ refers to the caller's variable, so a
 * right click changes that value directly.
 */
#include "mainwindow/visuals/SpectrumPanel.h"

#include "mainwindow/display/PlayerDisplayRules.h"
#include "mainwindow/visuals/VisualSlotRules.h"
#include "platform/audio/Spectrum.h"

#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace {

constexpr int kSegments = 12;
const QColor kBackground(0, 0, 0);

class SpectrumView : public QWidget {
public:
    SpectrumView(SpectrumPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel) {
        setObjectName(QStringLiteral("Spectrum"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), kBackground);
        const std::vector<float>& bars = panel_.Bars();
        // No bars would mean a division by zero below.
        if (bars.empty())
            return;
        const double bar_width = double(width()) / double(bars.size());
        const double segment_height = double(height()) / kSegments;
        for (size_t i = 0; i < bars.size(); ++i) {
            // Rounds to the nearest segment: 0.5 lights 6 of 12, 0.04 lights none. With none lit,
            // kind 3 looks for segment -1 and draws no peak.
            const int lit = int(bars[i] * kSegments + 0.5f);
            for (int segment = 0; segment < kSegments; ++segment) {
                // Kind 3 lights only the bar's peak segment.
                const bool on = panel_.Kind() == 3 ? segment == lit - 1 : segment < lit;
                // Segments 0 to 3 give zone 0, 4 to 7 zone 1 and 8 to 11 zone 2.
                const int zone = segment * 3 / kSegments;
                const QRectF cell(double(i) * bar_width + 1, height() - (segment + 1) * segment_height + 1,
                                  bar_width - 2, segment_height - 1);
                painter.fillRect(cell, on ? panel_.ActiveColor(zone) : panel_.InactiveColor(zone));
            }
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            panel_.SpectrumMouseUp(event->button());
            event->accept();
        } else {
            // Other buttons are left to the parent widgets.
            event->ignore();
        }
    }

private:
    SpectrumPanel& panel_;
};

}  // namespace

// The view is created before bars_ is initialised, so its constructor may store the panel but not
// read from it.
SpectrumPanel::SpectrumPanel(Spectrum& tap, int& kind, QWidget* parent)
    : SkinPanel(QStringLiteral("SpectrumPnl"), parent), tap_(tap), kind_(kind),
      display_(new SpectrumView(*this, this)), bars_(size_t(kBars), 0.0f) {
    setMinimumHeight(44);
    timer_.setInterval(MeterTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { SpectrumTick(); });
    timer_.start();
}

void SpectrumPanel::SetColors(const std::array<QColor, 3>& active, const std::array<QColor, 3>& inactive) {
    active_ = active;
    inactive_ = inactive;
    display_->update();
}

void SpectrumPanel::SpectrumTick() {
    // The timer keeps running while the panel is hidden; only the work is skipped.
    if (!isVisible())
        return;
    const std::vector<float> amplitudes = tap_.Amplitudes();
    // The second argument is the width of one bin in hertz, for 44100 samples a second.
    bars_ = SpectrumBars(amplitudes, 44100.0 / double(Spectrum::kSize), kBars);
    display_->update();
}

void SpectrumPanel::SpectrumMouseUp(Qt::MouseButton button) {
    if (button == Qt::RightButton)
        kind_ = NextSpectrumKind(kind_);
    display_->update();
}

void SpectrumPanel::resizeEvent(QResizeEvent* event) {
    SkinPanel::resizeEvent(event);
    display_->setGeometry(rect().adjusted(2, 2, -2, -2));
}
