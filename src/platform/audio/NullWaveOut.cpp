/*
 * Simulates playback by turning clock time into a frame count and pulling buffers from the input
 * until that count is covered. Start, Pause and Resume keep the count as frames banked before the
 * last resume plus the time since then. One mutex guards all of this state, whether Pump is called
 * by the device's own thread or by the caller.
 */
#include "platform/audio/NullWaveOut.h"

#include "platform/audio/AudioFormat.h"

#include <algorithm>

NullWaveOut::NullWaveOut(QObject* parent) : WaveOutDevice(parent), clock_(steady_) {
    thread_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            // Early or spurious wake-ups do no harm, since Pump takes just what is due.
            wake_.wait_for(lock, std::chrono::milliseconds(10));
            // Pump locks the same non-recursive mutex itself.
            lock.unlock();
            Pump();
            lock.lock();
        }
    });
}

NullWaveOut::NullWaveOut(const AudioClock& clock, QObject* parent) : WaveOutDevice(parent), clock_(clock) {}

NullWaveOut::~NullWaveOut() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // The caller-pumped form has no thread to join.
    if (thread_.joinable())
        thread_.join();
}

int64_t NullWaveOut::ElapsedFrames() const {
    if (!started_)
        return 0;
    if (paused_)
        return played_before_;
    const auto since = clock_.Now() - resumed_at_;
    return played_before_ + since.count() * kSampleRate / 1'000'000'000;
}

void NullWaveOut::Pump() {
    std::lock_guard lock(mutex_);
    if (!started_ || paused_)
        return;
    const int64_t due = ElapsedFrames();
    const size_t frames = size_t(buffer_bytes_ / kPcmFrameBytes);
    buffer_.resize(frames * kChannels);
    // Buffers are taken whole, so taken_ can run ahead of the clock: with 1024 frames a buffer and
    // 1500 due, two reads bring it to 2048. Without an input the time is still used up.
    while (taken_ < due) {
        // Read runs with mutex_ held, so the input must not call back into this device's locking
        // methods. In return, once SetInput has returned, the former input is no longer being
        // read.
        if (input_)
            input_->Read(buffer_);
        taken_ += int64_t(frames);
    }
}

void NullWaveOut::SetInput(AudioProducer* input) {
    std::lock_guard lock(mutex_);
    input_ = input;
}

void NullWaveOut::SetBufferSize(int bytes) {
    std::lock_guard lock(mutex_);
    // Rounds down to whole frames, with a floor of 64 frames, so Pump's loop always advances.
    buffer_bytes_ = std::max(64 * kPcmFrameBytes, bytes / kPcmFrameBytes * kPcmFrameBytes);
}

int NullWaveOut::BufferSize() const {
    std::lock_guard lock(mutex_);
    return buffer_bytes_;
}

void NullWaveOut::Start() {
    std::lock_guard lock(mutex_);
    open_ = true;
    started_ = true;
    paused_ = false;
    played_before_ = 0;
    taken_ = 0;
    resumed_at_ = clock_.Now();
}

void NullWaveOut::Stop() {
    std::lock_guard lock(mutex_);
    started_ = false;
    paused_ = false;
    played_before_ = 0;
    taken_ = 0;
}

void NullWaveOut::Pause() {
    std::lock_guard lock(mutex_);
    if (!started_ || paused_)
        return;
    // Banked before paused_ is set, as ElapsedFrames returns the old bank once paused.
    played_before_ = ElapsedFrames();
    paused_ = true;
}

void NullWaveOut::Resume() {
    std::lock_guard lock(mutex_);
    if (!started_ || !paused_)
        return;
    paused_ = false;
    resumed_at_ = clock_.Now();
}

void NullWaveOut::Flush() {
    std::lock_guard lock(mutex_);
    // Forgets frames taken ahead of the clock: 2048 taken at 1500 elapsed becomes 1500, so the
    // next read comes sooner.
    taken_ = std::min(taken_, ElapsedFrames());
}

void NullWaveOut::Close() {
    // Stop takes the mutex itself, so it has to run before the lock here.
    Stop();
    std::lock_guard lock(mutex_);
    open_ = false;
}

bool NullWaveOut::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

bool NullWaveOut::IsStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

bool NullWaveOut::IsPaused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

int64_t NullWaveOut::PositionMs() const {
    std::lock_guard lock(mutex_);
    return FramesToMs(ElapsedFrames());
}
