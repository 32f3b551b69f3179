#include "platform/audio/Equalizer.h"

#include "platform/audio/AudioFormat.h"
#include "platform/audio/EqualizerKernels.h"
#include "platform/audio/VectorBits.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace {

// The edges each filter is fitted to. The end bands reach beyond hearing (and band 10 beyond
// the Nyquist frequency), so their filters cover the audible part, drawn in a little from
// the inner edge so that their wide skirts stay out of the neighbouring band.
constexpr double kFittedEdges[Equalizer::kBands][2] = {
    {25, 90},     {100, 200},   {200, 360},   {360, 600},    {600, 1000},
    {1000, 1800}, {1800, 3300}, {3300, 6000}, {6000, 11000}, {11500, 19000},
};

} // namespace

EqualizerBandFilter BandFilter(int band) noexcept {
    assert(band >= 0 && band < Equalizer::kBands);
    // The peaking filter's mid-gain points satisfy w - 1/w = 1/Q about its centre on the
    // warped axis, so edges at a ratio r there need Q = sqrt(r) / (r - 1).
    const double lower = std::tan(std::numbers::pi * kFittedEdges[band][0] / kSampleRate);
    const double upper = std::tan(std::numbers::pi * kFittedEdges[band][1] / kSampleRate);
    const double ratio = upper / lower;
    return {std::atan(std::sqrt(lower * upper)) * kSampleRate / std::numbers::pi, std::sqrt(ratio) / (ratio - 1)};
}

Equalizer::Equalizer() : lane_width_(CpuVectorBits() / 64) {
    for (auto& g : gains_db_)
        g.store(0, std::memory_order_relaxed);
}

void Equalizer::SetBandGain(int band, double db) noexcept {
    assert(band >= 0 && band < kBands);
    gains_db_[size_t(band)].store(std::clamp(db, -kMaxGainDb, kMaxGainDb), std::memory_order_relaxed);
    version_.fetch_add(1, std::memory_order_release);
}

void Equalizer::LimitVectorBits(int bits) noexcept {
    lane_width_ = std::min(lane_width_, bits >= 512 ? 8 : bits >= 256 ? 4 : 0);
}

double Equalizer::BandGain(int band) const noexcept {
    assert(band >= 0 && band < kBands);
    return gains_db_[size_t(band)].load(std::memory_order_relaxed);
}

void Equalizer::Reset() noexcept {
    for (FilterSet* set : {&current_, &fading_out_})
        for (Biquad& f : set->filters)
            f.z1 = f.z2 = Pair{0, 0};
    fading_out_.count = 0;
    fade_pos_ = kFadeFrames;
    fresh_ = true;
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
        const EqualizerBandFilter shape = BandFilter(i);
        const double a = std::pow(10.0, db / 40);
        const double w0 = 2 * std::numbers::pi * shape.centre_hz / kSampleRate;
        const double alpha = std::sin(w0) / (2 * shape.q);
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
    if (fresh_)
        fading_out_.count = 0;
    else if (current_.count > 0 || fading_out_.count > 0)
        fade_pos_ = 0;
    fresh_ = false;
}

namespace {

using eqkernels::PoleBands;
using eqkernels::RunWavefront4;
using eqkernels::RunWavefront8;

// Flushes what has decayed below hearing, so silence never runs on denormals.
double Flushed(double z) noexcept { return std::abs(z) < 1e-20 ? 0.0 : z; }

// The bands of a set through the vector kernels of the given width, all in one pass.
// Biquad is the equaliser's.
template <class Biquad>
[[gnu::noinline]] void RunInVectors(Biquad* filters, int count, float* p, size_t frames, int width) noexcept {
    using Pair = decltype(Biquad::z1);
    const int vectors = (count + width / 2 - 1) / (width / 2);
    PoleBands bands;
    // Pair i of vector v holds band i * vectors + v; the bands past count pass their input on.
    for (int lane = 0; lane < width * vectors; ++lane) {
        const int b = lane % width / 2 * vectors + lane / width, c = lane % 2;
        const bool pass = b >= count;
        const Biquad& f = filters[size_t(pass ? 0 : b)];
        const double k = pass ? 0 : f.b0[c] - 1;
        bands.k[lane] = k;
        bands.a1[lane] = pass ? 0 : f.a1[c];
        bands.a2[lane] = pass ? 0 : f.a2[c];
        // A gain too small to change b0 leaves the band a plain copy.
        bands.c0[lane] = k == 0 ? 0 : -f.z1[c] / k;
        bands.c1[lane] = k == 0 ? 0 : -f.z2[c] / k;
    }
    if (width == 8)
        RunWavefront8(bands, vectors, p, frames);
    else
        RunWavefront4(bands, vectors, p, frames);
    for (int b = 0; b < count; ++b) {
        const int lane = width * (b % vectors) + 2 * (b / vectors);
        Biquad& f = filters[size_t(b)];
        const double k0 = bands.k[lane], k1 = bands.k[lane + 1];
        f.z1 = Pair{Flushed(-k0 * bands.c0[lane]), Flushed(-k1 * bands.c0[lane + 1])};
        f.z2 = Pair{Flushed(-k0 * bands.c1[lane]), Flushed(-k1 * bands.c1[lane + 1])};
    }
}

} // namespace

// All bands of a set in one pass over the block, one frame at a time.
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
    for (int k = 0; k < N; ++k) {
        filters[k].z1 = Pair{Flushed(f[k].z1[0]), Flushed(f[k].z1[1])};
        filters[k].z2 = Pair{Flushed(f[k].z2[0]), Flushed(f[k].z2[1])};
    }
}

void Equalizer::RunSet(FilterSet& set, float* p, size_t frames) const noexcept {
    if (set.count == 0)
        return;
    const int width = lane_width_;
    if (width > 0 && frames >= size_t(width / 2 * ((set.count + width / 2 - 1) / (width / 2)))) {
        RunInVectors(set.filters.data(), set.count, p, frames, width);
        return;
    }
    // Without AVX2, or for a block shorter than the wavefront's bands, the bands run frame by
    // frame; the band count fixed at compile time keeps the filters in registers.
    Biquad* f = set.filters.data();
    switch (set.count) {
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

bool Equalizer::Prepare() noexcept {
    if (!enabled_.load(std::memory_order_relaxed))
        return false;
    // A new setting waits for the fade in progress, so every change fades in whole.
    const unsigned version = version_.load(std::memory_order_acquire);
    if (version != applied_version_ && fade_pos_ >= kFadeFrames) {
        applied_version_ = version;
        UpdateFilters();
    }
    fresh_ = false;
    return current_.count > 0 || fade_pos_ < kFadeFrames;
}

void Equalizer::ProcessInPlace(std::span<float> block) noexcept {
    if (!Prepare())
        return;
    if (fade_pos_ >= kFadeFrames) {
        RunSet(current_, block.data(), block.size() / kChannels);
        return;
    }
    const std::span<const float> out = Filter(block);
    std::copy(out.begin(), out.end(), block.begin());
}

std::span<const float> Equalizer::Process(std::span<const float> input) noexcept {
    return Prepare() ? Filter(input) : input;
}

std::span<const float> Equalizer::Filter(std::span<const float> input) noexcept {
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
