#include "platform/audio/Pitch.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFormat.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace {

double RatioOf(double percent) { return 1.0 / (1.0 + percent / 100.0); }

} // namespace

Pitch::Pitch() {
    int error = 0;
    state_ = src_new(SRC_SINC_FASTEST, kChannels, &error);
    if (!state_)
        throw AudioError(std::string("Cannot start the pitch control: ") + src_strerror(error));
}

Pitch::~Pitch() { src_delete(state_); }

void Pitch::SetPitch(double percent) noexcept {
    percent_.store(std::clamp(percent, kMinPercent, kMaxPercent), std::memory_order_relaxed);
}

void Pitch::Reset() noexcept {
    src_reset(state_);
    last_ratio_ = RatioOf(percent_.load(std::memory_order_relaxed));
}

std::span<const float> Pitch::Process(std::span<const float> input) noexcept {
    if (!enabled_.load(std::memory_order_relaxed))
        return input;
    const double ratio = RatioOf(percent_.load(std::memory_order_relaxed));
    const long in_frames = long(input.size() / kChannels);
    const long room = long(std::ceil(double(in_frames) * std::max(ratio, last_ratio_))) + 64;
    out_.resize(size_t(room) * kChannels);
    SRC_DATA data{};
    data.data_in = input.data();
    data.input_frames = in_frames;
    data.end_of_input = 0;
    data.src_ratio = ratio; // the converter slides from the last ratio to this one
    long produced = 0;
    while (data.input_frames > 0) {
        if (long(out_.size() / kChannels) - produced < 64)
            out_.resize(out_.size() + 256 * kChannels);
        data.data_out = out_.data() + produced * kChannels;
        data.output_frames = long(out_.size() / kChannels) - produced;
        if (src_process(state_, &data) != 0)
            break;
        produced += data.output_frames_gen;
        data.data_in += data.input_frames_used * kChannels;
        data.input_frames -= data.input_frames_used;
        if (data.input_frames_used == 0 && data.output_frames_gen == 0)
            break;
    }
    last_ratio_ = ratio;
    return std::span<const float>(out_.data(), size_t(produced) * kChannels);
}

std::span<const float> Pitch::Drain() noexcept {
    if (!enabled_.load(std::memory_order_relaxed)) {
        Reset();
        return {};
    }
    static const float nothing[kChannels] = {};
    SRC_DATA data{};
    data.data_in = nothing; // libsamplerate refuses a null input even with no frames
    data.end_of_input = 1;
    data.src_ratio = last_ratio_;
    long produced = 0;
    out_.resize(4096 * kChannels);
    for (;;) {
        if (long(out_.size() / kChannels) - produced < 256)
            out_.resize(out_.size() + 4096 * kChannels);
        data.data_out = out_.data() + produced * kChannels;
        data.output_frames = long(out_.size() / kChannels) - produced;
        if (src_process(state_, &data) != 0 || data.output_frames_gen == 0)
            break;
        produced += data.output_frames_gen;
    }
    Reset();
    return std::span<const float>(out_.data(), size_t(produced) * kChannels);
}
