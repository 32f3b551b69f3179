#include "platform/audio/Pitch.h"

#include "platform/audio/AudioFormat.h"
#include "platform/audio/CubicInterpolate.h"
#include "platform/audio/VectorBits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static_assert(kChannels == 2, "the interpolator reads stereo frames");

namespace {

// Input frames per output frame.
double StepOf(double percent) { return 1.0 + percent / 100.0; }

} // namespace

Pitch::Pitch() noexcept : vector_bits_(CpuVectorBits()) { Reset(); }

void Pitch::LimitVectorBits(int bits) noexcept {
    vector_bits_ = std::min(vector_bits_, bits >= 512 ? 512 : bits >= 256 ? 256 : 0);
}

void Pitch::SetPitch(double percent) noexcept {
    percent_.store(std::clamp(percent, kMinPercent, kMaxPercent), std::memory_order_relaxed);
}

void Pitch::Reset() noexcept {
    std::fill(std::begin(held_), std::end(held_), 0.0f);
    pos_ = kHeld;
    step_ = target_ = StepOf(percent_.load(std::memory_order_relaxed));
    slide_ = 0;
    slide_left_ = 0;
    started_ = false;
}

float* Pitch::Room(size_t frames) {
    const size_t need = (produced_ + frames) * kChannels;
    if (out_.size() < need)
        out_.resize(need);
    return out_.data() + produced_ * kChannels;
}

void Pitch::Render(const float* src, size_t limit) {
    const double end = double(limit);
    if (slide_left_ > 0) {
        size_t n = 0;
        while (n < slide_left_ && CubicPosition(n, pos_, step_, slide_) < end)
            ++n;
        if (n > 0) {
            CubicInterpolate(src, limit - 1, Room(n), n, pos_, step_, slide_, vector_bits_);
            produced_ += n;
            pos_ = CubicPosition(n, pos_, step_, slide_);
            step_ += slide_ * double(n);
            slide_left_ -= n;
        }
        if (slide_left_ > 0)
            return;
        step_ = target_;
        slide_ = 0;
    }
    if (pos_ >= end)
        return;
    size_t n = size_t(std::ceil((end - pos_) / step_));
    while (n > 0 && CubicPosition(n - 1, pos_, step_, 0) >= end)
        --n;
    while (CubicPosition(n, pos_, step_, 0) < end)
        ++n;
    CubicInterpolate(src, limit - 1, Room(n), n, pos_, step_, 0, vector_bits_);
    produced_ += n;
    pos_ = CubicPosition(n, pos_, step_, 0);
}

void Pitch::Keep(std::span<const float> input) noexcept {
    const size_t n = input.size() / kChannels;
    if (n >= kHeld) {
        std::memcpy(held_, input.data() + (n - kHeld) * kChannels, sizeof held_);
    } else {
        std::memmove(held_, held_ + n * kChannels, (kHeld - n) * kChannels * sizeof(float));
        std::memcpy(held_ + (kHeld - n) * kChannels, input.data(), n * kChannels * sizeof(float));
    }
}

std::span<const float> Pitch::Process(std::span<const float> input) noexcept {
    input = input.first(input.size() / kChannels * kChannels);
    const size_t n = input.size() / kChannels;
    if (!enabled_.load(std::memory_order_relaxed)) {
        // As at the setting 0, so that switching on again goes on from the next frame.
        Keep(input);
        pos_ = kHeld;
        step_ = target_ = 1;
        slide_left_ = 0;
        started_ = true;
        return input;
    }
    if (n == 0)
        return {};
    produced_ = 0;
    const double target = StepOf(percent_.load(std::memory_order_relaxed));
    if (!started_) {
        // Nothing played yet: the setting holds from the first frame.
        step_ = target_ = target;
        started_ = true;
    } else if (target != target_) {
        // Slide across about this block's output.
        target_ = target;
        slide_left_ = std::max<size_t>(1, size_t(double(n) / (0.5 * (step_ + target))));
        slide_ = (target - step_) / double(slide_left_);
    }

    if (slide_left_ == 0 && step_ == 1 && pos_ == double(kHeld)) {
        // At the setting 0 with nothing held back (from a reset on, and until the
        // setting changes) the output is the input itself.
        Keep(input);
        return input;
    }

    // The first outputs read across the held frames and the block's start; the rest
    // straight from the block, whose last two frames wait for the next one.
    float joint[2 * kHeld * kChannels];
    const size_t head = std::min(n, kHeld);
    std::memcpy(joint, held_, sizeof held_);
    std::memcpy(joint + kHeld * kChannels, input.data(), head * kChannels * sizeof(float));
    Render(joint, head + 1);
    if (n > kHeld) {
        pos_ -= double(kHeld);
        Render(input.data(), n - 2);
        pos_ += double(kHeld);
    }
    pos_ -= double(n);
    Keep(input);
    return std::span<const float>(out_.data(), produced_ * kChannels);
}

std::span<const float> Pitch::Drain() noexcept {
    produced_ = 0;
    if (enabled_.load(std::memory_order_relaxed) && pos_ < double(kHeld)) {
        // The held frames followed by silence, read up to the input's end.
        float tail[(kHeld + 2) * kChannels] = {};
        std::memcpy(tail, held_, sizeof held_);
        Render(tail, kHeld);
    }
    Reset();
    return std::span<const float>(out_.data(), produced_ * kChannels);
}
