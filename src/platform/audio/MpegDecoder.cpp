/*
 * Decodes MPEG files to interleaved float stereo by driving libmpg123 over a buffered file reader.
 * The constructor fixes the output format once for the handle's life; Open then attaches a file,
 * checks the format and finds the length, and ReadFrames and Seek work on that open stream. The
 * library calls back into BufferedInput for its bytes, so the input has to outlive the open
 * stream. Failures are thrown as AudioError with the file's path.
 */
#include "platform/audio/MpegDecoder.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFormat.h"

#include <QFile>
#include <mpg123.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void Fail(const QString& path, const std::string& why) {
    throw AudioError("Cannot decode \"" + path.toStdString() + "\": " + why);
}

} // namespace

// The file read in large pieces: the decoder asks for a few bytes at a time (a frame
// header, then its body), and a system call for each would cost as much as the decoding.
struct MpegDecoder::BufferedInput {
    static constexpr size_t kSize = 64 * 1024;

    int fd = -1;
    std::vector<unsigned char> buffer = std::vector<unsigned char>(kSize);
    off_t buffer_start = 0; // the file offset of buffer[0]
    size_t filled = 0;
    size_t pos = 0;

    ~BufferedInput() {
        if (fd >= 0)
            ::close(fd);
    }

    // Copies from the buffer and refills it until count bytes are delivered. A short count means
    // the end of the file or an error after some bytes; -1 means an error before the first byte.
    static mpg123_ssize_t Read(void* self, void* out, size_t count) {
        auto& in = *static_cast<BufferedInput*>(self);
        auto* dest = static_cast<unsigned char*>(out);
        size_t done = 0;
        while (done < count) {
            if (in.pos == in.filled) {
                // Moves past the old contents before filled is zeroed. Between calls the
                // descriptor stands at buffer_start + filled, and Seek relies on that.
                in.buffer_start += off_t(in.filled);
                in.filled = in.pos = 0;
                ssize_t got;
                do {
                    got = ::read(in.fd, in.buffer.data(), in.buffer.size());
                } while (got < 0 && errno == EINTR);
                // Bytes already copied are delivered first; a later call then reads again and can
                // report the error.
                if (got < 0)
                    return done > 0 ? mpg123_ssize_t(done) : -1;
                if (got == 0)
                    break;
                in.filled = size_t(got);
            }
            const size_t n = std::min(count - done, in.filled - in.pos);
            std::memcpy(dest + done, in.buffer.data() + in.pos, n);
            in.pos += n;
            done += n;
        }
        return mpg123_ssize_t(done);
    }

    static off_t Seek(void* self, off_t offset, int whence) {
        auto& in = *static_cast<BufferedInput*>(self);
        off_t target;
        if (whence == SEEK_SET) {
            target = offset;
        } else if (whence == SEEK_CUR) {
            // The descriptor is ahead of what the decoder has consumed, so the position comes from
            // the buffer: with buffer_start 65536, pos 100 and offset -50 the target is 65586.
            target = in.buffer_start + off_t(in.pos) + offset;
        } else if (whence == SEEK_END) {
            struct stat st {};
            if (::fstat(in.fd, &st) != 0)
                return -1;
            target = st.st_size + offset;
        } else {
            return -1;
        }
        if (target < 0)
            return -1;
        // A seek within what is read keeps the buffer.
        if (target >= in.buffer_start && target <= in.buffer_start + off_t(in.filled)) {
            // The descriptor stays at the buffer's end. A target exactly there sets pos equal to
            // filled, and the next Read refills from the right place.
            in.pos = size_t(target - in.buffer_start);
            return target;
        }
        if (::lseek(in.fd, target, SEEK_SET) < 0)
            return -1;
        // Emptying the buffer makes the next Read start at the descriptor's new offset.
        in.buffer_start = target;
        in.filled = in.pos = 0;
        return target;
    }
};

