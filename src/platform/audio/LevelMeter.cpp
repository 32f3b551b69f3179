#include "platform/audio/LevelMeter.h"

#include "platform/audio/AudioFormat.h"

#include <algorithm>
#include <cmath>

namespace {

void RaiseTo(std::atomic<float>& peak, float value) noexcept {
    float old = peak.load(std::memory_order_relaxed);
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
    // Eight running peaks, even ones left and odd ones right, so that the compiler
    // can keep them in one vector register; the peak is the same in any order.
    constexpr size_t kLanes = 8;
    float peaks[kLanes] = {};
    const size_t whole = input.size() / kChannels * kChannels;
    const size_t vector_end = whole / kLanes * kLanes;
    for (size_t i = 0; i < vector_end; i += kLanes)
        for (size_t lane = 0; lane < kLanes; ++lane)
            peaks[lane] = std::max(peaks[lane], std::abs(input[i + lane]));
    for (size_t i = vector_end; i < whole; ++i)
        peaks[i % kLanes] = std::max(peaks[i % kLanes], std::abs(input[i]));
    float left = 0, right = 0;
    for (size_t lane = 0; lane < kLanes; lane += 2) {
        left = std::max(left, peaks[lane]);
        right = std::max(right, peaks[lane + 1]);
    }
    RaiseTo(left_, left);
    RaiseTo(right_, right);
    const unsigned over = (left >= 1.0f ? 1u : 0u) | (right >= 1.0f ? 2u : 0u);
    if (over)
        overflow_events_.Set(over);
    return input;
}
