#pragma once
// Signals and measurements shared by the chain's tests.
#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioProducer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

// Interleaved stereo sine; the right channel equals the left.
inline std::vector<float> StereoSine(double hz, size_t frames, float amplitude = 0.5f, double phase = 0) {
    std::vector<float> out(frames * kChannels);
    for (size_t i = 0; i < frames; ++i) {
        const float v = amplitude * float(std::sin(2 * std::numbers::pi * hz * double(i) / kSampleRate + phase));
        out[2 * i] = v;
        out[2 * i + 1] = v;
    }
    return out;
}

// Pulls a producer until it gives nothing more (or max_frames), in blocks of block frames.
inline std::vector<float> ReadAll(AudioProducer& producer, size_t block = 1000, size_t max_frames = 100 * kSampleRate) {
    std::vector<float> all;
    std::vector<float> buffer(block * kChannels);
    while (all.size() / kChannels < max_frames) {
        const size_t got = producer.Read(buffer);
        all.insert(all.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(got * kChannels));
        if (got < block)
            break;
    }
    return all;
}

// One channel of interleaved stereo.
inline std::vector<double> Channel(std::span<const float> interleaved, int channel) {
    std::vector<double> out(interleaved.size() / kChannels);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = interleaved[2 * i + size_t(channel)];
    return out;
}

// Frequency from rising zero crossings, interpolated between samples.
inline double ZeroCrossingHz(const std::vector<double>& x) {
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double t = double(i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]);
            if (first < 0)
                first = t;
            else
                ++count;
            last = t;
        }
    }
    return count > 0 ? count * kSampleRate / (last - first) : 0;
}

// Amplitude of the component at hz (Goertzel over the whole signal).
inline double AmplitudeAt(const std::vector<double>& x, double hz) {
    const double w = 2 * std::numbers::pi * hz / kSampleRate;
    double re = 0, im = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        re += x[i] * std::cos(w * double(i));
        im -= x[i] * std::sin(w * double(i));
    }
    return 2 * std::hypot(re, im) / double(x.size());
}

inline double Db(double ratio) { return 20 * std::log10(ratio); }

// Plays a fixed block of samples once, then ends.
class BufferProducer : public AudioProducer {
public:
    explicit BufferProducer(std::vector<float> samples) : samples_(std::move(samples)) {}
    size_t Read(std::span<float> out) noexcept override {
        const size_t n = std::min(out.size() / kChannels * kChannels, samples_.size() - pos_);
        std::copy_n(samples_.begin() + std::ptrdiff_t(pos_), n, out.begin());
        pos_ += n;
        return n / kChannels;
    }
    bool AtEnd() const noexcept override { return pos_ >= samples_.size(); }
    size_t FramesRead() const { return pos_ / kChannels; }

private:
    std::vector<float> samples_;
    size_t pos_ = 0;
};
