// Deck gain and the four-input mixer, measured on their output samples.
#include "AudioTestSignals.h"
#include "platform/audio/Gain.h"
#include "platform/audio/StageReader.h"
#include "platform/audio/WaveMixer.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <gmock/gmock.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <thread>

namespace {

// Runs known signals through deck gains and the mixer and compares the output with sums worked out
// here. A deck is a BufferProducer read by a StageReader, which applies a Gain; the mixer gets
// pointers to its inputs and pulls frames from them on each Read. Sources, gains and readers are
// therefore declared before the mixer, so that they are destroyed after it. The end of an input is
// reported by a signal that arrives through the Qt event loop, so those tests must run the loop
// before they count it.
constexpr size_t kOdd = 509; // an odd block length shows loop-tail faults

// The same seed gives the same samples on each call, so different seeds are needed for inputs that
// must differ.
std::vector<float> Noise(size_t frames, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> out(frames * kChannels);
    for (float& x : out)
        x = d(random);
    return out;
}

TEST(WaveMixer, CrossFadeWeightsGiveEitherInputOrTheirAverage) {
    const std::vector<float> a = StereoSine(440, 3 * kOdd + 7);
    const std::vector<float> b = Noise(3 * kOdd + 7, 42);
    for (double w : {1.0, 0.0, 0.5}) {
        SCOPED_TRACE(w);
        BufferProducer source_a(a), source_b(b);
        Gain gain_a, gain_b;
        // The gains are set before the first read, so they hold from sample 0 with no ramp, which
        // the comparison below relies on.
        gain_a.SetGain(int(w * Gain::kUnity));
        gain_b.SetGain(int((1 - w) * Gain::kUnity));
        StageReader deck_a(source_a, gain_a, kOdd), deck_b(source_b, gain_b, kOdd);
        WaveMixer mixer;
        mixer.SetInput(0, &deck_a);
        mixer.SetInput(1, &deck_b);
        const std::vector<float> out = ReadAll(mixer, kOdd);
        ASSERT_EQ(out.size(), a.size());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], w * a[i] + (1 - w) * b[i], 1e-6) << "sample " << i;
        EXPECT_TRUE(mixer.AtEnd());
    }
}

TEST(Gain, PanKeepsTheNearSideAtTheGain) {
    struct Case {
        // Full pan is 16384, and pan only lowers the far side: pan 8192 at unity gives left 1 -
        // 8192 / 16384 = 0.5 and leaves right at 1. With gain 32768 and pan -8192, left is 2 and
        // right 2 * 0.5 = 1.
        int gain, pan;
        float left, right;
    } cases[] = {
        {16384, 0, 1.0f, 1.0f},     {8192, 0, 0.5f, 0.5f},      {16384, -16384, 1.0f, 0.0f},
        {16384, 8192, 0.5f, 1.0f},  {32768, -8192, 2.0f, 1.0f}, {0, 0, 0.0f, 0.0f},
    };
    const std::vector<float> ones(2 * kOdd, 0.25f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gain << " " << c.pan);
        Gain gain;
        gain.SetGain(c.gain);
        gain.SetPan(c.pan);
        const std::span<const float> out = gain.Process(ones);
        ASSERT_EQ(out.size(), ones.size());
        // The last frame, samples 1016 and 1017, lies in the tail that whole vectors do not cover.
        EXPECT_FLOAT_EQ(out[2 * (kOdd - 1)], 0.25f * c.left);
        EXPECT_FLOAT_EQ(out[2 * (kOdd - 1) + 1], 0.25f * c.right);
    }
}

TEST(Gain, AChangeRampsAcrossTheNextBlock) {
    Gain gain;
    const std::vector<float> ones(2 * 100, 1.0f);
    // This block plays at unity first, since a gain set before any block would apply at once and
    // leave nothing to ramp from.
    gain.Process(ones);
    gain.SetGain(0);
    const std::span<const float> out = gain.Process(ones);
    float previous = 1.0f;
    for (size_t i = 0; i < 100; ++i) {
        // The fall from 1 to 0 is spread over 100 frames, 0.01 each, so frame 0 is already at 0.99
        // and the last frame reaches 0.
        EXPECT_NEAR(previous - out[2 * i], 0.01f, 1e-4f) << "frame " << i;
        previous = out[2 * i];
    }
    EXPECT_FLOAT_EQ(out.back(), 0.0f);
}

TEST(WaveMixer, HeldPortIsNotReadAndReleasedPortReportsItsEndOnce) {
    BufferProducer source(StereoSine(1000, 1200));
    WaveMixer mixer;
    QSignalSpy closed(&mixer, &WaveMixer::PortClosed);
    mixer.SetInput(2, &source);
    mixer.HoldPort(2);
    std::vector<float> block(2 * kOdd);
    // Zero frames here does not mean the end; AtEnd tells a held input from a finished one.
    EXPECT_EQ(mixer.Read(block), 0u);
    EXPECT_EQ(source.FramesRead(), 0u);
    EXPECT_FALSE(mixer.IsPortActive(2));
    EXPECT_FALSE(mixer.AtEnd()) << "the held input still has frames";

    mixer.ReleasePort(2);
    EXPECT_TRUE(mixer.IsPortActive(2));
    EXPECT_EQ(mixer.Read(block), kOdd);
    EXPECT_EQ(mixer.Read(block), kOdd);
    // The short read, 1200 - 1018 = 182 frames, is the one that closes the port.
    EXPECT_EQ(mixer.Read(block), 1200 - 2 * kOdd);
    EXPECT_FALSE(mixer.IsPortActive(2));
    EXPECT_TRUE(mixer.AtEnd());
    // One more read after the end must not queue a second report.
    mixer.Read(block);
    EXPECT_EQ(closed.count(), 0) << "reported from the reading call itself";
    QCoreApplication::processEvents();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toInt(), 2);
}

