#include "platform/audio/Equalizer.h"

#include "platform/audio/AudioFormat.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace {

// An octave wide: Q = 1 / (2 sinh(ln 2 / 2)).
constexpr double kQ = 1.4142135623730951;

} // namespace

Equalizer::Equalizer() {
    for (auto& g : gains_db_)
        g.store(0, std::memory_order_relaxed);
}

void Equalizer::SetBandGain(int band, double db) noexcept {
    assert(band >= 0 && band < kBands);
    gains_db_[size_t(band)].store(std::clamp(db, -kMaxGainDb, kMaxGainDb), std::memory_order_relaxed);
    version_.fetch_add(1, std::memory_order_release);
}

double Equalizer::BandGain(int band) const noexcept {
    assert(band >= 0 && band < kBands);
    return gains_db_[size_t(band)].load(std::memory_order_relaxed);
}

void Equalizer::Reset() noexcept {
    for (FilterSet* set : {&current_, &fading_out_})
        for (Biquad& f : set->filters)
            f.z1 = f.z2 = Pair{0, 0};
    fade_pos_ = kFadeFrames;
}

void Equalizer::UpdateFilters() noexcept {
    fading_out_ = current_;
    current_.count = 0;
    // Peaking filter of the audio EQ cookbook (R. Bristow-Johnson).
    for (int i = 0; i < kBands; ++i) {
        const double db = gains_db_[size_t(i)].load(std::memory_order_relaxed);
        if (db == 0)
            continue;
        Biquad& f = current_.filters[size_t(current_.count++)];
        f = Biquad{};
        f.band = i;
        // A band that keeps running keeps its state; the fade hides the coefficients' step.
        for (int k = 0; k < fading_out_.count; ++k) {
            if (fading_out_.filters[size_t(k)].band == i) {
                f.z1 = fading_out_.filters[size_t(k)].z1;
                f.z2 = fading_out_.filters[size_t(k)].z2;
            }
        }
        const double a = std::pow(10.0, db / 40);
        const double w0 = 2 * std::numbers::pi * kEqualizerBands[size_t(i)].shown_hz / kSampleRate;
        const double alpha = std::sin(w0) / (2 * kQ);
        const double a0 = 1 + alpha / a;
        const double b0 = (1 + alpha * a) / a0;
        const double b1 = -2 * std::cos(w0) / a0;
        const double b2 = (1 - alpha * a) / a0;
        const double a2 = (1 - alpha / a) / a0;
        f.b0 = Pair{b0, b0};
        f.b1 = f.a1 = Pair{b1, b1};
        f.b2 = Pair{b2, b2};
        f.a2 = Pair{a2, a2};
    }
    if (current_.count > 0 || fading_out_.count > 0)
        fade_pos_ = 0;
}

// All bands of a set in one pass over the block, one frame at a time: the bands of one frame
// depend on each other only through the sample, so their recursions overlap in the CPU.
template <int N> void Equalizer::Run(Biquad* filters, float* p, size_t frames) noexcept {
    Biquad f[N];
    for (int k = 0; k < N; ++k)
        f[k] = filters[k];
    for (size_t i = 0; i < frames; ++i, p += 2) {
        Pair x{p[0], p[1]};
        for (int k = 0; k < N; ++k) {
            // Transposed direct form II.
            const Pair y = f[k].b0 * x + f[k].z1;
            f[k].z1 = f[k].b1 * x - f[k].a1 * y + f[k].z2;
            f[k].z2 = f[k].b2 * x - f[k].a2 * y;
            x = y;
        }
        p[0] = float(x[0]);
        p[1] = float(x[1]);
    }
    // Flush what has decayed below hearing, so silence never runs on denormals.
    auto flush = [](Pair z) {
        return Pair{std::abs(z[0]) < 1e-20 ? 0.0 : z[0], std::abs(z[1]) < 1e-20 ? 0.0 : z[1]};
    };
    for (int k = 0; k < N; ++k) {
        filters[k].z1 = flush(f[k].z1);
        filters[k].z2 = flush(f[k].z2);
    }
}

void Equalizer::RunSet(FilterSet& set, float* p, size_t frames) noexcept {
    // The band count fixed at compile time keeps the filters in registers.
    Biquad* f = set.filters.data();
    switch (set.count) {
    case 0: break;
    case 1: Run<1>(f, p, frames); break;
    case 2: Run<2>(f, p, frames); break;
    case 3: Run<3>(f, p, frames); break;
    case 4: Run<4>(f, p, frames); break;
    case 5: Run<5>(f, p, frames); break;
    case 6: Run<6>(f, p, frames); break;
    case 7: Run<7>(f, p, frames); break;
    case 8: Run<8>(f, p, frames); break;
    case 9: Run<9>(f, p, frames); break;
    default: Run<10>(f, p, frames); break;
    }
}

std::span<const float> Equalizer::Process(std::span<const float> input) noexcept {
    if (!enabled_.load(std::memory_order_relaxed))
        return input;
    // A new setting waits for the fade in progress, so every change fades in whole.
    const unsigned version = version_.load(std::memory_order_acquire);
    if (version != applied_version_ && fade_pos_ >= kFadeFrames) {
        applied_version_ = version;
        UpdateFilters();
    }
    if (current_.count == 0 && fade_pos_ >= kFadeFrames)
        return input;
    out_.assign(input.begin(), input.end());
    const size_t frames = out_.size() / kChannels;
    RunSet(current_, out_.data(), frames);
    if (fade_pos_ < kFadeFrames) {
        faded_.assign(input.begin(), input.end());
        RunSet(fading_out_, faded_.data(), frames);
        const size_t n = std::min(frames, kFadeFrames - fade_pos_);
        for (size_t i = 0; i < n; ++i) {
            const float w = float(fade_pos_ + i + 1) / float(kFadeFrames);
            out_[2 * i] = faded_[2 * i] + w * (out_[2 * i] - faded_[2 * i]);
            out_[2 * i + 1] = faded_[2 * i + 1] + w * (out_[2 * i + 1] - faded_[2 * i + 1]);
        }
        fade_pos_ += n;
    }
    return out_;
}
