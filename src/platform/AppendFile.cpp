/*
 * Wraps one descriptor opened with O_APPEND, so the system places each write at the file's current
 * end and no offset is kept here. A value of -1 stands for an empty path, a failed open or a
 * moved-from object. The methods test for it before they touch the file.
 */
#include "platform/AppendFile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Goes on after a short write: if 60 of 100 bytes are taken, the next call offers the other 40.
// Bytes written before a failure stay in the file.
bool WriteAll(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = ENOSPC;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

AppendFile::AppendFile(const QString& path) {
    if (path.isEmpty())
        return;
    do
        fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    while (fd_ < 0 && errno == EINTR);
}

AppendFile::~AppendFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

AppendFile::AppendFile(AppendFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::optional<qint64> AppendFile::CurrentSize() const {
    if (fd_ < 0)
        return std::nullopt;
    // Only the size and the link count: a look that asks for the file's times makes
    // the system stamp the next append with a fresh fine-grained time, which costs it
    // an inode update for every line.
    struct statx sx {};
    if (::statx(fd_, "", AT_EMPTY_PATH, STATX_SIZE | STATX_NLINK, &sx) == 0) {
        // A file system may leave a field unfilled; then, as when the kernel lacks statx, fstat
        // below answers instead.
        if ((sx.stx_mask & (STATX_SIZE | STATX_NLINK)) == (STATX_SIZE | STATX_NLINK))
            return sx.stx_nlink == 0 ? std::nullopt : std::optional<qint64>(qint64(sx.stx_size));
    } else if (errno != ENOSYS) {
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_nlink == 0)
        return std::nullopt;
    return qint64(st.st_size);
}

bool AppendFile::Append(QByteArrayView bytes) {
    return fd_ >= 0 && WriteAll(fd_, bytes);
}
