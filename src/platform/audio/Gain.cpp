#include "platform/audio/Gain.h"

#include <algorithm>

void Gain::SetPan(int pan) noexcept { pan_.store(std::clamp(pan, -kUnity, kUnity), std::memory_order_relaxed); }

std::span<const float> Gain::Process(std::span<const float> input) noexcept {
    const float g = float(gain_.load(std::memory_order_relaxed)) / kUnity;
    const int pan = pan_.load(std::memory_order_relaxed);
    const float left = g * float(std::min(kUnity, kUnity - pan)) / kUnity;
    const float right = g * float(std::min(kUnity, kUnity + pan)) / kUnity;
    if (!ramp_from_valid_) {
        last_left_ = left;
        last_right_ = right;
        ramp_from_valid_ = true;
    }
    if (left == 1.0f && right == 1.0f && last_left_ == 1.0f && last_right_ == 1.0f)
        return input;
    out_.resize(input.size());
    const size_t frames = input.size() / 2;
    if (left == last_left_ && right == last_right_) {
        for (size_t i = 0; i < frames; ++i) {
            out_[2 * i] = input[2 * i] * left;
            out_[2 * i + 1] = input[2 * i + 1] * right;
        }
    } else {
        const float step_l = (left - last_left_) / float(std::max<size_t>(frames, 1));
        const float step_r = (right - last_right_) / float(std::max<size_t>(frames, 1));
        for (size_t i = 0; i < frames; ++i) {
            out_[2 * i] = input[2 * i] * (last_left_ + step_l * float(i + 1));
            out_[2 * i + 1] = input[2 * i + 1] * (last_right_ + step_r * float(i + 1));
        }
    }
    last_left_ = left;
    last_right_ = right;
    return out_;
}
