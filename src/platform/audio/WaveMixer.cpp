/*
 * Sums up to four inputs into one interleaved stream, with Read pulling from the ports that are
 * released and have an input. One mutex guards the port table and is held through a whole Read, so
 * an input must not call back into the mixer from its own Read or AtEnd. Ports that run out are
 * gathered as bits of one mask and handed to closed_events_, whose callback turns them into
 * PortClosed signals.
 */
#include "platform/audio/WaveMixer.h"

#include "platform/audio/AudioFormat.h"

#include <algorithm>
#include <cassert>

// One mask can carry several ports: 5 emits PortClosed for port 0 and then for port 2.
WaveMixer::WaveMixer(QObject* parent)
    : QObject(parent), closed_events_([this](unsigned bits) {
          for (int port = 0; port < kPorts; ++port)
              if (bits & (1u << port))
                  emit PortClosed(port);
      }) {}

// Waits for a running Read, so once this returns the mixer no longer uses the old input.
void WaveMixer::SetInput(int port, AudioProducer* input) {
    assert(port >= 0 && port < kPorts);
    std::lock_guard lock(mutex_);
    ports_[size_t(port)].input = input;
    ports_[size_t(port)].closed_reported = true;
}

void WaveMixer::HoldPort(int port) {
    assert(port >= 0 && port < kPorts);
    std::lock_guard lock(mutex_);
    ports_[size_t(port)].held = true;
}

void WaveMixer::ReleasePort(int port) {
    assert(port >= 0 && port < kPorts);
    std::lock_guard lock(mutex_);
    ports_[size_t(port)].held = false;
    // Arms the report again; an input already at its end is then reported by the next Read.
    ports_[size_t(port)].closed_reported = false;
}

bool WaveMixer::IsPortHeld(int port) const {
    assert(port >= 0 && port < kPorts);
    std::lock_guard lock(mutex_);
    return ports_[size_t(port)].held;
}

bool WaveMixer::IsPortActive(int port) const {
    assert(port >= 0 && port < kPorts);
    std::lock_guard lock(mutex_);
    const Port& p = ports_[size_t(port)];
    return !p.held && p.input && !p.input->AtEnd();
}

size_t WaveMixer::Read(std::span<float> out) noexcept {
    std::lock_guard lock(mutex_);
    const size_t samples = out.size() / kChannels * kChannels;
    // Only grown: the reads alternate long and short, and a shrink would have each long one
    // clear the room again.
    if (scratch_.size() < samples)
        scratch_.resize(samples);
    // The first port read goes straight into out; the sum is then as if every port were
    // added to silence. Its samples in [raw_begin, raw_end) still lack that addition of 0,
    // which turns -0 into +0, so that the output keeps every bit.
    bool first = true;
    size_t raw_begin = 0, raw_end = 0;
    size_t frames = 0;
    unsigned closed = 0;
    for (int i = 0; i < kPorts; ++i) {
        Port& p = ports_[size_t(i)];
        if (p.held || !p.input)
            continue;
        size_t got;
        if (first) {
            first = false;
            got = p.input->Read(out.first(samples));
            raw_end = got * kChannels;
            // Later ports may give more than the first and are added onto this part, so it must
            // hold silence.
            std::fill(out.data() + raw_end, out.data() + samples, 0.0f);
        } else {
            got = p.input->Read(std::span<float>(scratch_.data(), samples));
            const size_t n = got * kChannels;
            // With 200 samples from the first port and 120 from the second, raw_to is 120: those
            // get their missing 0 now and [120, 200) stays raw. A third port giving 50 is clamped
            // to 120 and leaves the range alone.
            const size_t raw_to = std::clamp(n, raw_begin, raw_end);
            for (size_t s = 0; s < std::min(raw_begin, n); ++s)
                out[s] += scratch_[s];
            for (size_t s = raw_begin; s < raw_to; ++s)
                out[s] = (out[s] + 0.0f) + scratch_[s];
            for (size_t s = raw_to; s < n; ++s)
                out[s] += scratch_[s];
            raw_begin = raw_to;
        }
        frames = std::max(frames, got);
        if (!p.closed_reported && p.input->AtEnd()) {
            p.closed_reported = true;
            closed |= 1u << i;
        }
    }
    if (first)
        std::fill_n(out.begin(), samples, 0.0f);
    for (size_t s = raw_begin; s < raw_end; ++s)
        out[s] += 0.0f;
    if (closed)
        closed_events_.Set(closed);
    return frames;
}

bool WaveMixer::AtEnd() const noexcept {
    std::lock_guard lock(mutex_);
    return std::none_of(ports_.begin(), ports_.end(),
                        [](const Port& p) { return p.input && !p.input->AtEnd(); });
}
