/*
 * Pulls blocks of float frames from an input on a thread of its own, converts them to 16-bit
 * samples and hands these to a callback, then to a WAV writer. A run ends when the input runs out,
 * the callback or writer throws, or Join sets stop_. The run holds mutex_ except while it waits,
 * so the settings it guards stay fixed during a buffer. Outcomes are recorded as bits in events_,
 * whose handler turns them into signals.
 */
#include "platform/audio/ChainDriver.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/VectorBits.h"
#include "platform/audio/WaveFileWriter.h"

#include <algorithm>

ChainDriver::ChainDriver(QObject* parent)
    : QObject(parent), vector_bits_(CpuVectorBits()), events_([this](unsigned bits) {
          if (bits & kStarted)
              emit Started();
          if (bits & kError) {
              // The text is copied under the lock and emitted after its release, so a slot may
              // call the driver's locking methods.
              QString text;
              {
                  std::lock_guard lock(mutex_);
                  text = error_text_;
              }
              emit Error(text);
          }
          if (bits & (kEnded | kStoppedByCall))
              emit Stopped((bits & kEnded) != 0);
          if (bits & kClosed)
              emit Closed();
      }) {}

ChainDriver::~ChainDriver() { Join(true); }

void ChainDriver::SetInput(AudioProducer* input) {
    std::lock_guard lock(mutex_);
    input_ = input;
}

void ChainDriver::SetBufferSize(int bytes) {
    std::lock_guard lock(mutex_);
    // Rounds down to whole frames but keeps at least one: 10 bytes become 8, and 3 become 4.
    buffer_bytes_ = std::max(kPcmFrameBytes, bytes / kPcmFrameBytes * kPcmFrameBytes);
}

void ChainDriver::LimitVectorBits(int bits) noexcept {
    std::lock_guard lock(mutex_);
    vector_bits_ = std::min(vector_bits_, bits);
}

int ChainDriver::BufferSize() const {
    std::lock_guard lock(mutex_);
    return buffer_bytes_;
}

void ChainDriver::SetWriter(WaveFileWriter* writer) {
    std::lock_guard lock(mutex_);
    writer_ = writer;
}

void ChainDriver::SetBufferCallback(std::function<void(std::span<const int16_t>)> callback) {
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
}

void ChainDriver::Start() {
    Join(false);
    std::lock_guard lock(mutex_);
    if (writer_ && !writer_->IsOpen())
        writer_->Open();
    stop_ = false;
    paused_ = false;
    delivered_ = 0;
    running_ = true;
    // The new thread blocks on mutex_ until Start returns, so kStarted is recorded before any
    // event that ends the run.
    thread_ = std::thread([this] { Run(); });
    events_.Set(kStarted);
}

void ChainDriver::Join(bool quiet) {
    if (!thread_.joinable())
        return;
    // A thread cannot join itself, and during the callback it already holds mutex_, so only the
    // atomic flag is set here.
    if (thread_.get_id() == std::this_thread::get_id()) {
        stop_ = true; // the callback asked: the loop ends after it returns
        return;
    }
    bool was_running;
    {
        std::lock_guard lock(mutex_);
        // A run that ended by itself has cleared running_ and recorded its own event, so no second
        // Stopped follows.
        was_running = running_;
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    if (was_running && !quiet)
        events_.Set(kStoppedByCall);
}

void ChainDriver::Stop() { Join(false); }

void ChainDriver::Pause() {
    std::lock_guard lock(mutex_);
    if (running_)
        paused_ = true;
}

void ChainDriver::Resume() {
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    wake_.notify_all();
}

void ChainDriver::Close() {
    Join(false);
    events_.Set(kClosed);
}

bool ChainDriver::IsPaused() const {
    std::lock_guard lock(mutex_);
    return paused_ && running_;
}

int64_t ChainDriver::PositionMs() const noexcept { return FramesToMs(FramesDelivered()); }

void ChainDriver::Run() {
    std::unique_lock lock(mutex_);
    std::vector<float> block(size_t(buffer_bytes_ / kPcmFrameBytes) * kChannels);
    std::vector<int16_t> pcm(block.size());
    unsigned end_event = 0;
    while (!stop_) {
        if (paused_) {
            wake_.wait(lock);
            continue;
        }
        const size_t got = input_ ? input_->Read(block) : 0;
        if (got > 0) {
            const std::span<const float> filled(block.data(), got * kChannels);
            FloatToPcm16(filled, pcm.data(), vector_bits_);
            const std::span<const int16_t> samples(pcm.data(), filled.size());
            // An exception leaving the thread function would terminate the program. The break also
            // skips the count, so a failed buffer is not in delivered_.
            try {
                if (callback_)
                    callback_(samples);
                if (writer_)
                    writer_->Write(samples);
            } catch (const std::exception& e) {
                error_text_ = QString::fromLocal8Bit(e.what());
                end_event = kError;
                break;
            }
            delivered_.fetch_add(int64_t(got), std::memory_order_relaxed);
        }
        // A short block has already been delivered by now: of 2048 frames asked, 500 go out before
        // the end is tested.
        if (got * kChannels < block.size()) {
            if (!input_ || input_->AtEnd()) {
                end_event = kEnded;
                break;
            }
            // Nothing ready yet (a held mixer port): look again shortly.
            wake_.wait_for(lock, std::chrono::milliseconds(2));
            continue;
        }
        const int interval = interval_ms_.load(std::memory_order_relaxed);
        // The predicate keeps a notify from Resume from cutting the interval short; only stop_
        // does.
        if (interval > 0)
            wake_.wait_for(lock, std::chrono::milliseconds(interval), [this] { return stop_.load(); });
    }
    // Cleared before the end event is recorded, so IsBusy is already false when a slot learns of
    // the end.
    running_ = false;
    if (end_event == kError)
        events_.Set(kError | kStoppedByCall);
    else if (end_event == kEnded)
        events_.Set(kEnded);
}
