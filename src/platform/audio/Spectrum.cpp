/*
 * Keeps a ring of the latest mono frames and turns it into amplitudes on request. Process writes
 * the ring and Amplitudes copies it out, both under one mutex; the transform then runs on buffers
 * that Process never touches. The block itself goes on unchanged whether or not it was recorded.
 */
#include "platform/audio/Spectrum.h"

#include "platform/audio/AudioFormat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The mean of left and right of each frame.
void MixDown(const float* frames, float* out, size_t count) noexcept {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 half = _mm_set1_ps(0.5f);
    for (; i + 4 <= count; i += 4) {
        const __m128 a = _mm_loadu_ps(frames + 2 * i), b = _mm_loadu_ps(frames + 2 * i + 4);
        // a holds L0 R0 L1 R1 and b holds L2 R2 L3 R3; the shuffles gather the four lefts and the
        // four rights.
        const __m128 left = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 right = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(out + i, _mm_mul_ps(half, _mm_add_ps(left, right)));
    }
#endif
    for (; i < count; ++i)
        out[i] = 0.5f * (frames[2 * i] + frames[2 * i + 1]);
}

} // namespace

Spectrum::Spectrum() : ring_(kSize, 0.0f), window_(kSize), frame_(kSize), bins_(kSize / 2 + 1) {
    for (size_t i = 0; i < kSize; ++i)
        window_[i] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(kSize)));
}

std::span<const float> Spectrum::Process(std::span<const float> input) noexcept {
    if (!enabled_.load(std::memory_order_relaxed))
        return input;
    // If the lock is taken, this block is left out of the ring, which then joins the blocks on
    // either side.
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return input;
    const size_t frames = input.size() / kChannels;
    // The last kSize frames at most, in up to two runs: to the ring's end, then from its start.
    for (size_t i = frames > kSize ? frames - kSize : 0; i < frames;) {
        // With 1500 frames and ring_pos_ 1000, copying starts at frame 476: 24 frames fill the
        // ring's end, then 1000 go to its start.
        const size_t run = std::min(frames - i, kSize - ring_pos_);
        MixDown(input.data() + 2 * i, ring_.data() + ring_pos_, run);
        i += run;
        ring_pos_ = (ring_pos_ + run) % kSize;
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
        // ring_pos_ is the next slot to be overwritten, hence the oldest frame, so the copy runs
        // in time order.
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
