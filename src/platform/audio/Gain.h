#pragma once
#include "platform/audio/AudioStage.h"

#include <atomic>
#include <vector>

// Gain and pan of a deck. Gain is an amplitude factor times 16384 (16384 = unity);
// pan runs from -16384 (left only) through 0 (centre) to 16384 (right only), the
// nearer side staying at the gain. A change ramps over the next block, so it never
// clicks. Setters: any thread.
class Gain : public AudioStage {
public:
    static constexpr int kUnity = 16384;

    void SetGain(int gain) noexcept { gain_.store(gain < 0 ? 0 : gain, std::memory_order_relaxed); }
    int GetGain() const noexcept { return gain_.load(std::memory_order_relaxed); }
    void SetPan(int pan) noexcept;
    int Pan() const noexcept { return pan_.load(std::memory_order_relaxed); }

    // AudioStage overrides
    std::span<const float> Process(std::span<const float> input) noexcept override;
    bool InPlace() const noexcept override { return true; }
    void ProcessInPlace(std::span<float> block) noexcept override;
    void Reset() noexcept override { ramp_from_valid_ = false; }

private:
    // Writes the gained input to out, or over the input itself; false when the gain is unity
    // throughout and nothing was written.
    template <bool kInPlace> bool Apply(const float* input, float* out, size_t frames) noexcept;

    std::atomic<int> gain_{kUnity};
    std::atomic<int> pan_{0};
    float last_left_ = 1.0f;
    float last_right_ = 1.0f;
    bool ramp_from_valid_ = false;
    std::vector<float> out_;
};
