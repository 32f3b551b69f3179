/*
 * Plays the input's float audio on an ALSA PCM from a worker thread. The transport calls change
 * flags under mutex_ and signal wake_; Run applies them at the top of its loop, then reads a block
 * from input_, converts it to 16 bits and writes it. Run releases the mutex for that work and
 * marks it with unlocked_work_, so Close waits on idle_ before it frees the PCM. Start opens the
 * PCM if needed, and Stop leaves it open. A device failure goes through Fail and error_events_ to
 * the Error signal.
 */
#include "platform/audio/AlsaWaveOut.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFormat.h"

#include <alsa/asoundlib.h>

#include <algorithm>

namespace {

// Periods per ALSA buffer: the latency is this many device buffers.
constexpr int kPeriods = 4;

// An index past the last card gives an empty name, which OpenPcm reports as a missing card. device
// is a position in the list, not ALSA's number: with cards 0 and 2, device 1 is plughw:2.
QString PcmName(int device) {
    if (device < 0)
        return QStringLiteral("default");
    const std::vector<AlsaCard> cards = AlsaCards();
    if (size_t(device) >= cards.size())
        return {};
    return QStringLiteral("plughw:%1").arg(cards[size_t(device)].number);
}

// Opens and sets up a PCM for 16-bit stereo; null with the reason on failure.
AlsaPcm OpenPcm(int device, int period_frames, QString* why) {
    const QString name = PcmName(device);
    if (name.isEmpty()) {
        *why = QStringLiteral("no sound card %1").arg(device);
        return nullptr;
    }
    snd_pcm_t* opened = nullptr;
    int err = snd_pcm_open(&opened, name.toLocal8Bit().constData(), SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0) {
        *why = QString::fromLocal8Bit(snd_strerror(err));
        return nullptr;
    }
    AlsaPcm pcm(opened);
    // 441 frames at 44100 Hz come to 40000 microseconds. The product is taken in 64 bits because
    // 1024 frames would already exceed a 32-bit int.
    const unsigned latency_us = unsigned(int64_t(period_frames) * kPeriods * 1'000'000 / kSampleRate);
    err = snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, kChannels, kSampleRate, 1,
                             latency_us);
    if (err < 0) {
        *why = QString::fromLocal8Bit(snd_strerror(err));
        return nullptr;
    }
    return pcm;
}

} // namespace

AlsaWaveOut::AlsaWaveOut(QObject* parent)
    : WaveOutDevice(parent), error_events_([this](unsigned) {
          // The text is copied under the lock and emitted after it, so a slot can call methods
          // that take mutex_.
          QString text;
          {
              std::lock_guard lock(mutex_);
              text = error_text_;
          }
          emit Error(text);
      }) {
    // Started last because Run uses the other members at once.
    thread_ = std::thread([this] { Run(); });
}

