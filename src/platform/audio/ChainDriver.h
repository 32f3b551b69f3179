#pragma once
#include "platform/audio/AudioProducer.h"
#include "platform/audio/EventMask.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class WaveFileWriter;

// Drives a chain without a sound device: a thread of its own pulls buffers from the input
// as fast as they come (or with a pause after each), hands each to the buffer callback and
// the WAV writer, and stops when the input ends. Started, Error, Stopped and Closed arrive
// on the user-interface thread, queued. Configure while stopped; SetInterval at any time.
class ChainDriver : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultBufferBytes = 8192;

    explicit ChainDriver(QObject* parent = nullptr);
    ~ChainDriver() override; // stops without events

    void SetInput(AudioProducer* input);
    // Bytes of 16-bit stereo per buffer, whole frames.
    void SetBufferSize(int bytes);
    int BufferSize() const;
    // Pause after each buffer in ms (0: none). Any thread, also the driver's own.
    void SetInterval(int ms) noexcept { interval_ms_.store(ms < 0 ? 0 : ms, std::memory_order_relaxed); }
    int Interval() const noexcept { return interval_ms_.load(std::memory_order_relaxed); }
    // Each buffer is appended to this writer (not owned; nullptr for none). Start opens
    // it when it is not open; the owner closes it.
    void SetWriter(WaveFileWriter* writer);
    // Called on the driver's thread with each buffer as 16-bit stereo samples. It may call
    // SetInterval and Stop, nothing else of the driver.
    void SetBufferCallback(std::function<void(std::span<const int16_t>)> callback);
    // Converts to 16 bits in vectors of at most this many bits (see FloatToPcm16).
    void LimitVectorBits(int bits) noexcept;

    // Starts the thread (stopping a previous run first). Throws AudioError when the
    // writer cannot open its file.
    void Start();
    // Ends the run and waits for the thread; Stopped(false) follows. Nothing when idle.
    void Stop();
    void Pause();
    void Resume();
    // Stop, then Closed.
    void Close();

    // The thread still runs.
    bool IsBusy() const noexcept { return running_.load(std::memory_order_acquire); }
    bool IsStarted() const noexcept { return IsBusy(); }
    bool IsPaused() const;
    // Frames delivered since Start, and the same in ms.
    int64_t FramesDelivered() const noexcept { return delivered_.load(std::memory_order_relaxed); }
    int64_t PositionMs() const noexcept;

signals:
    void Started();
    void Error(const QString& message);
    // input_ended: the input ran out (rather than Stop or an error ending the run).
    void Stopped(bool input_ended);
    void Closed();

private:
    enum Event : unsigned { kStarted = 1, kError = 2, kEnded = 4, kStoppedByCall = 8, kClosed = 16 };
    void Run();
    void Join(bool quiet);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    AudioProducer* input_ = nullptr;
    WaveFileWriter* writer_ = nullptr;
    std::function<void(std::span<const int16_t>)> callback_;
    int buffer_bytes_ = kDefaultBufferBytes;
    int vector_bits_;
    std::atomic<bool> stop_{false};
    bool paused_ = false;
    QString error_text_;
    std::atomic<int> interval_ms_{0};
    std::atomic<bool> running_{false};
    std::atomic<int64_t> delivered_{0};
    std::thread thread_;
    EventMask events_;
};
