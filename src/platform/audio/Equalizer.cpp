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
    for (Biquad& f : filters_)
        f.z1[0] = f.z1[1] = f.z2[0] = f.z2[1] = 0;
}

void Equalizer::UpdateFilters() noexcept {
    // Peaking filter of the audio EQ cookbook (R. Bristow-Johnson).
    for (int i = 0; i < kBands; ++i) {
        Biquad& f = filters_[size_t(i)];
        const double db = gains_db_[size_t(i)].load(std::memory_order_relaxed);
        const bool was_active = f.active;
        f.active = db != 0;
        if (!f.active)
            continue;
        if (!was_active)
            f.z1[0] = f.z1[1] = f.z2[0] = f.z2[1] = 0;
        const double a = std::pow(10.0, db / 40);
        const double w0 = 2 * std::numbers::pi * kEqualizerBands[size_t(i)].shown_hz / kSampleRate;
        const double alpha = std::sin(w0) / (2 * kQ);
        const double a0 = 1 + alpha / a;
        f.b0 = (1 + alpha * a) / a0;
        f.b1 = -2 * std::cos(w0) / a0;
        f.b2 = (1 - alpha * a) / a0;
        f.a1 = f.b1;
        f.a2 = (1 - alpha / a) / a0;
    }
}

std::span<const float> Equalizer::Process(std::span<const float> input) noexcept {
    if (!enabled_.load(std::memory_order_relaxed))
        return input;
    const unsigned version = version_.load(std::memory_order_acquire);
    if (version != applied_version_) {
        applied_version_ = version;
        UpdateFilters();
    }
    if (std::none_of(filters_.begin(), filters_.end(), [](const Biquad& f) { return f.active; }))
        return input;
    out_.assign(input.begin(), input.end());
    const size_t frames = out_.size() / kChannels;
    for (Biquad& f : filters_) {
        if (!f.active)
            continue;
        // Transposed direct form II, both channels in one pass.
        double l1 = f.z1[0], l2 = f.z2[0], r1 = f.z1[1], r2 = f.z2[1];
        float* p = out_.data();
        for (size_t i = 0; i < frames; ++i, p += 2) {
            const double xl = p[0], xr = p[1];
            const double yl = f.b0 * xl + l1;
            const double yr = f.b0 * xr + r1;
            l1 = f.b1 * xl - f.a1 * yl + l2;
            r1 = f.b1 * xr - f.a1 * yr + r2;
            l2 = f.b2 * xl - f.a2 * yl;
            r2 = f.b2 * xr - f.a2 * yr;
            p[0] = float(yl);
            p[1] = float(yr);
        }
        // Flush what has decayed below hearing, so silence never runs on denormals.
        auto flush = [](double z) { return std::abs(z) < 1e-20 ? 0.0 : z; };
        f.z1[0] = flush(l1), f.z2[0] = flush(l2), f.z1[1] = flush(r1), f.z2[1] = flush(r2);
    }
    return out_;
}
