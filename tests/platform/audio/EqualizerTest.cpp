// The ten-band equaliser, measured on tones through it.
#include "AudioTestSignals.h"
#include "platform/audio/Equalizer.h"

#include <gmock/gmock.h>

namespace {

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

TEST(Equalizer, BandGainHoldsAtItsFrequencyAndLeavesFarBandsAlone) {
    struct Case {
        int band;
        double db;
        double at_hz;
        double expected_db;
    } cases[] = {
        {5, 8, 1000, 8},     {5, -8, 1000, -8},  {5, 16, 1000, 16},  {0, 8, 32, 8},
        {9, 8, 16000, 8},    {2, -8, 125, -8},   {5, 8, 125, 0},     {5, 8, 8000, 0},
        {5, 30, 1000, 16}, // clipped to the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.band << " " << c.db << " dB at " << c.at_hz << " Hz");
        Equalizer eq;
        eq.SetBandGain(c.band, c.db);
        EXPECT_NEAR(MeasuredDb(eq, c.at_hz), c.expected_db, 0.5);
    }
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
