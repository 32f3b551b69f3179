// The wave-out devices: the null device on a test clock, the ALSA device without a card.
#include "AudioTestSignals.h"
#include "platform/audio/AlsaWaveOut.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/NullWaveOut.h"

#include <gmock/gmock.h>

using namespace std::chrono_literals;

namespace {

// An endless tone that counts what was taken.
class EndlessTone : public AudioProducer {
public:
    size_t Read(std::span<float> out) noexcept override {
        std::fill(out.begin(), out.end(), 0.25f);
        frames_ += out.size() / kChannels;
        return out.size() / kChannels;
    }
    bool AtEnd() const noexcept override { return false; }
    size_t frames_ = 0;
};

TEST(NullWaveOut, TakesBuffersAtTheRateOfItsClock) {
    for (int bytes : {4096, 8192, 4099}) {
        SCOPED_TRACE(bytes);
        ManualAudioClock clock;
        NullWaveOut device(clock);
        EndlessTone tone;
        device.SetInput(&tone);
        device.SetBufferSize(bytes);
        const size_t buffer = size_t(device.BufferSize() / kPcmFrameBytes);
        EXPECT_EQ(device.BufferSize() % kPcmFrameBytes, 0);
        device.Start();
        EXPECT_TRUE(device.IsStarted());

        clock.Advance(1000ms);
        device.Pump();
        EXPECT_EQ(device.PositionMs(), 1000);
        EXPECT_GE(tone.frames_, size_t(kSampleRate));
        EXPECT_LT(tone.frames_, size_t(kSampleRate) + buffer);

        device.Pause();
        clock.Advance(500ms);
        device.Pump();
        EXPECT_TRUE(device.IsPaused());
        EXPECT_TRUE(device.IsStarted());
        EXPECT_EQ(device.PositionMs(), 1000) << "a pause does not count";
        EXPECT_LT(tone.frames_, size_t(kSampleRate) + buffer);

        device.Resume();
        clock.Advance(250ms);
        device.Pump();
        EXPECT_EQ(device.PositionMs(), 1250);
        EXPECT_GE(tone.frames_, size_t(MsToFrames(1250)));
        EXPECT_LT(tone.frames_, size_t(MsToFrames(1250)) + buffer);

        device.Stop();
        EXPECT_FALSE(device.IsStarted());
        EXPECT_EQ(device.PositionMs(), 0);
        const size_t taken = tone.frames_;
        clock.Advance(1000ms);
        device.Pump();
        EXPECT_EQ(tone.frames_, taken) << "a stopped device takes nothing";
    }
}

TEST(AlsaWaveOut, CardThatDoesNotExistGivesAClearError) {
    EXPECT_FALSE(AlsaWaveOut::CanPlay(99));
    AlsaWaveOut device;
    device.SetDevice(99);
    try {
        device.Start();
        ADD_FAILURE() << "started";
    } catch (const AudioError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Cannot open the sound device"));
    }
    EXPECT_FALSE(device.IsOpen());
    EXPECT_FALSE(device.IsStarted());
}

} // namespace
