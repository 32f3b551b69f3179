#pragma once
#include "platform/Mpg123Handle.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <span>

// MPEG audio decoding through libmpg123, always to the chain's format: the decoder
// resamples other rates to 44100 Hz and doubles mono. Move-only owner of its handle;
// a moved-from decoder may only be destroyed or assigned to.
class MpegDecoder {
public:
    MpegDecoder();
    ~MpegDecoder();
    MpegDecoder(MpegDecoder&&) noexcept;
    MpegDecoder& operator=(MpegDecoder&&) noexcept;

    // Throws AudioError (with the file name) when the file cannot be opened or holds no
    // MPEG audio; the decoder is then closed.
    void Open(const QString& path);
    void Close() noexcept;
    bool IsOpen() const noexcept { return open_; }

    // Length in output frames (exact with a Xing/Info header or after a scan).
    int64_t FrameCount() const noexcept { return frames_; }
    // Frame-accurate seek. Throws AudioError.
    void Seek(int64_t frame);
    // Decodes up to out.size() / 2 frames; fewer only at the end. Throws AudioError on a
    // decoding error that the decoder cannot step over.
    size_t ReadFrames(std::span<float> out);

private:
    struct BufferedInput;

    Mpg123Handle handle_;
    std::unique_ptr<BufferedInput> input_;
    bool open_ = false;
    int64_t frames_ = 0;
    QString path_;
};
