#pragma once
#include <span>

// One processing step of the chain (gain, pitch, equaliser, meters...): takes a block
// of interleaved stereo frames and returns a block. Stages chain (StageChain).
class AudioStage {
public:
    virtual ~AudioStage() = default;

    // Audio thread. The returned span may alias the input or the stage's own buffer and
    // stays valid until the next Process() or Reset() of this stage. Its length may
    // differ from the input's (resampling). Never throws.
    virtual std::span<const float> Process(std::span<const float> input) noexcept = 0;

    // Audio thread, or any thread while nothing processes. Forgets the history
    // (filter state, resampler memory), as after a seek.
    virtual void Reset() noexcept {}

    // Audio thread. The input has ended: gives what the stage still holds back (a
    // resampler's last frames) and starts afresh for the next input. The span stays valid
    // as Process()'s does.
    virtual std::span<const float> Drain() noexcept { return {}; }
};
