/*
 * Decodes one WAV or MPEG file and applies its fade-in, end mark and fade-out. Open picks the
 * decoder and has to succeed before Read yields data; Read pulls frames, scales them and advances
 * position_frames_. mutex_ keeps seeking, marking and closing apart from a running Read. Changes
 * to the position, the end mark, the fade-out or the decoder state are followed by UpdateAtEnd,
 * whose flag Read tests first.
 */
#include "platform/audio/AudioFileSource.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFormat.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace {

// Needs "RIFF" at byte 0 and "WAVE" at byte 8. Anything else, even a file shorter than 12 bytes,
// is left to the MPEG decoder.
bool LooksLikeWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AudioError("Cannot open \"" + path.toStdString() + "\": " + file.errorString().toStdString());
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

} // namespace

AudioFileSource::AudioFileSource() = default;
AudioFileSource::~AudioFileSource() = default;

void AudioFileSource::Open(const QString& path) {
    // Closing first means that a throw below leaves the source empty rather than on the old file.
    Close();
    // Open outside the lock: a slow medium must not stall the audio thread.
    std::unique_ptr<MpegDecoder> mpeg;
    std::unique_ptr<WavReader> wav;
    int64_t frames = 0;
    Kind kind;
    if (LooksLikeWav(path)) {
        wav = std::make_unique<WavReader>();
        wav->Open(path);
        if (wav->Format().sample_rate != kSampleRate)
            throw AudioError("Cannot play \"" + path.toStdString() + "\": unsupported sample rate " +
                             std::to_string(wav->Format().sample_rate));
        frames = wav->FrameCount();
        kind = Kind::Wav;
    } else {
        mpeg = std::make_unique<MpegDecoder>();
        mpeg->Open(path);
        frames = mpeg->FrameCount();
        kind = Kind::Mpeg;
    }
    std::lock_guard lock(mutex_);
    mpeg_ = std::move(mpeg);
    wav_ = std::move(wav);
    file_name_ = path;
    length_frames_ = frames;
    position_frames_ = 0;
    fade_origin_ = 0;
    // Marks and fades belong to one track, so callers have to set them after Open.
    fade_in_ms_ = 0;
    end_mark_ms_ = -1;
    fade_out_ms_ = 0;
    decoder_ended_ = false;
    kind_ = kind;
    UpdateAtEnd();
}

void AudioFileSource::Close() noexcept {
    std::lock_guard lock(mutex_);
    mpeg_.reset();
    wav_.reset();
    kind_ = Kind::None;
    file_name_.clear();
    length_frames_ = 0;
    position_frames_ = 0;
    UpdateAtEnd();
}

QString AudioFileSource::FileName() const {
    std::lock_guard lock(mutex_);
    return file_name_;
}

int64_t AudioFileSource::LengthMs() const noexcept { return FramesToMs(length_frames_); }
int64_t AudioFileSource::PositionMs() const noexcept { return FramesToMs(position_frames_); }

void AudioFileSource::SetPositionMs(int64_t ms) {
    std::lock_guard lock(mutex_);
    if (kind_ == Kind::None)
        return;
    const int64_t frame = std::clamp<int64_t>(MsToFrames(ms), 0, length_frames_);
    if (mpeg_)
        mpeg_->Seek(frame);
    else
        wav_->Seek(frame);
    position_frames_ = frame;
    // A fade-in starts over from the place sought.
    fade_origin_ = frame;
    // Lets a track that ran out play again after a seek back.
    decoder_ended_ = false;
    UpdateAtEnd();
}

void AudioFileSource::SetFadeIn(int ms) noexcept { fade_in_ms_ = std::max(0, ms); }

void AudioFileSource::SetEndMark(int64_t ms) noexcept {
    std::lock_guard lock(mutex_);
    end_mark_ms_ = ms;
    UpdateAtEnd();
}

int64_t AudioFileSource::EndMark() const noexcept { return end_mark_ms_; }

void AudioFileSource::SetFadeOut(int ms) noexcept {
    std::lock_guard lock(mutex_);
    fade_out_ms_ = std::max(0, ms);
    UpdateAtEnd();
}

