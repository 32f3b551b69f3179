#pragma once
#include <algorithm>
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

    // True when ProcessInPlace may be used: the output always has the input's length. A
    // reader then hands over its own block, and the copies into and out of the stage's
    // buffer go.
    virtual bool InPlace() const noexcept { return false; }
    // True when out, as the last Process() returned it, is the stage's own buffer, which the
    // caller may then work on in place until the stage's next call.
    virtual bool OwnsOutput(std::span<const float> out) const noexcept {
        (void)out;
        return false;
    }
    // Audio thread, only where InPlace(): block becomes what Process(block) gives.
    virtual void ProcessInPlace(std::span<float> block) noexcept {
        const std::span<const float> out = Process(block);
        if (out.data() != block.data())
            std::copy_n(out.data(), std::min(out.size(), block.size()), block.data());
    }

    // Audio thread, or any thread while nothing processes. Forgets the history
    // (filter state, resampler memory), as after a seek.
    virtual void Reset() noexcept {}

    // Audio thread. The input has ended: gives what the stage still holds back (a
    // resampler's last frames) and starts afresh for the next input. The span stays valid
    // as Process()'s does.
    virtual std::span<const float> Drain() noexcept { return {}; }
};
