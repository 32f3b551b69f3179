#pragma once
#include "platform/audio/AudioProducer.h"

#include <QObject>
#include <QString>

#include <cstdint>

// The wave-out device: plays what it pulls from its input, one buffer at a time, on its
// own thread. States: closed -> open (stopped) -> started, and started -> paused. All
// methods run on the user-interface thread; a failure while playing stops the device and
// arrives as Error on that thread.
class WaveOutDevice : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultBufferBytes = 4096;

    using QObject::QObject;

    // The producer it plays (not owned; nullptr plays silence). May change at any time.
    virtual void SetInput(AudioProducer* input) = 0;
    // Bytes of 16-bit stereo per buffer (rounded down to whole frames, at least 64
    // frames); takes effect at the next open.
    virtual void SetBufferSize(int bytes) = 0;
    virtual int BufferSize() const = 0;
    virtual QString ProductName() const = 0;

    // Opens the device when closed and starts playing from position 0. Throws AudioError
    // when the device cannot be opened.
    virtual void Start() = 0;
    // Stops playing (position back to 0); the device stays open.
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Drops what waits in the device's buffers, so what the input gives next plays at once.
    virtual void Flush() = 0;
    virtual void Close() = 0;

    virtual bool IsOpen() const = 0;
    virtual bool IsStarted() const = 0;
    virtual bool IsPaused() const = 0;
    // Played time since Start, in ms; pauses do not count.
    virtual int64_t PositionMs() const = 0;

signals:
    void Error(const QString& message);
};
