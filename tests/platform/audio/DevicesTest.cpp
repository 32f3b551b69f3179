// The wave-out devices: the null device on a test clock, the ALSA device without a card and
// on ALSA's own null output.
#include "AudioTestSignals.h"
#include "platform/audio/AlsaWaveOut.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/NullWaveOut.h"

#include "support/ScratchDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

// An endless tone that counts what was taken.
class EndlessTone : public AudioProducer {
public:
    // Always fills the whole request, so frames_ grows by exactly what the device asks for.
    size_t Read(std::span<float> out) noexcept override {
        std::fill(out.begin(), out.end(), 0.25f);
        frames_ += out.size() / kChannels;
        return out.size() / kChannels;
    }
    bool AtEnd() const noexcept override { return false; }
    std::atomic<size_t> frames_ = 0; // the device's thread counts, the test reads
};

TEST(NullWaveOut, TakesBuffersAtTheRateOfItsClock) {
    // 4099 is no multiple of the four bytes of a stereo frame, so the device has to adjust it; the
    // buffer length is therefore read back from the device below.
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
        // Time passes only through Advance, and Pump then takes the buffers that are due, so the
        // counts do not depend on the machine's speed.
        device.Pump();
        EXPECT_EQ(device.PositionMs(), 1000);
        EXPECT_GE(tone.frames_, size_t(kSampleRate));
        // The device takes whole buffers, so it may run ahead of the clock, but by less than one
        // buffer.
        EXPECT_LT(tone.frames_, size_t(kSampleRate) + buffer);

        device.Pause();
        clock.Advance(500ms);
        device.Pump();
        EXPECT_TRUE(device.IsPaused());
        EXPECT_TRUE(device.IsStarted());
        EXPECT_EQ(device.PositionMs(), 1000) << "a pause does not count";
        // The same bound as before the pause: the 500 ms spent paused asked for no more samples.
        EXPECT_LT(tone.frames_, size_t(kSampleRate) + buffer);

        device.Resume();
        clock.Advance(250ms);
        device.Pump();
        // 1000 ms before the pause and 250 after it.
        EXPECT_EQ(device.PositionMs(), 1250);
        EXPECT_GE(tone.frames_, size_t(MsToFrames(1250)));
        EXPECT_LT(tone.frames_, size_t(MsToFrames(1250)) + buffer);

        device.Stop();
        EXPECT_FALSE(device.IsStarted());
        EXPECT_EQ(device.PositionMs(), 0);
        // Kept because Stop sets the position back to 0 but not the producer's count.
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
    // The failed start must not leave the device half open.
    EXPECT_FALSE(device.IsOpen());
    EXPECT_FALSE(device.IsStarted());
}

// ALSA's default device made its null output for the test's span: it takes every buffer at
// once, so the whole ALSA path runs on a machine without a sound card.
class AlsaNullDefault {
public:
    AlsaNullDefault() {
        const QString conf = scratch_.file("alsa.conf");
        QFile file(conf);
        // The system's configuration is included first and only the default device is then
        // replaced.
        if (file.open(QIODevice::WriteOnly))
            file.write("</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n");
        file.close();
        // setenv() copies the value, so the temporary byte array may go. It has to be set before
        // ALSA reads its configuration.
        setenv("ALSA_CONFIG_PATH", QFile::encodeName(conf).constData(), 1);
    }
    // Runs before scratch_ is destroyed, so the variable does not outlive the folder it points
    // into.
    ~AlsaNullDefault() { unsetenv("ALSA_CONFIG_PATH"); }

private:
    ScratchDir scratch_;
};

template <typename Condition> bool WaitFor(Condition done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so a condition that comes true just as the deadline passes still counts.
    return done();
}

TEST(AlsaWaveOut, PlaysStopsAndClosesOnAnAlsaDevice) {
    if (!QFile::exists("/usr/share/alsa/alsa.conf"))
        GTEST_SKIP() << "no ALSA configuration";
    // Declared before the device, so it is destroyed after it and the configuration stays in place
    // for as long as the device exists.
    AlsaNullDefault null_default;
    ASSERT_TRUE(AlsaWaveOut::CanPlay(-1));
    AlsaWaveOut device;
    EXPECT_EQ(device.ProductName(), "Default sound device");
    QStringList errors;
    // Collected through the whole test, as a failure during playback is reported by this signal
    // and not thrown.
    QObject::connect(&device, &WaveOutDevice::Error, [&](const QString& text) { errors << text; });
    EndlessTone tone;
    device.SetInput(&tone);
    device.SetBufferSize(4096);
    device.Start();
    EXPECT_TRUE(device.IsOpen());
    EXPECT_TRUE(device.IsStarted());
    // The position moves on while the device plays, so the test waits for it in the event loop
    // with a limit of 10 s.
    EXPECT_TRUE(WaitFor([&] { return device.PositionMs() >= 2000; })) << "position " << device.PositionMs();
    EXPECT_GE(tone.frames_, size_t(MsToFrames(2000)));

    device.Pause();
    EXPECT_TRUE(device.IsPaused());
    device.Resume();
    device.Flush();
    EXPECT_FALSE(device.IsPaused());
    const size_t before = tone.frames_;
    // 4096 frames are four buffers of 4096 bytes, more than a single buffer taken around the pause
    // could account for.
    EXPECT_TRUE(WaitFor([&] { return tone.frames_ > before + 4096; })) << "playing again after the pause";

    device.Stop();
    EXPECT_FALSE(device.IsStarted());
    EXPECT_EQ(device.PositionMs(), 0);
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    // Close must leave the input and buffer size usable, since neither is set again here.
    device.Start();
    EXPECT_TRUE(device.IsStarted()) << "opens again after a close";
    device.Close();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

} // namespace
