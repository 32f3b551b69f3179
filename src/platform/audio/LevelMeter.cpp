/*
 * Measures each block's left and right peak, merges them into two atomics that TakePeaks empties,
 * and hands the block back untouched. Full-scale peaks go as bits through the event mask, whose
 * handler turns them into Overflow signals on the meter's thread.
 */
#include "platform/audio/LevelMeter.h"

#include "platform/audio/AudioFormat.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void RaiseTo(std::atomic<float>& peak, float value) noexcept {
    float old = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads old, so a larger peak stored meanwhile ends the loop, and a reset
    // to 0 by TakePeaks makes it try again.
    while (value > old && !peak.compare_exchange_weak(old, value, std::memory_order_relaxed)) {
    }
}

} // namespace

LevelMeter::LevelMeter(QObject* parent)
    : QObject(parent), overflow_events_([this](unsigned bits) {
          for (int channel = 0; channel < 2; ++channel)
              if (bits & (1u << channel))
                  emit Overflow(channel);
      }) {}

LevelMeter::Peaks LevelMeter::TakePeaks() noexcept {
    return {left_.exchange(0, std::memory_order_relaxed), right_.exchange(0, std::memory_order_relaxed)};
}

std::span<const float> LevelMeter::Process(std::span<const float> input) noexcept {
    if (!enabled_.load(std::memory_order_relaxed))
        return input;
    // An odd sample at the end is left out, since the loops read in pairs.
    const size_t whole = input.size() / kChannels * kChannels;
    float left = 0, right = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen running peaks in four vectors, even lanes left and odd ones right; the peak is
    // the same in any order. A NaN sample leaves the peak as it was, as std::max does.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 peaks[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    // The running peak must be the second operand: _mm_max_ps returns that one when either is NaN.
    for (; i + 16 <= whole; i += 16)
        for (int v = 0; v < 4; ++v)
            peaks[v] = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(input.data() + i + 4 * size_t(v)), magnitude), peaks[v]);
    const __m128 all = _mm_max_ps(_mm_max_ps(peaks[0], peaks[1]), _mm_max_ps(peaks[2], peaks[3]));
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, all);
    left = std::max(lanes[0], lanes[2]);
    right = std::max(lanes[1], lanes[3]);
#endif
    // Takes the frames left over from the vector loop, or the whole block without SSE2.
    for (; i < whole; i += kChannels) {
        left = std::max(left, std::abs(input[i]));
        right = std::max(right, std::abs(input[i + 1]));
    }
    RaiseTo(left_, left);
    RaiseTo(right_, right);
    // Bit 0 stands for left and bit 1 for right, the channel numbers the handler tests.
    const unsigned over = (left >= 1.0f ? 1u : 0u) | (right >= 1.0f ? 2u : 0u);
    if (over)
        overflow_events_.Set(over);
    return input;
}
