#include "mainwindow/VolumeDeckVolume.h"

#include <QMouseEvent>
#include <QThread>

namespace {

// The slider with its mouse-down and mouse-up events, each after the slider has moved.
class MasterSlider : public QSlider {
public:
    MasterSlider(QWidget* parent, std::function<void()> down, std::function<void()> up)
        : QSlider(Qt::Vertical, parent), down_(std::move(down)), up_(std::move(up)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        QSlider::mousePressEvent(event);
        down_();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QSlider::mouseReleaseEvent(event);
        up_();
    }

private:
    std::function<void()> down_;
    std::function<void()> up_;
};

}  // namespace

VolumeDeckVolume::VolumeDeckVolume(std::function<bool()> paused, std::function<void()> pause_key)
    : paused_(std::move(paused)), pause_key_(std::move(pause_key)), control_(*this, nullptr) {}

QSlider* VolumeDeckVolume::MakeMasterVolumeSldr(QWidget* parent) {
    auto* slider = new MasterSlider(
        parent, [this] { MasterVolumeSldrMouseDown(); }, [this] { control_.MasterVolumeSldrMouseUp(); });
    slider->setObjectName(QStringLiteral("MasterVolumeSldr"));
    slider->setFocusPolicy(Qt::NoFocus);
    slider->setRange(0, 65535);
    slider->setPageStep(65535 / 25);
    slider->setValue(level_);
    slider_ = slider;
    // A change only: the same position gives no call.
    QObject::connect(slider, &QSlider::valueChanged, &control_, [this] { control_.MasterVolumeSldrChange(); });
    return slider;
}

void VolumeDeckVolume::SetSliderPosition(int position) {
    if (slider_)
        slider_->setValue(position);  // its change signal runs MasterVolumeSldrChange
    else
        level_ = position;
}

void VolumeDeckVolume::MasterVolumeSldrMouseDown() {
    if (!slider_)
        return;
    if (QWidget* focused = slider_->window()->focusWidget())
        focused->clearFocus();
}

void VolumeDeckVolume::Sleep(int ms) {
    // A fade that changes no level need not hold the window.
    if (ms <= 0 || !control_.FadesALevel())
        return;
    if (sleep_)
        sleep_(ms);
    else
        QThread::msleep(ulong(ms));
}
