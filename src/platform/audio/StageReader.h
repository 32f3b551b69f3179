#pragma once
#include "platform/audio/AudioProducer.h"
#include "platform/audio/AudioStage.h"

#include <atomic>
#include <vector>

// A producer that pulls blocks from another producer and passes them through a stage
// (one stage or a StageChain): a deck is a source read through its gain, and the
// device end of the chain reads the mixer through pitch, equaliser and meters.
// Output the stage gives beyond what a Read asked for is kept for the next Read. When the
// upstream ends, the stage is drained, so a resampler's last frames are not lost and do
// not spill into the next input.
class StageReader : public AudioProducer {
public:
    // Neither upstream nor stage is owned; both must outlive the reader.
    StageReader(AudioProducer& upstream, AudioStage& stage, size_t block_frames = 1024);

    // Drops the kept output and resets the stage. Only while nothing reads.
    void Discard() noexcept;

    // AudioProducer overrides
    size_t Read(std::span<float> out) noexcept override;
    bool AtEnd() const noexcept override;

private:
    AudioProducer& upstream_;
    AudioStage& stage_;
    std::vector<float> block_;
    std::vector<float> pending_;
    size_t pending_pos_ = 0;
    std::atomic<size_t> pending_left_{0}; // samples
    std::atomic<bool> fed_{false};         // the stage got input since its last drain
};
