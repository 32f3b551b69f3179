// Speed change by resampling, measured on the output tone.
#include "AudioTestSignals.h"
#include "VectorWidths.h"
#include "platform/audio/Equalizer.h"
#include "platform/audio/Gain.h"
#include "platform/audio/LevelMeter.h"
#include "platform/audio/Pitch.h"
#include "platform/audio/StageChain.h"
#include "platform/audio/StageReader.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>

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

struct Change {
    size_t at; // input frame from whose block on the setting holds
    double percent;
};

// A whole stream through the stage, in blocks whose sizes cycle through sizes, then the
// held frames.
std::vector<float> Stream(Pitch& pitch, const std::vector<float>& in, const std::vector<size_t>& sizes,
                          const std::vector<Change>& changes = {}) {
    std::vector<float> out;
    const size_t frames = in.size() / kChannels;
    size_t next = 0;
    for (size_t pos = 0, b = 0; pos < frames; pos += sizes[b++ % sizes.size()]) {
        const size_t n = std::min(sizes[b % sizes.size()], frames - pos);
        for (; next < changes.size() && changes[next].at < pos + n; ++next)
            pitch.SetPitch(changes[next].percent);
        const std::span<const float> block = pitch.Process(std::span<const float>(in).subspan(pos * kChannels, n * kChannels));
        out.insert(out.end(), block.begin(), block.end());
    }
    const std::span<const float> held = pitch.Drain();
    out.insert(out.end(), held.begin(), held.end());
    return out;
}

// 1000 Hz on the left, 700 Hz on the right, so a mix-up of the channels shows.
double TwoTonesAt(int channel, double frame) {
    return 0.5 * std::sin(2 * std::numbers::pi * (channel == 0 ? 1000 : 700) * frame / kSampleRate);
}

std::vector<float> TwoTones(size_t frames) {
    std::vector<float> out(frames * kChannels);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(TwoTonesAt(int(i % 2), double(i / 2)));
    return out;
}

TEST(Pitch, ToneAndLengthFollowThePercentage) {
    const std::vector<float> tone = StereoSine(1000, 2 * kSampleRate);
    for (double percent : {5.0, -5.0, 3.0, -10.0, 50.0, -50.0, 0.0}) {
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

// Output k is the input read at k * (1 + percent / 100) frames (within what a cubic
// curve can do, worst at -50 % on the right tone), at each vector width the same as the plain
// path's whatever the block size, and the output ends where the input does.
class PitchWidths : public VectorWidthTest {};

TEST_P(PitchWidths, OutputIsTheInputReadAtTheStep) {
    constexpr size_t kFrames = 20000;
    const std::vector<float> tones = TwoTones(kFrames);
    for (double percent : {0.0, 3.0, 5.0, -10.0, 50.0, -50.0}) {
        Pitch plain;
        plain.LimitVectorBits(0);
        plain.SetPitch(percent);
        const std::vector<float> whole = Stream(plain, tones, {kFrames});
        for (size_t block : {kFrames, size_t{1}, size_t{2}, size_t{3}, size_t{4}, kOdd}) {
            SCOPED_TRACE(testing::Message() << percent << " %, blocks of " << block);
            Pitch pitch;
            pitch.LimitVectorBits(Bits());
            pitch.SetPitch(percent);
            const std::vector<float> out = Stream(pitch, tones, {block});
            if (percent == 0) {
                EXPECT_EQ(out, tones);
                continue;
            }
            const double step = 1 + percent / 100;
            ASSERT_EQ(out.size() / kChannels, size_t(std::ceil(kFrames / step)));
            double worst = 0;
            for (size_t k = 0; double(k) * step < kFrames - 3; ++k)
                for (int c = 0; c < kChannels; ++c)
                    worst = std::max(worst, std::abs(out[2 * k + size_t(c)] - TwoTonesAt(c, double(k) * step)));
            EXPECT_LT(worst, 5e-3);
            ASSERT_EQ(out.size(), whole.size());
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_NEAR(out[i], whole[i], 1e-5) << "sample " << i;
        }
    }
}

// One very long block at a steady step, on a tone steep enough that a read position
// carried on by adding a rounded step would drift visibly away from the plain path's.
TEST_P(PitchWidths, LongBlockStaysWithThePlainPath) {
    const std::vector<float> tone = StereoSine(5000, 2000000);
    Pitch plain;
    plain.LimitVectorBits(0);
    plain.SetPitch(3);
    const std::span<const float> expected = plain.Process(tone);
    const std::vector<float> whole(expected.begin(), expected.end());
    Pitch pitch;
    pitch.LimitVectorBits(Bits());
    pitch.SetPitch(3);
    const std::span<const float> out = pitch.Process(tone);
    ASSERT_EQ(out.size(), whole.size());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], whole[i], 1e-5) << "sample " << i;
}

