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
        f.z1 = f.z2 = Pair{0, 0};
    for (int i = 0; i < running_count_; ++i)
        running_[size_t(i)].z1 = running_[size_t(i)].z2 = Pair{0, 0};
}

void Equalizer::UpdateFilters() noexcept {
    // The running filters' state goes back to its band before the set is rebuilt.
    for (int i = 0, k = 0; i < kBands && k < running_count_; ++i) {
        if (filters_[size_t(i)].active) {
            filters_[size_t(i)].z1 = running_[size_t(k)].z1;
            filters_[size_t(i)].z2 = running_[size_t(k)].z2;
            ++k;
        }
    }
    running_count_ = 0;
    // Peaking filter of the audio EQ cookbook (R. Bristow-Johnson).
    for (int i = 0; i < kBands; ++i) {
        Biquad& f = filters_[size_t(i)];
        const double db = gains_db_[size_t(i)].load(std::memory_order_relaxed);
        const bool was_active = f.active;
        f.active = db != 0;
        if (!f.active)
            continue;
        if (!was_active)
            f.z1 = f.z2 = Pair{0, 0};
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
        running_[size_t(running_count_++)] = f;
    }
}

// All active bands in one pass over the block, one frame at a time: the bands of one frame
// depend on each other only through the sample, so their recursions overlap in the CPU.
template <int N> void Equalizer::Run(float* p, size_t frames) noexcept {
    Biquad f[N];
    for (int k = 0; k < N; ++k)
        f[k] = running_[size_t(k)];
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
        running_[size_t(k)].z1 = flush(f[k].z1);
        running_[size_t(k)].z2 = flush(f[k].z2);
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
    if (running_count_ == 0)
        return input;
    out_.assign(input.begin(), input.end());
    float* p = out_.data();
    const size_t frames = out_.size() / kChannels;
    // The band count fixed at compile time keeps the filters in registers.
    switch (running_count_) {
    case 1: Run<1>(p, frames); break;
    case 2: Run<2>(p, frames); break;
    case 3: Run<3>(p, frames); break;
    case 4: Run<4>(p, frames); break;
    case 5: Run<5>(p, frames); break;
    case 6: Run<6>(p, frames); break;
    case 7: Run<7>(p, frames); break;
    case 8: Run<8>(p, frames); break;
    case 9: Run<9>(p, frames); break;
    default: Run<10>(p, frames); break;
    }
    return out_;
}
