#pragma once
#include "platform/audio/AudioProducer.h"
#include "platform/audio/MpegDecoder.h"
#include "platform/audio/WavReader.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// A deck's file source: MPEG audio or WAV, told apart by the file's content (cache copies
// have no extension). It reports its position and length in ms, can be positioned, and
// fades itself: in over the fade-in length from each positioning, out over the fade-out
// length from the end mark, ending where the fade-out ends.
//
// The setters and Open/Close run on the user-interface thread; Read runs on the audio
// thread. Position, length and AtEnd may be asked from any thread.
class AudioFileSource : public AudioProducer {
public:
    enum class Kind { None, Mpeg, Wav };

    AudioFileSource();
    ~AudioFileSource() override;

    // Opens a file at position 0, with no fades and the end mark at the file's end.
    // Throws AudioError with a message for the user (missing file, not MPEG or WAV, bad
    // header, unsupported format or sample rate); the source is then closed.
    void Open(const QString& path);
    void Close() noexcept;
    bool IsOpen() const noexcept { return kind_ != Kind::None; }
    Kind FileKind() const noexcept { return kind_; }
    // The file last opened; empty after Close.
    QString FileName() const;

    int64_t LengthMs() const noexcept;
    // The position of the next frame the chain reads, in ms.
    int64_t PositionMs() const noexcept;
    // Positions the source (clipped to 0..length) and starts its fade-in there.
    // Throws AudioError when the decoder cannot seek.
    void SetPositionMs(int64_t ms);

    // Fade-in length in ms from the last positioning; 0 for none.
    void SetFadeIn(int ms) noexcept;
    int FadeIn() const noexcept { return fade_in_ms_; }
    // Where the fade-out begins, in ms; -1 (or beyond the length) for the file's end.
    void SetEndMark(int64_t ms) noexcept;
    int64_t EndMark() const noexcept;
    // Fade-out length in ms after the end mark; the source ends when it has run.
    void SetFadeOut(int ms) noexcept;
    int FadeOut() const noexcept { return fade_out_ms_; }
    // Starts a fade-out now: the end mark moves to the position and the fade-out lasts
    // ms, at most what is left before the current stop point.
    void StartFadeOut(int ms) noexcept;

    // AudioProducer overrides
    size_t Read(std::span<float> out) noexcept override;
    bool AtEnd() const noexcept override { return at_end_.load(std::memory_order_acquire); }

private:
    int64_t StopFrame() const noexcept; // with mutex_ held
    void UpdateAtEnd() noexcept;        // with mutex_ held
    size_t Decode(std::span<float> out);

    mutable std::mutex mutex_;
    std::unique_ptr<MpegDecoder> mpeg_;
    std::unique_ptr<WavReader> wav_;
    std::atomic<Kind> kind_{Kind::None};
    QString file_name_;
    std::atomic<int64_t> length_frames_{0};
    std::atomic<int64_t> position_frames_{0};
    int64_t fade_origin_ = 0;
    std::atomic<int> fade_in_ms_{0};
    std::atomic<int64_t> end_mark_ms_{-1};
    std::atomic<int> fade_out_ms_{0};
    bool decoder_ended_ = false;
    std::atomic<bool> at_end_{true};
};