AlsaWaveOut::~AlsaWaveOut() {
    {
        // quit_ is set under the mutex so that Run cannot miss it between testing it and waiting.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

QStringList AlsaWaveOut::DeviceNames() {
    QStringList names;
    for (const AlsaCard& card : AlsaCards())
        names << card.name;
    return names;
}

bool AlsaWaveOut::CanPlay(int device) noexcept {
    QString why;
    return OpenPcm(device, kDefaultBufferBytes / kPcmFrameBytes, &why) != nullptr;
}

void AlsaWaveOut::SetDevice(int device) {
    std::lock_guard lock(mutex_);
    device_ = device;
}

int AlsaWaveOut::Device() const {
    std::lock_guard lock(mutex_);
    return device_;
}

void AlsaWaveOut::SetInput(AudioProducer* input) {
    std::unique_lock lock(mutex_);
    // The old input may be freed once this returns.
    idle_.wait(lock, [this] { return !unlocked_work_; });
    input_ = input;
}

void AlsaWaveOut::SetBufferSize(int bytes) {
    std::lock_guard lock(mutex_);
    // Rounds down to whole frames with a floor of 64 frames: at 4 bytes a frame, 1003 becomes 1000
    // and 100 becomes 256.
    buffer_bytes_ = std::max(64 * kPcmFrameBytes, bytes / kPcmFrameBytes * kPcmFrameBytes);
}

int AlsaWaveOut::BufferSize() const {
    std::lock_guard lock(mutex_);
    return buffer_bytes_;
}

QString AlsaWaveOut::ProductName() const {
    const int device = Device();
    if (device < 0)
        return QStringLiteral("Default sound device");
    const QStringList names = DeviceNames();
    return device < names.size() ? names[device] : QString();
}

// Throws AudioError with the flags untouched when the PCM cannot be opened. A PCM that is still
// open is reused, so a changed device_ counts only after Close.
void AlsaWaveOut::Start() {
    std::lock_guard lock(mutex_);
    if (!pcm_) {
        QString why;
        pcm_ = OpenPcm(device_, buffer_bytes_ / kPcmFrameBytes, &why);
        if (!pcm_)
            throw AudioError("Cannot open the sound device: " + why.toStdString());
    }
    drop_request_ = true; // start from an empty device
    started_ = true;
    paused_ = false;
    written_ = 0;
    played_ = 0;
    wake_.notify_all();
}

void AlsaWaveOut::Stop() {
    std::lock_guard lock(mutex_);
    started_ = false;
    paused_ = false;
    drop_request_ = true;
    played_ = 0;
    wake_.notify_all();
}

void AlsaWaveOut::Pause() {
    std::lock_guard lock(mutex_);
    if (started_)
        paused_ = true;
    wake_.notify_all();
}

void AlsaWaveOut::Resume() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    wake_.notify_all();
}

// Unlike Stop, this keeps played_, so the position goes on from where the queue was dropped.
void AlsaWaveOut::Flush() {
    std::lock_guard lock(mutex_);
    drop_request_ = true;
    wake_.notify_all();
}

void AlsaWaveOut::Close() {
    std::unique_lock lock(mutex_);
    // Cleared before the wait below: Run's next pass then parks on wake_ with unlocked_work_ false
    // and the mutex free.
    started_ = false;
    paused_ = false;
    played_ = 0;
    idle_.wait(lock, [this] { return !unlocked_work_; });
    if (pcm_) {
        snd_pcm_drop(pcm_.get());
        pcm_.reset();
    }
}

bool AlsaWaveOut::IsOpen() const {
    std::lock_guard lock(mutex_);
    return pcm_ != nullptr;
}

bool AlsaWaveOut::IsStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

bool AlsaWaveOut::IsPaused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

int64_t AlsaWaveOut::PositionMs() const { return FramesToMs(played_.load(std::memory_order_relaxed)); }

void AlsaWaveOut::Fail(const QString& message) {
    started_ = false;
    paused_ = false;
    error_text_ = message;
    error_events_.Set(1);
}

void AlsaWaveOut::Run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        // Comes before the pause step because drop and prepare also end a hardware pause;
        // pause_hw_ is reset to match.
        if (pcm_ && drop_request_) {
            snd_pcm_drop(pcm_.get());
            snd_pcm_prepare(pcm_.get());
            drop_request_ = false;
            pause_hw_ = false;
            written_ = played_; // what was queued is gone
        }
        // pause_hw_ is the state last applied, so a change of paused_ reaches the PCM once.
        if (pcm_ && paused_ != pause_hw_) {
            if (paused_ && snd_pcm_pause(pcm_.get(), 1) < 0)
                snd_pcm_drop(pcm_.get()); // no pause in hardware: what is queued is lost
            // A PCM that was dropped instead of paused refuses the resume and must be prepared
            // before the next write.
            if (!paused_ && snd_pcm_pause(pcm_.get(), 0) < 0)
                snd_pcm_prepare(pcm_.get());
            pause_hw_ = paused_;
        }
        if (!pcm_ || !started_ || paused_) {
            wake_.wait(lock);
            continue;
        }
        const snd_pcm_uframes_t frames = snd_pcm_uframes_t(buffer_bytes_ / kPcmFrameBytes);
        snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_.get());
        // A negative count is an error such as an underrun, which snd_pcm_recover can mend; if it
        // cannot, playback ends through Fail.
        if (avail < 0) {
            if (snd_pcm_recover(pcm_.get(), int(avail), 1) < 0)
                Fail(QStringLiteral("Sound device error: %1").arg(QString::fromLocal8Bit(snd_strerror(int(avail)))));
            continue;
        }
        // The waiting, decoding and writing run with the lock free, so the user interface
        // is never held up by them.
        snd_pcm_t* pcm = pcm_.get();
        AudioProducer* input = input_;
        unlocked_work_ = true;
        lock.unlock();
        snd_pcm_sframes_t done = 0;
        if (snd_pcm_uframes_t(avail) < frames) {
            // The 20 ms limit bounds how long a new request waits while the queue is full.
            snd_pcm_wait(pcm, 20);
        } else {
            block_.resize(frames * kChannels);
            const size_t got = input ? input->Read(block_) : 0;
            // A missing or exhausted input plays as silence, which keeps the device fed: with 1000
            // of 1024 stereo frames read, the last 48 floats become zero.
            std::fill(block_.begin() + std::ptrdiff_t(got * kChannels), block_.end(), 0.0f);
            pcm16_.resize(block_.size());
            FloatToPcm16(block_, pcm16_.data());
            done = snd_pcm_writei(pcm, pcm16_.data(), frames);
        }
        lock.lock();
        unlocked_work_ = false;
        idle_.notify_all();
        // A start, stop or flush meanwhile drops what was just written.
        if (snd_pcm_uframes_t(avail) < frames || drop_request_)
            continue;
        if (done < 0) {
            if (snd_pcm_recover(pcm_.get(), int(done), 1) < 0)
                Fail(QStringLiteral("Sound device error: %1").arg(QString::fromLocal8Bit(snd_strerror(int(done)))));
            continue;
        }
        written_ += done;
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm_.get(), &delay) < 0)
            delay = 0;
        // What has been heard is what was written less what is still queued: 4096 frames written
        // with a delay of 3072 give 1024.
        played_ = std::max<int64_t>(0, written_ - delay);
    }
}
