#pragma once
#include "platform/audio/AudioStage.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

// Runs stages one after another; the output of each feeds the next. The chain does not
// own its stages. Change the list only while nothing processes.
class StageChain : public AudioStage {
public:
    StageChain() = default;
    StageChain(std::initializer_list<AudioStage*> stages) : stages_(stages) {}

    void Append(AudioStage* stage) { stages_.push_back(stage); }
    void Clear() noexcept { stages_.clear(); }
    size_t Size() const noexcept { return stages_.size(); }

    // AudioStage overrides
    // A stage that works in place runs on the output of the one before when that is the
    // earlier stage's own buffer, so the block is not copied once more.
    std::span<const float> Process(std::span<const float> input) noexcept override {
        std::span<float> own;
        for (AudioStage* stage : stages_) {
            if (!own.empty() && stage->InPlace()) {
                stage->ProcessInPlace(own);
                continue;
            }
            input = stage->Process(input);
            // The stage's own buffer, not const memory.
            own = stage->OwnsOutput(input) ? std::span<float>(const_cast<float*>(input.data()), input.size())
                                           : std::span<float>();
        }
        return input;
    }
    bool InPlace() const noexcept override {
        return std::all_of(stages_.begin(), stages_.end(), [](const AudioStage* s) { return s->InPlace(); });
    }
    void ProcessInPlace(std::span<float> block) noexcept override {
        for (AudioStage* stage : stages_)
            stage->ProcessInPlace(block);
    }
    void Reset() noexcept override {
        for (AudioStage* stage : stages_)
            stage->Reset();
    }
    // Each stage's held frames pass through the stages after it.
    std::span<const float> Drain() noexcept override {
        drained_.clear();
        for (size_t i = 0; i < stages_.size(); ++i) {
            std::span<const float> held = stages_[i]->Drain();
            for (size_t j = i + 1; j < stages_.size() && !held.empty(); ++j)
                held = stages_[j]->Process(held);
            drained_.insert(drained_.end(), held.begin(), held.end());
        }
        return drained_;
    }

private:
    std::vector<AudioStage*> stages_;
    std::vector<float> drained_;
};
