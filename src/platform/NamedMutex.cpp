#include "platform/NamedMutex.h"

#include "platform/RuntimeFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Opens (creating when missing) the lock file. Close-on-exec, so a program we start never
// inherits the lock and keeps the mutex after we end.
int OpenLockFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw NamedMutexError(("Cannot open the lock file " + path + " (" +
                               QString::fromLocal8Bit(std::strerror(errno)) + ")")
                                  .toStdString());
    return fd;
}

int FlockRetrying(int fd, int operation) {
    int result;
    while ((result = ::flock(fd, operation)) != 0 && errno == EINTR) {
    }
    return result;
}

enum class LockTry { Taken, Held, Failed };

// Takes the exclusive lock when no owner holds it. A shared lock is only ever an Exists
// probe that lets go at once, so while only shared locks stand in the way it retries for a
// few milliseconds instead of calling the mutex held. Failed: the file system cannot lock.
LockTry TryLock(int fd) {
    for (int attempt = 0;; ++attempt) {
        if (FlockRetrying(fd, LOCK_EX | LOCK_NB) == 0)
            return LockTry::Taken;
        if (errno != EWOULDBLOCK)
            return LockTry::Failed;
        if (FlockRetrying(fd, LOCK_SH | LOCK_NB) != 0)
            return errno == EWOULDBLOCK ? LockTry::Held : LockTry::Failed;  // an owner holds it exclusively
        FlockRetrying(fd, LOCK_UN);
        if (attempt >= 100)
            return LockTry::Held;
        ::usleep(200);
    }
}

}  // namespace

QString NamedMutex::LockFilePath(const QString& name) {
    return RuntimeFolder() + "/mutex-" + RuntimeFileName(name) + ".lock";
}

std::optional<NamedMutex> NamedMutex::TryAcquire(const QString& name) {
    return AcquireWithTimeout(name, 0);
}

std::optional<NamedMutex> NamedMutex::AcquireWithTimeout(const QString& name, int timeout_ms) {
    const int fd = OpenLockFile(LockFilePath(name));
    QDeadlineTimer deadline(std::max(timeout_ms, 0));
    while (TryLock(fd) != LockTry::Taken) {
        if (deadline.hasExpired()) {
            ::close(fd);
            return std::nullopt;
        }
        QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 1, 50)));
    }
    return NamedMutex(name, fd);
}

std::optional<NamedMutex> NamedMutex::TryAcquireFile(const QString& path) {
    const int fd = OpenLockFile(path);
    const LockTry result = TryLock(fd);
    const int error = errno;
    if (result == LockTry::Taken)
        return NamedMutex(path, fd);
    ::close(fd);
    if (result == LockTry::Held)
        return std::nullopt;
    throw NamedMutexError(("Cannot lock the file " + path + " (" + QString::fromLocal8Bit(std::strerror(error)) + ")")
                              .toStdString());
}

bool NamedMutex::Exists(const QString& name) {
    const QString path = LockFilePath(name);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;  // never created, so never held
    const bool held = FlockRetrying(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // drops the shared lock we may have taken
    return held;
}

NamedMutex::NamedMutex(NamedMutex&& other) noexcept : name_(std::move(other.name_)), fd_(other.fd_) {
    other.fd_ = -1;
}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        name_ = std::move(other.name_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

NamedMutex::~NamedMutex() {
    if (fd_ >= 0)
        ::close(fd_);
}
