// The device-less chain driver: what it renders, how it stops.
#include "AudioTestSignals.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFileSource.h"
#include "platform/audio/ChainDriver.h"
#include "platform/audio/WaveFileWriter.h"
#include "support/ScratchDir.h"

#include <QSignalSpy>
#include <gmock/gmock.h>

#include <mutex>

namespace {

TEST(ChainDriver, RendersEveryFrameOfItsInputIntoTheWriter) {
    ScratchDir dir;
    // A buffer of 8192 bytes holds 2048 stereo frames of 16 bits, so 100001 frames make 48 full
    // buffers and a last one of 1697, which must not be lost or padded.
    const std::vector<float> tone = StereoSine(1000, 100'001, 0.5f);
    BufferProducer input(tone);
    WaveFileWriter writer;
    writer.SetFileName(dir.file("render.wav"));
    ChainDriver driver;
    driver.SetInput(&input);
    driver.SetWriter(&writer);
    driver.SetBufferSize(8192);
    std::mutex m;
    size_t callback_samples = 0, largest = 0;
    driver.SetBufferCallback([&](std::span<const int16_t> samples) {
        std::lock_guard lock(m);
        callback_samples += samples.size();
        largest = std::max(largest, samples.size());
    });
    // Attached before Start, so that no early signal is missed.
    QSignalSpy started(&driver, &ChainDriver::Started);
    QSignalSpy stopped(&driver, &ChainDriver::Stopped);
    driver.Start();
    ASSERT_TRUE(stopped.wait(20000));
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(stopped.at(0).at(0).toBool()) << "the input ended";
    EXPECT_FALSE(driver.IsBusy());
    EXPECT_EQ(driver.FramesDelivered(), 100'001);
    EXPECT_EQ(callback_samples, tone.size());
    // The buffer size is in bytes and a sample takes two.
    EXPECT_EQ(largest, 8192u / 2);
    // The file is finished before it is read back.
    writer.Close();

    AudioFileSource back;
    back.Open(dir.file("render.wav"));
    const std::vector<float> samples = ReadAll(back);
    ASSERT_EQ(samples.size(), tone.size());
    // Going through 16 bits shifts a sample by a rounding error, so one step of 1/32768 is
    // allowed.
    EXPECT_THAT(samples, ::testing::Pointwise(::testing::FloatNear(1.0f / 32768), tone));
}

TEST(ChainDriver, StopEndsAnEndlessRun) {
    // Never reports an end, so only the driver's own stop can finish the run.
    struct Endless : AudioProducer {
        size_t Read(std::span<float> out) noexcept override {
            std::fill(out.begin(), out.end(), 0.0f);
            return out.size() / kChannels;
        }
        bool AtEnd() const noexcept override { return false; }
    } input;
    ChainDriver driver;
    driver.SetInput(&input);
    driver.SetInterval(1);
    QSignalSpy stopped(&driver, &ChainDriver::Stopped);
    QSignalSpy closed(&driver, &ChainDriver::Closed);
    driver.Start();
    EXPECT_TRUE(driver.IsBusy());
    driver.Close();
    // The driver is idle as soon as Close returns, while the Closed signal is still waited for
    // below.
    EXPECT_FALSE(driver.IsBusy());
    ASSERT_TRUE(closed.wait(5000));
    ASSERT_EQ(stopped.count(), 1);
    // False tells a stop by request from an input that ran out.
    EXPECT_FALSE(stopped.at(0).at(0).toBool());
}

TEST(ChainDriver, WriterThatCannotCreateItsFileFailsTheStart) {
    ScratchDir dir;
    BufferProducer input(StereoSine(1000, 100));
    WaveFileWriter writer;
    writer.SetFileName(dir.file("no/such/folder.wav"));
    ChainDriver driver;
    driver.SetInput(&input);
    driver.SetWriter(&writer);
    // The error comes out of Start itself, not through a signal later, and must leave the driver
    // idle.
    EXPECT_THROW(driver.Start(), AudioError);
    EXPECT_FALSE(driver.IsBusy());
}

} // namespace
