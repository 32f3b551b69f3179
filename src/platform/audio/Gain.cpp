/*
 * Scales stereo blocks by a left and a right factor derived from the gain and pan atomics. Both
 * entry points go through Apply, which keeps the last block's factors and ramps from them to the
 * new ones.
 */
#include "platform/audio/Gain.h"

#include <algorithm>

void Gain::SetPan(int pan) noexcept { pan_.store(std::clamp(pan, -kUnity, kUnity), std::memory_order_relaxed); }

std::span<const float> Gain::Process(std::span<const float> input) noexcept {
    out_.resize(input.size());
    // When Apply returns false it has not filled out_, so the input itself is passed on.
    if (!Apply<false>(input.data(), out_.data(), input.size() / 2))
        return input;
    return out_;
}

void Gain::ProcessInPlace(std::span<float> block) noexcept { Apply<true>(nullptr, block.data(), block.size() / 2); }

// In place, the input is read through the output's own pointer, so that the loops need no
// check for overlap and stay vectorised.
template <bool kInPlace> bool Gain::Apply(const float* given, float* out, size_t frames) noexcept {
    const float* input = kInPlace ? out : given;
    const float g = float(gain_.load(std::memory_order_relaxed)) / kUnity;
    const int pan = pan_.load(std::memory_order_relaxed);
    // At gain 16384 and pan 8192, left comes to 0.5 and right stays at 1.
    const float left = g * float(std::min(kUnity, kUnity - pan)) / kUnity;
    const float right = g * float(std::min(kUnity, kUnity + pan)) / kUnity;
    if (!ramp_from_valid_) {
        last_left_ = left;
        last_right_ = right;
        ramp_from_valid_ = true;
    }
    // The last factors must be unity too, or a ramp back to unity would be skipped and jump.
    if (left == 1.0f && right == 1.0f && last_left_ == 1.0f && last_right_ == 1.0f)
        return false;
    if (left == last_left_ && right == last_right_) {
        for (size_t i = 0; i < frames; ++i) {
            out[2 * i] = input[2 * i] * left;
            out[2 * i + 1] = input[2 * i + 1] * right;
        }
    } else {
        const float step_l = (left - last_left_) / float(std::max<size_t>(frames, 1));
        const float step_r = (right - last_right_) / float(std::max<size_t>(frames, 1));
        for (size_t i = 0; i < frames; ++i) {
            // With i + 1 the last frame lands on the target: from 1 to 0.5 over four frames gives
            // 0.875, 0.75, 0.625, 0.5.
            out[2 * i] = input[2 * i] * (last_left_ + step_l * float(i + 1));
            out[2 * i + 1] = input[2 * i + 1] * (last_right_ + step_r * float(i + 1));
        }
    }
    last_left_ = left;
    last_right_ = right;
    return true;
}
