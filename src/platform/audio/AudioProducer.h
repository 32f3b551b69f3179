#pragma once
#include <cstddef>
#include <span>

// Anything the chain pulls frames from: a file source, a deck, the mixer, a staged reader.
class AudioProducer {
public:
    virtual ~AudioProducer() = default;

    // Audio thread. Fills up to out.size() / 2 frames of interleaved stereo and returns
    // the number of frames written. Fewer than asked means nothing more is ready now;
    // AtEnd() tells whether anything will ever come again. Never throws.
    virtual size_t Read(std::span<float> out) noexcept = 0;

    // Any thread. True when no further frame will come until the producer is changed.
    virtual bool AtEnd() const noexcept = 0;
};
