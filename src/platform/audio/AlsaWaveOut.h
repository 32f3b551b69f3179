#pragma once
#include "platform/audio/AlsaDevices.h"
#include "platform/audio/EventMask.h"
#include "platform/audio/WaveOutDevice.h"

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// The wave-out device on an ALSA PCM, 16-bit stereo at 44100 Hz. Device -1 is the
// system's default device; 0 and up are the sound cards in the order ALSA numbers them.
// A thread of its own pulls and writes one buffer (an ALSA period) at a time; it also
// carries out pause, flush and stop, so the PCM is only ever touched from that thread.
class AlsaWaveOut : public WaveOutDevice {
    Q_OBJECT
public:
    explicit AlsaWaveOut(QObject* parent = nullptr);
    ~AlsaWaveOut() override;

    // The product names of the sound cards, index = device number.
    static QStringList DeviceNames();
    // Whether a device can open 16-bit stereo at 44100 Hz. Never throws.
    static bool CanPlay(int device) noexcept;

    // Takes effect at the next open.
    void SetDevice(int device);
    int Device() const;

    // WaveOutDevice overrides
    void SetInput(AudioProducer* input) override;
    void SetBufferSize(int bytes) override;
    int BufferSize() const override;
    QString ProductName() const override;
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
    void Run();
    void Fail(const QString& message); // on the thread, with mutex_ held

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    // The thread works with the mutex free (waits for room, reads the input, writes the
    // PCM); closing the PCM and changing the input wait for it.
    bool unlocked_work_ = false;
    AudioProducer* input_ = nullptr;
    int device_ = -1;
    int buffer_bytes_ = kDefaultBufferBytes;
    AlsaPcm pcm_;
    bool started_ = false;
    bool paused_ = false;
    bool quit_ = false;
    // Requests for the thread, which owns the PCM while it runs.
    bool pause_hw_ = false;     // the PCM is paused (or dropped when it cannot pause)
    bool drop_request_ = false; // flush or stop: drop what is queued
    int64_t written_ = 0;       // frames written since Start
    std::atomic<int64_t> played_{0};
    std::vector<float> block_;
    std::vector<int16_t> pcm16_;
    EventMask error_events_;
    QString error_text_; // guarded by mutex_
    std::thread thread_;
};
