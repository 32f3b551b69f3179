#include "mainwindow/VolumeDeckVolume.h"

#include <QThread>

VolumeDeckVolume::VolumeDeckVolume(std::function<bool()> paused, std::function<void()> pause_key)
    : paused_(std::move(paused)), pause_key_(std::move(pause_key)), control_(*this, nullptr) {}

void VolumeDeckVolume::Sleep(int ms) {
    // Without a selected mixer line the fade changes no level, so it need not hold the window.
    if (ms > 0 && control_.VolumeDestination != VolumeControl::kNoDestination)
        QThread::msleep(ulong(ms));
}
