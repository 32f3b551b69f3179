#include "platform/FileWindows.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads [position, position + length) into window; false when fewer bytes came.
bool ReadWindow(int fd, QByteArray& window, qint64& window_start, qint64 position, qint64 length) {
    window.resize(length);
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, window.data() + done, size_t(length - done), off_t(position + done));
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

// Copies from a window that holds [position, position + length); false when it does not.
bool CopyFrom(const QByteArray& window, qint64 window_start, qint64 position, char* data, qint64 length) {
    if (position < window_start || position + length > window_start + window.size())
        return false;
    std::memcpy(data, window.constData() + (position - window_start), size_t(length));
    return true;
}

} // namespace

LoadedWindows::~LoadedWindows() { Close(); }

LoadedWindows::LoadedWindows(LoadedWindows&& other) noexcept { Swap(other); }

LoadedWindows& LoadedWindows::operator=(LoadedWindows&& other) noexcept {
    if (this != &other) {
        Close();
        Swap(other);
    }
    return *this;
}

void LoadedWindows::Swap(LoadedWindows& other) noexcept {
    std::swap(fd_, other.fd_);
    std::swap(facts_, other.facts_);
    head_.swap(other.head_);
    tail_.swap(other.tail_);
    std::swap(tail_start_, other.tail_start_);
}

bool LoadedWindows::Load(const QString& path) {
    Close();
    int fd = -1;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    fd_ = fd;
    if (::fstat(fd_, &facts_) != 0 || !S_ISREG(facts_.st_mode)) {
        Close();
        return false;
    }
    const qint64 file_size = facts_.st_size;
    qint64 head_start = 0;
    const qint64 head_length = std::min(file_size, kHeadSize);
    const qint64 tail_length = std::min(file_size - head_length, kTailSize);
    tail_start_ = file_size - tail_length;
    if (!ReadWindow(fd_, head_, head_start, 0, head_length) ||
        (tail_length > 0 && !ReadWindow(fd_, tail_, tail_start_, tail_start_, tail_length))) {
        Close();
        return false;
    }
    return true;
}

void LoadedWindows::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    facts_ = {};
    // Emptied but not given back: a reader kept for the next file reads it into
    // the same memory.
    head_.resize(0);
    tail_.resize(0);
}

FileWindows::~FileWindows() { close(); }

bool FileWindows::Open(const QString& path) {
    close();
    if (!file_.Load(path))
        return false;
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void FileWindows::Adopt(LoadedWindows& loaded) {
    close();
    file_.Swap(loaded);
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void FileWindows::Release(LoadedWindows& into) {
    into = std::move(file_);
    close();
}

void FileWindows::close() {
    if (isOpen())
        QIODevice::close();
    file_.Close();
    spill_.resize(0);
    spill_start_ = 0;
}

qint64 FileWindows::readData(char* data, qint64 max_size) {
    const qint64 position = pos();
    const qint64 length = std::clamp<qint64>(size() - position, 0, max_size);
    if (length == 0 || CopyFrom(file_.head_, 0, position, data, length) ||
        CopyFrom(file_.tail_, file_.tail_start_, position, data, length) ||
        CopyFrom(spill_, spill_start_, position, data, length))
        return length;
    // A short read is the end of a file that shrank meanwhile.
    if (!ReadWindow(file_.fd_, spill_, spill_start_, position, std::max(length, kSpillSize)) &&
        spill_.size() < length)
        return -1;
    std::memcpy(data, spill_.constData(), size_t(length));
    return length;
}
