#include "platform/audio/LevelMeter.h"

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
    float left = 0, right = 0;
    for (size_t i = 0; i + 1 < input.size(); i += 2) {
        left = std::max(left, std::abs(input[i]));
        right = std::max(right, std::abs(input[i + 1]));
    }
    RaiseTo(left_, left);
    RaiseTo(right_, right);
    const unsigned over = (left >= 1.0f ? 1u : 0u) | (right >= 1.0f ? 2u : 0u);
    if (over)
        overflow_events_.Set(over);
    return input;
}
