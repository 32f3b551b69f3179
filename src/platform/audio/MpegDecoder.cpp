#include "platform/audio/MpegDecoder.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFormat.h"

#include <QFile>
#include <mpg123.h>

#include <mutex>

namespace {

[[noreturn]] void Fail(const QString& path, const std::string& why) {
    throw AudioError("Cannot decode \"" + path.toStdString() + "\": " + why);
}

} // namespace

MpegDecoder::MpegDecoder() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    handle_ = mpg123_new(nullptr, &err);
    if (!handle_)
        throw AudioError(std::string("Cannot start the MPEG decoder: ") + mpg123_plain_strerror(err));
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO | MPG123_GAPLESS, 0);
    mpg123_param(handle_, MPG123_FORCE_RATE, kSampleRate, 0);
    mpg123_format_none(handle_);
    mpg123_format(handle_, kSampleRate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
}

MpegDecoder::~MpegDecoder() {
    Close();
    mpg123_delete(handle_);
}

void MpegDecoder::Open(const QString& path) {
    Close();
    path_ = path;
    if (mpg123_open(handle_, QFile::encodeName(path).constData()) != MPG123_OK)
        Fail(path, mpg123_strerror(handle_));
    open_ = true;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) {
        const std::string why = mpg123_strerror(handle_);
        Close();
        Fail(path, "no MPEG audio found (" + why + ")");
    }
    if (rate != kSampleRate || channels != kChannels || encoding != MPG123_ENC_FLOAT_32) {
        Close();
        Fail(path, "unsupported sample rate " + std::to_string(rate));
    }
    off_t length = mpg123_length(handle_);
    if (length < 0 && mpg123_scan(handle_) == MPG123_OK)
        length = mpg123_length(handle_);
    frames_ = length > 0 ? int64_t(length) : 0;
}

void MpegDecoder::Close() noexcept {
    if (open_)
        mpg123_close(handle_);
    open_ = false;
    frames_ = 0;
}

void MpegDecoder::Seek(int64_t frame) {
    if (!open_)
        return;
    if (mpg123_seek(handle_, off_t(frame), SEEK_SET) < 0)
        Fail(path_, std::string("seek failed (") + mpg123_strerror(handle_) + ")");
}

size_t MpegDecoder::ReadFrames(std::span<float> out) {
    if (!open_)
        return 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    const size_t wanted = out.size() / kChannels * kChannels * sizeof(float);
    size_t filled = 0;
    int empty_reads = 0;
    while (filled < wanted) {
        size_t done = 0;
        const int result = mpg123_read(handle_, bytes + filled, wanted - filled, &done);
        filled += done;
        if (result == MPG123_DONE)
            break;
        if (result == MPG123_NEW_FORMAT)
            continue;
        if (result != MPG123_OK)
            Fail(path_, mpg123_strerror(handle_));
        if (done == 0 && ++empty_reads > 16) // a stream that stalls without saying it ended
            break;
    }
    return filled / (sizeof(float) * kChannels);
}
