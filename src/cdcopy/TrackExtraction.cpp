/*
 * Reads one track from the disc on a worker thread, frame by frame, into the work file while
 * tracking its peak, then posts the result to the owner's thread. The atomics carry the stop
 * request in and the progress out, while running_ and generation_ belong to the owner's side. Each
 * Start or Stop raises the generation, so an end posted by an older run is ignored.
 */
#include "cdcopy/TrackExtraction.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/WaveFileWriter.h"

#include <QMetaObject>

#include <algorithm>
#include <cstdlib>

TrackExtraction::TrackExtraction(QObject* owner, std::function<void(const TrackExtractionResult&)> done)
    : owner_(owner), done_(std::move(done)) {}

// The worker uses members through this, so it must have ended before they are destroyed.
TrackExtraction::~TrackExtraction() {
    abort_ = true;
    if (worker_.joinable())
        worker_.join();
}

// The worker may already have queued its end when the join returns; raising the generation makes
// that call return without reaching done_.
void TrackExtraction::Stop() {
    abort_ = true;
    if (worker_.joinable())
        worker_.join();
    ++generation_;
    running_ = false;
}

// Waits for an earlier worker before clearing abort_, or that worker could miss its stop request.
// This does not itself ask it to stop.
void TrackExtraction::Start(const TrackExtractionJob& job) {
    if (worker_.joinable())
        worker_.join();
    abort_ = false;
    frames_read_ = 0;
    running_ = true;
    const int generation = ++generation_;
    worker_ = std::jthread([this, job, generation] {
        TrackExtractionResult result;
        try {
            CdReader reader(job.device);
            CdAudioExtractor extractor(reader, job.mode);
            WaveFileWriter writer;
            writer.SetFileName(job.work_file);
            writer.Open();
            extractor.Seek(job.start);
            for (int frame = 0; frame < job.length; ++frame) {
                if (abort_) {
                    result.aborted = true;
                    break;
                }
                const std::span<const int16_t> samples = extractor.ReadFrame();
                if (samples.empty()) {
                    result.error = QStringLiteral("Cannot read frame %1").arg(job.start + frame);
                    break;
                }
                for (const int16_t sample : samples)
                    result.peak = std::max(result.peak, std::abs(int{sample}));
                writer.Write(samples);
                frames_read_ = frame + 1;
            }
            // A whole track only is committed under the work file's name.
            if (!result.aborted && result.error.isEmpty())
                writer.Close();
        } catch (const std::exception& error) {
            // An exception leaving the thread's function would terminate the program, so it
            // becomes an error text.
            result.error = QString::fromLocal8Bit(error.what());
        }
        QMetaObject::invokeMethod(
            owner_,
            [this, result, generation] {
                if (generation != generation_)
                    return;
                running_ = false;
                done_(result);
            },
            Qt::QueuedConnection);
    });
}