MpegDecoder::MpegDecoder() {
    int err = MPG123_OK;
    handle_ = NewMpg123Handle(&err);
    if (!handle_)
        throw AudioError(std::string("Cannot start the MPEG decoder: ") + mpg123_plain_strerror(err));
    mpg123_param(handle_.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO | MPG123_GAPLESS, 0);
    mpg123_param(handle_.get(), MPG123_FORCE_RATE, kSampleRate, 0);
    // Clears the accepted output formats, so that the one added next is the sole one the decoder
    // may deliver.
    mpg123_format_none(handle_.get());
    mpg123_format(handle_.get(), kSampleRate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
}

MpegDecoder::~MpegDecoder() { Close(); }

// The handle keeps pointing at the same BufferedInput, which does not move.
MpegDecoder::MpegDecoder(MpegDecoder&& other) noexcept
    : handle_(std::move(other.handle_)), input_(std::move(other.input_)), open_(std::exchange(other.open_, false)),
      frames_(std::exchange(other.frames_, 0)), path_(std::move(other.path_)) {}

MpegDecoder& MpegDecoder::operator=(MpegDecoder&& other) noexcept {
    if (this != &other) {
        // The old stream must be closed while its own handle and input are still in place.
        Close();
        handle_ = std::move(other.handle_);
        input_ = std::move(other.input_);
        open_ = std::exchange(other.open_, false);
        frames_ = std::exchange(other.frames_, 0);
        path_ = std::move(other.path_);
    }
    return *this;
}

void MpegDecoder::Open(const QString& path) {
    Close();
    path_ = path;
    auto input = std::make_unique<BufferedInput>();
    input->fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // From here the input owns the descriptor, so the throws below close it as the stack unwinds.
    if (input->fd < 0)
        Fail(path, std::strerror(errno));
    // The callbacks must be set before the handle is opened, as opening makes the library use
    // them. No cleanup callback is given because BufferedInput closes its own descriptor.
    if (mpg123_replace_reader_handle(handle_.get(), &BufferedInput::Read, &BufferedInput::Seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle_.get(), input.get()) != MPG123_OK)
        Fail(path, mpg123_strerror(handle_.get()));
    input_ = std::move(input);
    open_ = true;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle_.get(), &rate, &channels, &encoding) != MPG123_OK) {
        // The text is copied before Close touches the handle that holds the error.
        const std::string why = mpg123_strerror(handle_.get());
        Close();
        Fail(path, "no MPEG audio found (" + why + ")");
    }
    if (rate != kSampleRate || channels != kChannels || encoding != MPG123_ENC_FLOAT_32) {
        Close();
        Fail(path, "unsupported sample rate " + std::to_string(rate));
    }
    // A negative length means unknown; the scan then goes through the whole file to count it. If
    // that fails too, frames_ is 0 though the file stays open.
    off_t length = mpg123_length(handle_.get());
    if (length < 0 && mpg123_scan(handle_.get()) == MPG123_OK)
        length = mpg123_length(handle_.get());
    frames_ = length > 0 ? int64_t(length) : 0;
}

// Closes the library's stream before freeing the input it reads from. Harmless on a closed or
// moved-from decoder, where open_ is false and the handle is not used.
void MpegDecoder::Close() noexcept {
    if (open_)
        mpg123_close(handle_.get());
    input_.reset();
    open_ = false;
    frames_ = 0;
}

void MpegDecoder::Seek(int64_t frame) {
    if (!open_)
        return;
    if (mpg123_seek(handle_.get(), off_t(frame), SEEK_SET) < 0)
        Fail(path_, std::string("seek failed (") + mpg123_strerror(handle_.get()) + ")");
}

size_t MpegDecoder::ReadFrames(std::span<float> out) {
    if (!open_)
        return 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    // Whole frames only: room for 5 samples asks for 4, which is 16 bytes.
    const size_t wanted = out.size() / kChannels * kChannels * sizeof(float);
    size_t filled = 0;
    int empty_reads = 0;
    while (filled < wanted) {
        size_t done = 0;
        const int result = mpg123_read(handle_.get(), bytes + filled, wanted - filled, &done);
        // Counted before the result is looked at, because the final MPG123_DONE can come with
        // data.
        filled += done;
        if (result == MPG123_DONE)
            break;
        // Not an error: the output format is pinned by the constructor, so decoding just goes on.
        if (result == MPG123_NEW_FORMAT)
            continue;
        if (result != MPG123_OK)
            Fail(path_, mpg123_strerror(handle_.get()));
        // The count runs over the whole call, so the seventeenth empty read ends it with the
        // frames gathered so far.
        if (done == 0 && ++empty_reads > 16) // a stream that stalls without saying it ended
            break;
    }
    return filled / (sizeof(float) * kChannels);
}
