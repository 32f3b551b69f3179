/*
 * Pulls audio from an upstream producer through a stage and serves it in whatever amounts the
 * caller asks for. Read hands out leftover output first, then fetches and processes new blocks,
 * and drains the stage once the upstream has ended. Two atomics publish the leftover count and
 * whether the stage was fed, so AtEnd need not touch the buffers.
 */
#include "platform/audio/StageReader.h"

#include "platform/audio/AudioFormat.h"

#include <algorithm>

StageReader::StageReader(AudioProducer& upstream, AudioStage& stage, size_t block_frames)
    : upstream_(upstream), stage_(stage), block_(block_frames * kChannels) {}

// Clearing fed_ as well keeps the next Read from draining a stage that has just been reset.
void StageReader::Discard() noexcept {
    pending_.clear();
    pending_pos_ = 0;
    pending_left_ = 0;
    fed_ = false;
    stage_.Reset();
}

size_t StageReader::Read(std::span<float> out) noexcept {
    const size_t wanted = out.size() / kChannels * kChannels;
    size_t done = 0;
    const bool in_place = stage_.InPlace();
    while (done < wanted) {
        if (pending_pos_ < pending_.size()) {
            const size_t n = std::min(wanted - done, pending_.size() - pending_pos_);
            std::copy_n(pending_.data() + pending_pos_, n, out.data() + done);
            pending_pos_ += n;
            done += n;
            continue;
        }
        // Both sides of the min are whole frames, and the request never exceeds what the caller
        // still wants.
        const size_t ask = std::min(block_.size(), std::max<size_t>(wanted - done, kChannels));
        if (in_place) {
            // The same blocks as below, read and processed where the caller wants them.
            const std::span<float> target = out.subspan(done, ask);
            const size_t frames = upstream_.Read(target);
            if (frames > 0) {
                fed_.store(true, std::memory_order_relaxed);
                stage_.ProcessInPlace(target.first(frames * kChannels));
                done += frames * kChannels;
                continue;
            }
        }
        // In place, reaching this line means the upstream has just given nothing, so it is not
        // read again before the end check.
        const size_t got = in_place ? 0 : upstream_.Read(std::span<float>(block_.data(), ask));
        std::span<const float> processed;
        if (got > 0) {
            fed_.store(true, std::memory_order_relaxed);
            processed = stage_.Process(std::span<const float>(block_.data(), got * kChannels));
        } else if (fed_.load(std::memory_order_relaxed) && upstream_.AtEnd()) {
            // Cleared before draining, so one stretch of input is drained once; new input sets it
            // again.
            fed_.store(false, std::memory_order_relaxed);
            processed = stage_.Drain();
            if (processed.empty())
                break;
        } else {
            // Nothing now but not at the end: return short and leave the stage's held frames for
            // when input resumes.
            break;
        }
        const size_t direct = std::min(wanted - done, processed.size());
        std::copy_n(processed.data(), direct, out.data() + done);
        done += direct;
        // With 200 samples wanted and 260 processed, 200 go straight out and 60 wait here. The
        // copy is needed because the stage may reuse its buffer.
        pending_.assign(processed.begin() + static_cast<std::ptrdiff_t>(direct), processed.end());
        pending_pos_ = 0;
    }
    pending_left_.store(pending_.size() - pending_pos_, std::memory_order_relaxed);
    return done / kChannels;
}

bool StageReader::AtEnd() const noexcept {
    return pending_left_.load(std::memory_order_relaxed) == 0 && !fed_.load(std::memory_order_relaxed) &&
           upstream_.AtEnd();
}
