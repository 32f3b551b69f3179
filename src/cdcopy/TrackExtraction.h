#pragma once
// The digital audio extraction of one track into the work file, on a worker thread of its
// own. The worker opens its own reader on the device and shares only atomics with the
// window's thread; its end is delivered to the owner's thread by a queued call.
#include "platform/CdReader.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

struct TrackExtractionJob {
    QString device;  // the drive or ".cue" image
    int start = 0;   // absolute frames, as the table gives them
    int length = 0;  // frames
    CdAudioExtractor::Mode mode = CdAudioExtractor::Mode::Normal;
    QString work_file;
};

struct TrackExtractionResult {
    bool aborted = false;
    QString error;  // empty when the track was read whole
    int peak = 0;   // the largest absolute sample value, 0 ... 32768
};

class TrackExtraction {
public:
    // done runs on owner's thread. The owner holds this object, so a call still queued when
    // both go is dropped with the owner.
    TrackExtraction(QObject* owner, std::function<void(const TrackExtractionResult&)> done);
    // Stops and joins a running worker; done is not called then.
    ~TrackExtraction();

    void Start(const TrackExtractionJob& job);
    // Asks the worker to stop; done follows with aborted set unless another Start comes first.
    void Abort() { abort_ = true; }
    // Asks the worker to stop and waits for it; done is not called for the run stopped.
    void Stop();
    bool Running() const { return running_; }
    int FramesRead() const { return frames_read_; }

private:
    QObject* owner_;
    std::function<void(const TrackExtractionResult&)> done_;
    std::atomic<bool> abort_{false};
    std::atomic<int> frames_read_{0};
    bool running_ = false;
    int generation_ = 0;  // a stopped run's late end is dropped
    std::jthread worker_;
};
