#pragma once
#include "platform/audio/AudioStage.h"

#include <array>
#include <atomic>
#include <vector>

// One band of the graphic equaliser: its edges and the frequency shown for it, in Hz.
struct EqualizerBand {
    int lower_hz;
    int upper_hz;
    int shown_hz;
};

// The ten bands, lowest first.
inline constexpr std::array<EqualizerBand, 10> kEqualizerBands{{
    {0, 100, 32},        {100, 200, 63},     {200, 360, 125},     {360, 600, 250},     {600, 1000, 500},
    {1000, 1800, 1000}, {1800, 3300, 2000}, {3300, 6000, 4000}, {6000, 11000, 8000}, {11000, 22100, 16000},
}};

// The peaking filter that carries a band's gain: centred between the band's edges on the
// bilinear transform's warped axis, with the Q that puts half the gain (in dB) on both
// edges, so the gain holds across the band and a neighbour's middle moves by under 2 dB.
struct EqualizerBandFilter {
    double centre_hz;
    double q;
};
EqualizerBandFilter BandFilter(int band) noexcept;

// Ten-band graphic equaliser: one peaking filter per band (BandFilter). A band at 0 dB costs
// nothing. Setters: any thread; the audio thread picks the new gains up at its next block and
// fades them in over a few milliseconds, so a change never clicks.
class Equalizer : public AudioStage {
public:
    static constexpr int kBands = int(kEqualizerBands.size());
    static constexpr double kMaxGainDb = 16;

    Equalizer();

    // Band 0..9; the gain is clipped to -16..+16 dB.
    void SetBandGain(int band, double db) noexcept;
    double BandGain(int band) const noexcept;
    // Off: blocks pass unchanged.
    void SetEnabled(bool on) noexcept { enabled_.store(on, std::memory_order_relaxed); }
    bool Enabled() const noexcept { return enabled_.load(std::memory_order_relaxed); }
    // Runs the filters in vectors of at most this many bits (512, 256, or 0 for frame by
    // frame), so that every CPU's form can be checked on one machine.
    void LimitVectorBits(int bits) noexcept;

    // AudioStage overrides
    std::span<const float> Process(std::span<const float> input) noexcept override;
    bool InPlace() const noexcept override { return true; }
    void ProcessInPlace(std::span<float> block) noexcept override;
    // Also drops a fade in progress: the next block runs the gains set by then from the start.
    void Reset() noexcept override;

private:
    // Left and right in the two lanes of one vector, so both channels share each operation.
    using Pair = double __attribute__((vector_size(16)));
    struct Biquad {
        Pair b0{1, 1}, b1{0, 0}, b2{0, 0}, a1{0, 0}, a2{0, 0};
        Pair z1{0, 0}, z2{0, 0};
        int band = 0;
    };
    // The bands not at 0 dB, lowest first.
    struct FilterSet {
        std::array<Biquad, kBands> filters;
        int count = 0;
    };
    // A new setting fades in over this many frames, from the old filters' output to the new.
    static constexpr size_t kFadeFrames = 256;

    // Picks a new setting up; false when the block passes unchanged.
    bool Prepare() noexcept;
    // The block through the filters (and a fade in progress) into out_.
    std::span<const float> Filter(std::span<const float> input) noexcept;
    void UpdateFilters() noexcept;
    void RunSet(FilterSet& set, float* samples, size_t frames) const noexcept;
    template <int N> static void Run(Biquad* filters, float* samples, size_t frames) noexcept;

    std::array<std::atomic<double>, kBands> gains_db_;
    std::atomic<unsigned> version_{1};
    unsigned applied_version_ = 0;
    std::atomic<bool> enabled_{true};
    int lane_width_;  // doubles a vector
    FilterSet current_;
    FilterSet fading_out_;
    size_t fade_pos_ = kFadeFrames;
    bool fresh_ = true;  // new or reset since the last block: the next setting starts without a fade
    std::vector<float> faded_;
    std::vector<float> out_;
};