// Fades from the current position for no longer than what is left: at 58000 ms of a 60000 ms track
// without an end mark, asking for 3000 sets the mark to 58000 and the fade to 2000.
void AudioFileSource::StartFadeOut(int ms) noexcept {
    std::lock_guard lock(mutex_);
    const int64_t pos = position_frames_;
    const int64_t stop = std::min(StopFrame(), int64_t(length_frames_));
    const int64_t left_ms = FramesToMs(std::max<int64_t>(0, stop - pos));
    end_mark_ms_ = FramesToMs(pos);
    fade_out_ms_ = static_cast<int>(std::clamp<int64_t>(ms, 0, left_ms));
    UpdateAtEnd();
}

int64_t AudioFileSource::StopFrame() const noexcept {
    const int64_t mark = end_mark_ms_;
    // Without an end mark inside the file the decoder's end is the end: a length
    // estimated from the header must not cut the track short.
    if (mark < 0 || mark >= LengthMs())
        return std::numeric_limits<int64_t>::max();
    // The fade runs after the mark: a mark at 60000 ms with a 2000 ms fade stops at 62000 ms.
    return MsToFrames(mark) + MsToFrames(fade_out_ms_);
}

// Call with mutex_ held. The flag is set while no file is open, which keeps Read from reaching
// Decode without a decoder.
void AudioFileSource::UpdateAtEnd() noexcept {
    at_end_.store(kind_ == Kind::None || decoder_ended_ || position_frames_ >= StopFrame(),
                  std::memory_order_release);
}

size_t AudioFileSource::Decode(std::span<float> out) {
    return mpeg_ ? mpeg_->ReadFrames(out) : wav_->ReadFrames(out);
}

size_t AudioFileSource::Read(std::span<float> out) noexcept {
    std::lock_guard lock(mutex_);
    if (at_end_.load(std::memory_order_relaxed))
        return 0;
    const int64_t pos = position_frames_;
    const int64_t stop = StopFrame();
    // pos is below stop here, or at_end_ would have been set. With 300 frames left before stop and
    // room for 1024, 300 are asked for.
    const size_t wanted = static_cast<size_t>(std::min<int64_t>(int64_t(out.size() / kChannels), stop - pos));
    size_t got = 0;
    try {
        got = Decode(out.first(wanted * kChannels));
    } catch (const AudioError&) {
        got = 0; // a broken stream ends the track
    }
    // A short read is taken as the decoder's end. Reaching StopFrame does not count as one, since
    // wanted was already cut to it.
    if (got < wanted)
        decoder_ended_ = true;

    const int64_t fade_in = MsToFrames(fade_in_ms_);
    // The gain rises linearly from 0 at fade_origin_: over 44100 frames, frame 22050 gets 0.5.
    if (fade_in > 0 && pos < fade_origin_ + fade_in) {
        for (size_t i = 0; i < got; ++i) {
            const int64_t into = pos + int64_t(i) - fade_origin_;
            if (into >= fade_in)
                break;
            const float g = float(into) / float(fade_in);
            out[2 * i] *= g;
            out[2 * i + 1] *= g;
        }
    }
    const int64_t mark = end_mark_ms_;
    if (stop != std::numeric_limits<int64_t>::max() && pos + int64_t(got) > MsToFrames(mark)) {
        const int64_t start = MsToFrames(mark);
        // At least 1, so that a zero fade cannot divide by zero. Over 88200 frames, the one 22050
        // past the mark gets a gain of 0.75.
        const float length = float(std::max<int64_t>(1, MsToFrames(fade_out_ms_)));
        for (size_t i = 0; i < got; ++i) {
            const int64_t into = pos + int64_t(i) - start;
            if (into < 0)
                continue;
            const float g = std::max(0.0f, 1.0f - float(into) / length);
            out[2 * i] *= g;
            out[2 * i + 1] *= g;
        }
    }
    position_frames_ = pos + int64_t(got);
    UpdateAtEnd();
    return got;
}
