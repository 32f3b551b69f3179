// The ten-band equaliser, measured on tones through it.
#include "AudioTestSignals.h"
#include "VectorWidths.h"
#include "platform/audio/Equalizer.h"

#include <gmock/gmock.h>

#include <random>

namespace {

struct BandGain {
    int band;
    double db;
};

std::vector<float> Noise(size_t frames) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> out(frames * kChannels);
    for (float& v : out)
        v = d(rng);
    return out;
}

// The equaliser's output for the input fed in blocks of the given lengths, taken in turn.
std::vector<float> InBlocks(Equalizer& eq, const std::vector<float>& in, const std::vector<size_t>& lengths,
                            size_t from = 0, size_t to = SIZE_MAX) {
    std::vector<float> out;
    to = std::min(to, in.size() / kChannels);
    for (size_t pos = from, i = 0; pos < to; ++i) {
        const size_t n = std::min(lengths[i % lengths.size()], to - pos);
        const std::span<const float> block = eq.Process(std::span<const float>(in).subspan(kChannels * pos, kChannels * n));
        out.insert(out.end(), block.begin(), block.end());
        pos += n;
    }
    return out;
}

// The bands as cookbook peaking filters of their shape, one after the other per frame.
std::vector<float> SerialCascade(const std::vector<float>& in, const std::vector<BandGain>& gains) {
    struct Filter {
        double b0, b1, b2, a1, a2;
        double z1[kChannels]{}, z2[kChannels]{};
    };
    std::vector<Filter> filters;
    for (const BandGain& g : gains) {
        const EqualizerBandFilter shape = BandFilter(g.band);
        const double a = std::pow(10.0, g.db / 40);
        const double w0 = 2 * std::numbers::pi * shape.centre_hz / kSampleRate;
        const double alpha = std::sin(w0) / (2 * shape.q);
        const double a0 = 1 + alpha / a;
        filters.push_back({(1 + alpha * a) / a0, -2 * std::cos(w0) / a0, (1 - alpha * a) / a0, -2 * std::cos(w0) / a0,
                           (1 - alpha / a) / a0});
    }
    std::vector<float> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const size_t c = i % kChannels;
        double x = in[i];
        for (Filter& f : filters) {
            const double y = f.b0 * x + f.z1[c];
            f.z1[c] = f.b1 * x - f.a1 * y + f.z2[c];
            f.z2[c] = f.b2 * x - f.a2 * y;
            x = y;
        }
        out[i] = float(x);
    }
    return out;
}

double LargestDifference(const std::vector<float>& a, const std::vector<float>& b, size_t from_frame = 0) {
    EXPECT_EQ(a.size(), b.size());
    double worst = 0;
    for (size_t i = kChannels * from_frame; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, double(std::abs(a[i] - b[i])));
    return worst;
}

// Gain in dB that the equaliser gives a tone, measured after the filters have settled.
double MeasuredDb(Equalizer& eq, double hz) {
    const std::vector<float> tone = StereoSine(hz, kSampleRate, 0.1f);
    std::vector<float> out;
    for (size_t pos = 0; pos < tone.size(); pos += 2 * 509) {
        const size_t n = std::min<size_t>(2 * 509, tone.size() - pos);
        const std::span<const float> block = eq.Process(std::span<const float>(tone).subspan(pos, n));
        out.insert(out.end(), block.begin(), block.end());
    }
    const std::vector<double> left = Channel(out, 0);
    const std::vector<double> settled(left.begin() + kSampleRate / 2, left.end());
    return Db(AmplitudeAt(settled, hz) / 0.1);
}

