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
