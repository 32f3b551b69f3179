/*
 * Serves reads of one regular file from memory where it can. Open fills a head and a tail window,
 * and readData then tries head, tail and spill in that order before it reads the spill window anew
 * at the requested position. The windows and their start offsets are shared state, so calls must
 * not overlap.
 */
#include "platform/FileWindows.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

FileWindows::~FileWindows() { close(); }

bool FileWindows::ReadWindow(QByteArray& window, qint64& window_start, qint64 position, qint64 length) {
    window.resize(length);
    qint64 done = 0;
    while (done < length) {
        // pread may return fewer bytes than asked, so the loop goes on from done until the end of
        // the file or an error.
        const ssize_t got = ::pread(fd_, window.data() + done, size_t(length - done), off_t(position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    window.resize(done);
    window_start = position;
    return done == length;
}

bool FileWindows::Open(const QString& path) {
    close();
    // O_NONBLOCK keeps the open of a FIFO without a writer from hanging, so the S_ISREG test gets
    // to refuse it.
    int fd = -1;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    fd_ = fd;
    if (::fstat(fd_, &facts_) != 0 || !S_ISREG(facts_.st_mode)) {
        close();
        return false;
    }
    const qint64 file_size = facts_.st_size;
    qint64 head_start = 0;
    const qint64 head_length = std::min(file_size, kHeadSize);
    const qint64 tail_length = std::min(file_size - head_length, kTailSize);
    // A 100 KiB file has its tail at 96 KiB and a gap after the head; a 66 KiB file has a 2 KiB
    // tail touching the head; a 10 KiB file has no tail.
    tail_start_ = file_size - tail_length;
    if (!ReadWindow(head_, head_start, 0, head_length) ||
        (tail_length > 0 && !ReadWindow(tail_, tail_start_, tail_start_, tail_length))) {
        close();
        return false;
    }
    spill_.resize(0);
    spill_start_ = 0;
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void FileWindows::close() {
    if (isOpen())
        QIODevice::close();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    facts_ = {};
    // Emptied but not given back: a reader kept for the next file reads it into
    // the same memory.
    head_.resize(0);
    tail_.resize(0);
    spill_.resize(0);
}

bool FileWindows::CopyFrom(const QByteArray& window, qint64 window_start, qint64 position, char* data,
                           qint64 length) {
    // The whole range must lie in one window: a read that starts in the head and runs past it is
    // not pieced together.
    if (position < window_start || position + length > window_start + window.size())
        return false;
    std::memcpy(data, window.constData() + (position - window_start), size_t(length));
    return true;
}

qint64 FileWindows::readData(char* data, qint64 max_size) {
    const qint64 position = pos();
    const qint64 length = std::clamp<qint64>(size() - position, 0, max_size);
    if (length == 0 || CopyFrom(head_, 0, position, data, length) ||
        CopyFrom(tail_, tail_start_, position, data, length) ||
        CopyFrom(spill_, spill_start_, position, data, length))
        return length;
    // A short read is the end of a file that shrank meanwhile.
    if (!ReadWindow(spill_, spill_start_, position, std::max(length, kSpillSize)) && spill_.size() < length)
        return -1;
    // The spill was just read from position, so the request begins at its first byte.
    std::memcpy(data, spill_.constData(), size_t(length));
    return length;
}