TEST(Equalizer, BandGainHoldsAcrossItsEdgesAndLeavesFarBandsAlone) {
    struct Case {
        int band;
        double db;
        double at_hz;
        double expected_db;
        double within_db;
    } cases[] = {
        {5, 8, 1342, 8, 0.5},   {5, -8, 1342, -8, 0.5},  {5, 16, 1342, 16, 0.5}, {0, 8, 50, 8, 0.5},
        {9, 8, 15600, 8, 0.5},  {2, -8, 268, -8, 0.5},   {5, 8, 268, 0, 0.5},    {5, 8, 8000, 0, 0.5},
        {5, 30, 1342, 16, 0.5}, // clipped to the range
        // Half the gain on the edges the band table gives, the shown frequency aside.
        {3, -8, 360, -4, 0.3},  {3, -8, 600, -4, 0.3},   {3, -8, 250, -1.2, 0.5}, {7, 8, 3300, 4, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.band << " " << c.db << " dB at " << c.at_hz << " Hz");
        Equalizer eq;
        eq.SetBandGain(c.band, c.db);
        EXPECT_NEAR(MeasuredDb(eq, c.at_hz), c.expected_db, c.within_db);
    }
}

// After a reset the next block starts from silence with the gains set by then, without the
// fade from the earlier setting: the same input gives the same output as a new equaliser.
TEST(Equalizer, AResetStartsLikeANewEqualizer) {
    const std::vector<float> in = Noise(4000);
    Equalizer fresh;
    fresh.SetBandGain(2, 6);
    fresh.SetBandGain(7, -5);
    const std::vector<float> expected = InBlocks(fresh, in, {509});

    Equalizer used;
    used.SetBandGain(2, -8);
    used.SetBandGain(4, 7);
    InBlocks(used, in, {509});
    used.SetBandGain(2, 6);
    used.SetBandGain(4, 0);
    used.SetBandGain(7, -5);
    used.Reset();
    EXPECT_EQ(InBlocks(used, in, {509}), expected);
}

// A gain changed while playing neither clicks nor disturbs the bands already running: a
// click shows as a step between neighbouring samples beyond the steepest slope of the tone.
TEST(Equalizer, ChangingABandMidStreamDoesNotClick) {
    struct Change {
        int band;
        double db;
    };
    struct Case {
        const char* name;
        std::vector<Change> before;
        Change change;
    } cases[] = {
        {"a running band raised", {{5, 8}, {0, 4}}, {5, 10}},
        {"a band turned on below a running one", {{5, 8}, {9, 5}}, {3, 6}},
        {"a band turned on above a running one", {{5, 8}, {0, 4}}, {9, 6}},
        {"a running band turned off", {{5, 8}, {9, 5}, {0, 3}}, {9, 0}},
        {"the last band turned off", {{5, 8}}, {5, 0}},
    };
    const std::vector<float> tone = StereoSine(1000, kSampleRate, 0.1f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Equalizer eq;
        for (const Change& b : c.before)
            eq.SetBandGain(b.band, b.db);
        std::vector<float> out;
        for (size_t pos = 0; pos < tone.size(); pos += 2 * 509) {
            if (pos == 2 * 509 * 40)
                eq.SetBandGain(c.change.band, c.change.db);
            const size_t n = std::min<size_t>(2 * 509, tone.size() - pos);
            const std::span<const float> block = eq.Process(std::span<const float>(tone).subspan(pos, n));
            out.insert(out.end(), block.begin(), block.end());
        }
        for (int channel = 0; channel < kChannels; ++channel) {
            const std::vector<double> x = Channel(out, channel);
            double peak = 0, worst = 0;
            for (size_t i = 2000; i < x.size(); ++i) {
                peak = std::max(peak, std::abs(x[i]));
                worst = std::max(worst, std::abs(x[i] - x[i - 1]));
            }
            EXPECT_LT(worst, 1.1 * 2 * std::numbers::pi * 1000 / kSampleRate * peak);
        }
    }
}

// Whatever the block lengths (below, at and above the band count, which take different
// paths) and however many bands run, the output at each vector width is the plain cascade's,
// block edges and all.
class EqualizerWidths : public VectorWidthTest {};

