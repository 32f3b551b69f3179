#pragma once
#include "platform/audio/AudioClock.h"
#include "platform/audio/WaveOutDevice.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// A wave-out device without sound: it takes buffers from its input at the real-time rate
// of its clock and drops them. With the steady clock a thread of its own pumps it; with a
// clock that a test drives, the test calls Pump() after advancing it.
class NullWaveOut : public WaveOutDevice {
    Q_OBJECT
public:
    explicit NullWaveOut(QObject* parent = nullptr);
    // No thread: the caller pumps.
    explicit NullWaveOut(const AudioClock& clock, QObject* parent = nullptr);
    ~NullWaveOut() override;

    // Takes every buffer whose time has come. Any thread.
    void Pump();

    // WaveOutDevice overrides
    void SetInput(AudioProducer* input) override;
    void SetBufferSize(int bytes) override;
    int BufferSize() const override;
    QString ProductName() const override { return QStringLiteral("No sound device"); }
    void Start() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    void Flush() override;
    void Close() override;
    bool IsOpen() const override;
    bool IsStarted() const override;
    bool IsPaused() const override;
    int64_t PositionMs() const override;

private:
    int64_t ElapsedFrames() const; // with mutex_ held

    SteadyAudioClock steady_;
    const AudioClock& clock_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    AudioProducer* input_ = nullptr;
    int buffer_bytes_ = kDefaultBufferBytes;
    bool open_ = false;
    bool started_ = false;
    bool paused_ = false;
    bool quit_ = false;
    int64_t played_before_ = 0; // frames before the last resume
    std::chrono::nanoseconds resumed_at_{0};
    int64_t taken_ = 0;         // frames pulled since Start
    std::vector<float> buffer_;
    std::thread thread_;
};
