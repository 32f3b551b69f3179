#pragma once
// A stage at the end of the run's chain that keeps what the chain gives the output (the
// output's thread calls Process), so a run test measures the played sound.
#include "platform/audio/AudioStage.h"

#include <mutex>
#include <vector>

class RecordingStage : public AudioStage {
public:
    std::span<const float> Process(std::span<const float> input) noexcept override {
        std::lock_guard lock(mutex_);
        samples_.insert(samples_.end(), input.begin(), input.end());
        return input;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        samples_.clear();
    }
    std::vector<float> Samples() const {
        std::lock_guard lock(mutex_);
        return samples_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<float> samples_;
};