TEST_P(EqualizerWidths, GivesTheSerialCascadeWhateverTheBlockLengths) {
    const std::vector<std::vector<BandGain>> band_sets = {
        {{5, 8}},
        {{0, 6}, {4, -5}, {9, 3}},
        {{1, 4}, {3, -2}, {5, 7}, {7, -9}},
        {{0, 4}, {2, -3}, {4, 5}, {6, -6}, {8, 2}},
        {{0, 4}, {1, 2}, {3, -2}, {4, 1}, {5, 3}, {6, -1}, {8, 2}, {9, 5}},
        {{0, 4}, {1, 2}, {2, 16}, {3, -2}, {4, 1}, {5, 3}, {6, -16}, {7, 6}, {8, 2}},
        {{0, 4}, {1, 2}, {2, 3}, {3, -2}, {4, 1}, {5, 3}, {6, -1}, {7, 6}, {8, 2}, {9, 5}},
    };
    const std::vector<std::vector<size_t>> block_lengths = {
        {2048}, {509}, {1}, {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 17, 31}, {3, 2048, 10, 700, 1, 4, 2}};
    const std::vector<float> in = Noise(20000);
    for (const auto& bands : band_sets) {
        const std::vector<float> expected = SerialCascade(in, bands);
        for (const auto& lengths : block_lengths) {
            SCOPED_TRACE(testing::Message() << bands.size() << " bands, first block " << lengths[0]);
            Equalizer eq;
            eq.LimitVectorBits(Bits());
            for (const BandGain& g : bands)
                eq.SetBandGain(g.band, g.db);
            EXPECT_LT(LargestDifference(InBlocks(eq, in, lengths), expected), 1e-6);
        }
    }
}

VELORAND_VECTOR_WIDTHS(EqualizerWidths);

// A change mid-stream, faded in while both settings run, gives the same output whether the
// blocks are long or a frame each.
TEST(Equalizer, ChangeMidStreamIsTheSameInLongAndShortBlocks) {
    struct Case {
        const char* name;
        std::vector<BandGain> before;
        std::vector<BandGain> change;
    } cases[] = {
        {"bands added", {{0, 4}, {5, 8}, {9, 5}, {3, -3}}, {{1, 6}, {7, -4}}},
        {"bands removed", {{0, 4}, {1, 3}, {2, -2}, {5, 8}, {6, 2}, {9, 5}}, {{1, 0}, {9, 0}}},
        {"a running band changed", {{2, 5}, {5, 8}}, {{5, -8}}},
    };
    const std::vector<float> in = Noise(12000);
    const size_t change_at = 4096;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> outputs[2];
        const std::vector<size_t> lengths[2] = {{2048}, {1}};
        for (int run = 0; run < 2; ++run) {
            Equalizer eq;
            for (const BandGain& g : c.before)
                eq.SetBandGain(g.band, g.db);
            outputs[run] = InBlocks(eq, in, lengths[run], 0, change_at);
            for (const BandGain& g : c.change)
                eq.SetBandGain(g.band, g.db);
            const std::vector<float> rest = InBlocks(eq, in, lengths[run], change_at);
            outputs[run].insert(outputs[run].end(), rest.begin(), rest.end());
        }
        EXPECT_LT(LargestDifference(outputs[0], outputs[1]), 1e-6);
    }
}

TEST(Equalizer, FlatOrDisabledPassesTheBlockUnchanged) {
    const std::vector<float> tone = StereoSine(1000, 509);
    Equalizer flat;
    EXPECT_EQ(flat.Process(tone).data(), tone.data());
    Equalizer off;
    off.SetBandGain(5, 8);
    off.SetEnabled(false);
    EXPECT_EQ(off.Process(tone).data(), tone.data());
}

TEST(Equalizer, BandTableCoversTheAudibleRange) {
    for (int i = 0; i < Equalizer::kBands; ++i) {
        SCOPED_TRACE(i);
        const EqualizerBand& b = kEqualizerBands[size_t(i)];
        EXPECT_EQ(b.lower_hz, i == 0 ? 0 : kEqualizerBands[size_t(i) - 1].upper_hz);
        EXPECT_LT(b.lower_hz, b.upper_hz);
    }
    EXPECT_EQ(kEqualizerBands.back().upper_hz, 22100);
}

} // namespace
