#pragma once
#include "platform/audio/AudioStage.h"

#include <atomic>
#include <cstddef>
#include <vector>

// Speed change by resampling (the tempo and the pitch change together): +5 percent plays
// 5 % faster, so a 1000 Hz tone comes out at 1050 Hz. A new setting is reached by a
// ratio that slides across the next block, so it never clicks. Setters: any thread.
class Pitch : public AudioStage {
public:
    static constexpr double kMinPercent = -50;
    static constexpr double kMaxPercent = 50;

    Pitch() noexcept;
    Pitch(const Pitch&) = delete;
    Pitch& operator=(const Pitch&) = delete;

    // Clipped to -50..+50 percent.
    void SetPitch(double percent) noexcept;
    double GetPitch() const noexcept { return percent_.load(std::memory_order_relaxed); }
    // Off: blocks pass unchanged.
    void SetEnabled(bool on) noexcept { enabled_.store(on, std::memory_order_relaxed); }
    bool Enabled() const noexcept { return enabled_.load(std::memory_order_relaxed); }
    // Runs the interpolator in vectors of at most this many bits (512, 256, or 0 for what
    // every x86-64 CPU has), so that every CPU's form can be checked on one machine.
    void LimitVectorBits(int bits) noexcept;

    // AudioStage overrides
    std::span<const float> Process(std::span<const float> input) noexcept override;
    void Reset() noexcept override;
    std::span<const float> Drain() noexcept override;
    bool OwnsOutput(std::span<const float> out) const noexcept override {
        return !out.empty() && out.data() == out_.data();
    }

private:
    // Input frames kept from one block to the next: the interpolator reads one frame
    // before its position and two after it.
    static constexpr size_t kHeld = 3;

    // Renders, into out_ from frame produced_, every output whose read position (in
    // frames of src) is below limit, advancing the position and the slide.
    void Render(const float* src, size_t limit);
    void Keep(std::span<const float> input) noexcept;
    float* Room(size_t frames);

    std::atomic<double> percent_{0};
    std::atomic<bool> enabled_{true};
    int vector_bits_;
    // The last kHeld input frames (silence after a reset); the next block follows them.
    float held_[kHeld * 2] = {};
    // Read position in frames, counted from the first held frame; kHeld when the next
    // output is the next block's first frame.
    double pos_ = kHeld;
    double step_ = 1;        // input frames per output frame now
    double target_ = 1;      // the step of the present setting
    double slide_ = 0;       // change of step per output frame while sliding
    size_t slide_left_ = 0;  // output frames until the step reaches target_
    bool started_ = false;   // a block came since the reset, so a change slides
    std::vector<float> out_;
    size_t produced_ = 0;    // frames of out_ filled by this call
};
