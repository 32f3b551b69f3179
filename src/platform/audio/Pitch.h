#pragma once
#include "platform/audio/AudioStage.h"

#include <atomic>
#include <vector>

struct SRC_STATE_tag;

// Speed change by resampling (the tempo and the pitch change together): +5 percent plays
// 5 % faster, so a 1000 Hz tone comes out at 1050 Hz. A new setting is reached by a
// ratio that slides across the next block, so it never clicks. Setters: any thread.
class Pitch : public AudioStage {
public:
    static constexpr double kMinPercent = -50;
    static constexpr double kMaxPercent = 50;

    Pitch();
    ~Pitch() override;
    Pitch(const Pitch&) = delete;
    Pitch& operator=(const Pitch&) = delete;

    // Clipped to -50..+50 percent.
    void SetPitch(double percent) noexcept;
    double GetPitch() const noexcept { return percent_.load(std::memory_order_relaxed); }
    // Off: blocks pass unchanged.
    void SetEnabled(bool on) noexcept { enabled_.store(on, std::memory_order_relaxed); }
    bool Enabled() const noexcept { return enabled_.load(std::memory_order_relaxed); }

    // AudioStage overrides
    std::span<const float> Process(std::span<const float> input) noexcept override;
    void Reset() noexcept override;
    std::span<const float> Drain() noexcept override;

private:
    SRC_STATE_tag* state_ = nullptr;
    std::atomic<double> percent_{0};
    std::atomic<bool> enabled_{true};
    double last_ratio_ = 1.0;
    std::vector<float> out_;
};
