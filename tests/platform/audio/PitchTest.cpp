// Speed change by resampling, measured on the output tone.
#include "AudioTestSignals.h"
#include "platform/audio/Pitch.h"
#include "platform/audio/StageChain.h"
#include "platform/audio/StageReader.h"

#include <gmock/gmock.h>

namespace {

constexpr size_t kOdd = 509;

// Runs a signal through the stage in blocks of kOdd frames, changing the setting before
// the block that starts at change_at (in frames).
std::vector<float> RunBlocks(Pitch& pitch, const std::vector<float>& in, size_t change_at = 0, double to = 0) {
    std::vector<float> out;
    for (size_t pos = 0; pos < in.size() / kChannels; pos += kOdd) {
        if (change_at && pos >= change_at && pos < change_at + kOdd)
            pitch.SetPitch(to);
        const size_t n = std::min(kOdd, in.size() / kChannels - pos);
        const std::span<const float> block = pitch.Process(std::span<const float>(in).subspan(pos * kChannels, n * kChannels));
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

TEST(Pitch, ToneAndLengthFollowThePercentage) {
    const std::vector<float> tone = StereoSine(1000, 2 * kSampleRate);
    for (double percent : {5.0, -5.0, 3.0, 50.0, -50.0, 0.0}) {
        SCOPED_TRACE(percent);
        Pitch pitch;
        pitch.SetPitch(percent);
        const std::vector<float> out = RunBlocks(pitch, tone);
        const double factor = 1 + percent / 100;
        EXPECT_NEAR(double(out.size() / kChannels), 2 * kSampleRate / factor, 200);
        const std::vector<double> left = Channel(out, 0);
        const std::vector<double> steady(left.begin() + 2000, left.end() - 2000);
        EXPECT_NEAR(ZeroCrossingHz(steady), 1000 * factor, 0.5);
        EXPECT_NEAR(AmplitudeAt(steady, 1000 * factor), 0.5, 0.01);
    }
}

// A track read through the pitch stage ends with all of it: the resampler's held frames
// come out at the end, and none of them spill into the next track.
TEST(Pitch, InputEndDrainsTheHeldFrames) {
    for (double percent : {0.0, 3.0, -20.0}) {
        SCOPED_TRACE(percent);
        Pitch pitch;
        pitch.SetPitch(percent);
        StageChain chain{&pitch};
        const size_t frames[] = {30000, 44100 + 123};
        for (size_t track : frames) {
            SCOPED_TRACE(track);
            BufferProducer source(std::vector<float>(track * kChannels, 0.25f));
            StageReader reader(source, chain, kOdd);
            const std::vector<float> out = ReadAll(reader, 1000);
            EXPECT_TRUE(reader.AtEnd());
            const double expected = double(track) / (1 + percent / 100);
            EXPECT_NEAR(double(out.size() / kChannels), expected, percent == 0 ? 0 : 2);
        }
    }
}

TEST(Pitch, SettingIsClippedToFiftyPercent) {
    Pitch pitch;
    pitch.SetPitch(80);
    EXPECT_EQ(pitch.GetPitch(), 50);
    pitch.SetPitch(-80);
    EXPECT_EQ(pitch.GetPitch(), -50);
}

TEST(Pitch, ChangingTheRatioMidStreamDoesNotClick) {
    // A click shows as a step between neighbouring samples larger than the steepest
    // slope of the highest tone played.
    const std::vector<float> tone = StereoSine(1000, 2 * kSampleRate, 0.5f);
    for (double to : {5.0, 50.0, -50.0}) {
        SCOPED_TRACE(to);
        Pitch pitch;
        const std::vector<double> left = Channel(RunBlocks(pitch, tone, kSampleRate, to), 0);
        const double highest = 1000 * std::max(1.0, 1 + to / 100);
        const double limit = 1.1 * 2 * std::numbers::pi * highest / kSampleRate * 0.5;
        double worst = 0;
        for (size_t i = 2000; i < left.size(); ++i)
            worst = std::max(worst, std::abs(left[i] - left[i - 1]));
        EXPECT_LT(worst, limit);
    }
}

TEST(Pitch, DisabledPassesTheBlockUnchanged) {
    Pitch pitch;
    pitch.SetPitch(10);
    pitch.SetEnabled(false);
    const std::vector<float> tone = StereoSine(1000, kOdd);
    const std::span<const float> out = pitch.Process(tone);
    EXPECT_EQ(out.data(), tone.data());
    EXPECT_EQ(out.size(), tone.size());
}

} // namespace