TEST(WaveMixer, PortClosedFromTheAudioThreadArrivesOnTheOwnerThread) {
    BufferProducer source(StereoSine(1000, 100));
    WaveMixer mixer;
    mixer.SetInput(1, &source);
    mixer.ReleasePort(1);
    QThread* delivered_on = nullptr;
    // Connected without a receiver object, the lambda runs in whichever thread emits the signal,
    // so it records that thread.
    QObject::connect(&mixer, &WaveMixer::PortClosed, [&](int) { delivered_on = QThread::currentThread(); });
    QSignalSpy closed(&mixer, &WaveMixer::PortClosed);
    std::thread audio([&] {
        std::vector<float> block(2 * kOdd);
        // The block is longer than the 100-frame source, so a single read reaches its end.
        mixer.Read(block);
    });
    audio.join();
    // The audio thread has already finished, so the signal can only come from the event loop that
    // this wait runs.
    ASSERT_TRUE(closed.wait(5000));
    EXPECT_EQ(delivered_on, QThread::currentThread());
}

// Gain run through Process only, as a stage that cannot work in place: the copying path of
// StageReader, against which the in-place path must give the same bits.
class CopyingGain : public AudioStage {
public:
    // The gain is borrowed and must outlive this stage; the test goes on changing it directly.
    explicit CopyingGain(Gain& gain) : gain_(gain) {}
    std::span<const float> Process(std::span<const float> input) noexcept override { return gain_.Process(input); }

private:
    Gain& gain_;
};

// Comparing bit patterns tells 0.0f from -0.0f, which compare equal as floats.
std::vector<uint32_t> Bits(const std::vector<float>& samples) {
    std::vector<uint32_t> bits(samples.size());
    std::transform(samples.begin(), samples.end(), bits.begin(), [](float x) { return std::bit_cast<uint32_t>(x); });
    return bits;
}

TEST(WaveMixer, DecksReadInPlaceSumToTheBitsOfTheCopyingPath) {
    // Zeros of both signs, decks of different lengths, a held port and gain changes between
    // reads of uneven sizes.
    std::vector<float> a = Noise(3 * kOdd + 7, 1), b = Noise(2 * kOdd + 3, 2), c = Noise(kOdd, 3);
    // The odd stride puts the zeros on both channels in turn, and b is the shorter, so its size
    // keeps both writes in range.
    for (size_t i = 0; i < b.size(); i += 5) {
        a[i] = -0.0f;
        b[i] = i % 2 ? -0.0f : 0.0f;
    }
    struct Case {
        const char* name;
        bool second_deck;
    } cases[] = {{"one deck", false}, {"two decks", true}};
    const size_t reads[] = {kOdd, 1, 2048, 37, 2, kOdd};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The in-place decks through the mixer, and the copying decks summed by hand onto
        // silence as the mixer always has.
        BufferProducer sa(a), sb(b), sc(c), ra(a), rb(b);
        // Each path has its own gains, because a Gain carries its last setting into the next ramp
        // and sharing one would disturb both.
        Gain ga, gb, gc, rga, rgb;
        CopyingGain copy_a(rga), copy_b(rgb);
        StageReader deck_a(sa, ga, kOdd), deck_b(sb, gb, 100), deck_c(sc, gc, 64);
        // The reference readers use the same block lengths as their counterparts, 509 and 100,
        // since a ramp is spread over a block and other lengths would shape it differently.
        StageReader ref_a(ra, copy_a, kOdd), ref_b(rb, copy_b, 100);
        WaveMixer mixer;
        mixer.SetInput(0, &deck_c);
        mixer.HoldPort(0);
        mixer.SetInput(1, &deck_a);
        if (k.second_deck)
            mixer.SetInput(3, &deck_b);
        std::vector<float> got, want;
        // The limit of 100 reads ends the loop if the mixer stops giving frames early.
        for (size_t r = 0; got.size() < a.size() && r < 100; ++r) {
            const size_t frames = reads[r % std::size(reads)];
            // Both paths get the same setting before the same read; the gain cycles through 0.5,
            // 0.6, 0.7 and 0.8 of unity.
            for (Gain* g : {&ga, &rga})
                g->SetGain(int(Gain::kUnity * (0.5 + 0.1 * double(r % 4))));
            for (Gain* g : {&gb, &rgb})
                g->SetPan(int(r % 3) * 4000 - 4000);
            // The mixer's block is filled with 9 so that a sample it adds to or leaves alone,
            // instead of overwriting, shows in the result.
            std::vector<float> block(frames * kChannels, 9.0f), one(block.size()), two(block.size());
            const size_t n = mixer.Read(block);
            const size_t na = ref_a.Read(one);
            const size_t nb = k.second_deck ? ref_b.Read(two) : 0;
            // The longest input sets the length; once the shorter deck has ended it adds nothing.
            ASSERT_EQ(n, std::max(na, nb));
            for (size_t s = 0; s < n * kChannels; ++s) {
                // Starting from positive zero matters for the bits: 0.0f + -0.0f is 0.0f, so even
                // a lone deck's negative zeros come out positive.
                float sum = 0.0f;
                if (s < na * kChannels)
                    sum += one[s];
                if (s < nb * kChannels)
                    sum += two[s];
                want.push_back(sum);
            }
            got.insert(got.end(), block.begin(), block.begin() + std::ptrdiff_t(n * kChannels));
        }
        EXPECT_EQ(sc.FramesRead(), 0u);
        EXPECT_EQ(got.size(), a.size());
        EXPECT_EQ(Bits(got), Bits(want));
    }
}

} // namespace
