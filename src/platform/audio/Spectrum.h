#pragma once
#include "platform/audio/AudioStage.h"
#include "platform/audio/RealFft.h"

#include <atomic>
#include <mutex>
#include <vector>

// The spectrum tap: passes blocks unchanged and keeps the latest 1024 frames (left and
// right averaged); the display asks for their spectrum when it repaints. The audio thread
// never waits for the display: while the display copies, the tap skips the block.
class Spectrum : public AudioStage {
public:
    static constexpr size_t kSize = 1024;

    Spectrum();

    // User-interface thread. Amplitude per bin, kSize / 2 bins from 0 Hz in steps of
    // 44100 / 1024 Hz, through a Hann window: a sine of amplitude a centred on a bin
    // reads a there.
    std::vector<float> Amplitudes();
    void SetEnabled(bool on) noexcept { enabled_.store(on, std::memory_order_relaxed); }

    // AudioStage overrides
    std::span<const float> Process(std::span<const float> input) noexcept override;
    bool InPlace() const noexcept override { return true; }
    void Reset() noexcept override;

private:
    std::atomic<bool> enabled_{true};
    std::mutex mutex_;
    std::vector<float> ring_; // guarded by mutex_
    size_t ring_pos_ = 0;     // guarded by mutex_
    std::vector<float> window_;
    std::vector<float> frame_;
    std::vector<std::complex<float>> bins_;
    RealFft fft_{kSize};
};