// Through a ramp the output gives back each read position, so it shows every step taken:
// a frame lost or doubled at a block join, during a slide, or on the switch from passing
// the input through (at 0 %) to reading it at a step would show as a step outside the
// setting's range; a setting taken at once, not slid to, as a jump between steps. So at
// each vector width.
TEST_P(PitchWidths, ReadPositionAdvancesSteadilyThroughChanges) {
    struct Case {
        std::vector<size_t> sizes;
        std::vector<Change> changes;
        double jump = 1.01; // the largest change of step between neighbouring outputs
    } const cases[] = {
        {{kOdd}, {{0, 3}}},
        {{kOdd}, {{3000, -50}, {6000, 50}, {9000, 0}}, 0.02},
        {{1}, {{100, 3}, {200, 0}, {300, -50}, {301, 50}, {2000, -7}}},
        {{4}, {{0, 50}, {4, 0}}},
        {{1, 7, kOdd, 2, 3}, {{3000, -10}, {6000, 0}, {9000, 5}}},
        {{7}, {}},
    };
    constexpr size_t kFrames = 12000;
    constexpr double kSlope = 1.0 / kFrames;
    std::vector<float> ramp(kFrames * kChannels);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(double(i / 2 + 1) * kSlope); // the silence before the start continues it
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first block " << c.sizes[0] << ", " << c.changes.size() << " changes");
        Pitch pitch;
        pitch.LimitVectorBits(Bits());
        const std::vector<double> left = Channel(Stream(pitch, ramp, c.sizes, c.changes), 0);
        std::vector<double> position;
        for (double y : left) {
            const double p = y / kSlope - 1;
            if (p >= kFrames - 3) // the last frames are read against the silence after the end
                break;
            position.push_back(p);
        }
        ASSERT_GT(position.size(), 1000u);
        EXPECT_NEAR(position[0], 0, 1e-3);
        for (size_t k = 1; k < position.size(); ++k) {
            const double taken = position[k] - position[k - 1];
            ASSERT_TRUE(taken > 0.49 && taken < 1.51) << "output " << k << " stepped " << taken;
            if (k > 1) {
                ASSERT_LT(std::abs(taken - (position[k - 1] - position[k - 2])), c.jump) << "output " << k;
            }
        }
        const double step = 1 + (c.changes.empty() ? 0 : c.changes.back().percent) / 100;
        EXPECT_NEAR(position.back() - position[position.size() - 2], step, 0.02);
        const double last = position.back() + double(left.size() - position.size()) * step;
        EXPECT_GE(last, kFrames - step - 0.02);
        EXPECT_LT(last, kFrames + 0.02);
    }
}

VELORAND_VECTOR_WIDTHS(PitchWidths);

TEST(Pitch, ResetForgetsTheHistoryAndTheSlide) {
    const std::vector<float> tones = TwoTones(3000);
    Pitch fresh;
    fresh.SetPitch(20);
    const std::vector<float> expected = Stream(fresh, tones, {kOdd});
    Pitch used;
    used.SetPitch(-30);
    used.Process(std::span<const float>(tones).first(1000 * kChannels));
    used.SetPitch(20);
    used.Process(std::span<const float>(tones).subspan(1000 * kChannels, 100 * kChannels)); // slides
    used.Reset();
    EXPECT_EQ(Stream(used, tones, {kOdd}), expected);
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

// A stage seen only through Process, Drain and Reset: the chain then copies between the
// stages, as it did before they worked on each other's buffers.
class ThroughProcess : public AudioStage {
public:
    explicit ThroughProcess(AudioStage& stage) : stage_(stage) {}
    std::span<const float> Process(std::span<const float> input) noexcept override { return stage_.Process(input); }
    void Reset() noexcept override { stage_.Reset(); }
    std::span<const float> Drain() noexcept override { return stage_.Drain(); }

private:
    AudioStage& stage_;
};

TEST(Pitch, StagesAfterItWorkOnItsOutputInPlaceAndGiveTheSameBits) {
    struct Case {
        const char* name;
        double percent, later; // the setting, and the one from the third read on
        bool enabled;
    } cases[] = {
        {"faster", 3, 3, true}, {"change mid-stream", 3, -7, true}, {"setting 0", 0, 0, true},
        {"from 0 to slower", 0, -20, true}, {"off", 5, 5, false},
    };
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0, 0.1f);
    std::vector<float> in = StereoSine(440, 6000, 0.4f);
    for (float& x : in)
        x += noise(random);
    const size_t reads[] = {2048, kOdd, 1, 37, 2048};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> bits[2];
        for (int run = 0; run < 2; ++run) {
            Pitch pitch;
            pitch.SetPitch(c.percent);
            pitch.SetEnabled(c.enabled);
            Equalizer eq;
            eq.SetBandGain(1, 6);
            eq.SetBandGain(6, -4);
            Gain gain;
            gain.SetGain(Gain::kUnity / 2);
            LevelMeter meter;
            ThroughProcess p(pitch), e(eq), g(gain), m(meter);
            StageChain chain = run == 0 ? StageChain{&pitch, &eq, &gain, &meter} : StageChain{&p, &e, &g, &m};
            BufferProducer source(in);
            StageReader reader(source, chain, 2048);
            for (size_t r = 0; !reader.AtEnd() && r < 100; ++r) {
                if (r == 2) {
                    pitch.SetPitch(c.later);
                    eq.SetBandGain(3, 9);
                    gain.SetGain(Gain::kUnity / 3);
                }
                std::vector<float> block(reads[r % std::size(reads)] * kChannels);
                const size_t n = reader.Read(block);
                for (size_t i = 0; i < n * kChannels; ++i)
                    bits[run].push_back(std::bit_cast<uint32_t>(block[i]));
            }
            EXPECT_TRUE(reader.AtEnd());
        }
        EXPECT_GT(bits[0].size(), 4000u * kChannels);
        EXPECT_EQ(bits[0], bits[1]);
    }
}

} // namespace
