#pragma once
#include "platform/audio/AudioStage.h"
#include "platform/audio/EventMask.h"

#include <QObject>

#include <atomic>

// The level meters' tap: passes blocks unchanged, keeps each channel's peak since the
// display last took it, and reports a sample at or beyond full scale (which the 16-bit
// output clips) as Overflow on the user-interface thread.
class LevelMeter : public QObject, public AudioStage {
    Q_OBJECT
public:
    struct Peaks {
        float left = 0;
        float right = 0; // 1.0 is full scale
    };

    explicit LevelMeter(QObject* parent = nullptr);

    // Any thread: the peaks since the last call, which restarts them at 0.
    Peaks TakePeaks() noexcept;
    void SetEnabled(bool on) noexcept { enabled_.store(on, std::memory_order_relaxed); }

    // AudioStage overrides
    std::span<const float> Process(std::span<const float> input) noexcept override;
    bool InPlace() const noexcept override { return true; }

signals:
    // channel: 0 left, 1 right.
    void Overflow(int channel);

private:
    std::atomic<bool> enabled_{true};
    std::atomic<float> left_{0};
    std::atomic<float> right_{0};
    EventMask overflow_events_;
};
