#pragma once
#include <chrono>

// The monotonic clock the null device plays by, so tests can drive its time.
class AudioClock {
public:
    virtual ~AudioClock() = default;
    // Any thread.
    virtual std::chrono::nanoseconds Now() const noexcept = 0;
};

class SteadyAudioClock : public AudioClock {
public:
    std::chrono::nanoseconds Now() const noexcept override {
        return std::chrono::steady_clock::now().time_since_epoch();
    }
};

// Stands still until advanced. Advance from one thread only.
class ManualAudioClock : public AudioClock {
public:
    std::chrono::nanoseconds Now() const noexcept override { return now_; }
    void Advance(std::chrono::nanoseconds by) noexcept { now_ += by; }

private:
    std::chrono::nanoseconds now_{0};
};
