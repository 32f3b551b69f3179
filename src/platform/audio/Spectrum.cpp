#include "platform/audio/Spectrum.h"

#include "platform/audio/AudioFormat.h"

#include <cmath>
#include <numbers>

Spectrum::Spectrum() : ring_(kSize, 0.0f), window_(kSize), frame_(kSize), bins_(kSize / 2 + 1) {
    for (size_t i = 0; i < kSize; ++i)
        window_[i] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(kSize)));
}

std::span<const float> Spectrum::Process(std::span<const float> input) noexcept {
    if (!enabled_.load(std::memory_order_relaxed))
        return input;
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return input;
    const size_t frames = input.size() / kChannels;
    const size_t first = frames > kSize ? frames - kSize : 0;
    for (size_t i = first; i < frames; ++i) {
        ring_[ring_pos_] = 0.5f * (input[2 * i] + input[2 * i + 1]);
        ring_pos_ = (ring_pos_ + 1) % kSize;
    }
    return input;
}

void Spectrum::Reset() noexcept {
    std::lock_guard lock(mutex_);
    std::fill(ring_.begin(), ring_.end(), 0.0f);
    ring_pos_ = 0;
}

std::vector<float> Spectrum::Amplitudes() {
    {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < kSize; ++i)
            frame_[i] = ring_[(ring_pos_ + i) % kSize] * window_[i];
    }
    fft_.Forward(frame_, bins_);
    // The Hann window's coherent gain is 1/2; a one-sided amplitude doubles.
    const float scale = 2.0f / (0.5f * float(kSize));
    std::vector<float> out(kSize / 2);
    for (size_t k = 0; k < out.size(); ++k)
        out[k] = std::abs(bins_[k]) * scale;
    return out;
}
