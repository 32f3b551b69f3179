#pragma once
// Named mutexes between programs of this user: a lock file in the runtime folder held with
// flock. The system drops the lock when the holding process ends, however it ends, so a
// crashed run never leaves a mutex behind.
#include <QString>
#include <optional>
#include <stdexcept>

// A lock file that cannot be opened; what() names it and the reason.
class NamedMutexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NamedMutex {
public:
    // Owns the mutex when no one (in this or another process) holds it: the test and the
    // taking are one step, so of two programs starting at the same moment only one gets it.
    // nullopt when it is held. Throws RuntimeFolderError when the runtime folder is unusable
    // and NamedMutexError when the lock file cannot be opened.
    static std::optional<NamedMutex> TryAcquire(const QString& name);

    // As TryAcquire, but keeps trying (every 50 ms at most) for up to timeout_ms
    // milliseconds; nullopt when the mutex is still held then. Blocks the calling thread.
    static std::optional<NamedMutex> AcquireWithTimeout(const QString& name, int timeout_ms);

    // As TryAcquire, for a lock file at path (its folder must exist) outside the runtime
    // folder; name() is the path. Throws NamedMutexError when the file cannot be opened or
    // its file system cannot lock it, so a file system without locks is never taken as held.
    static std::optional<NamedMutex> TryAcquireFile(const QString& path);

    // True when the mutex is held now, by this process or another. Takes nothing (it holds
    // a shared lock for an instant, which TryAcquire tells apart from an owner).
    // A runtime folder that is unusable throws RuntimeFolderError.
    static bool Exists(const QString& name);

    // The lock file that stands for the mutex. Names are case-sensitive; any character is
    // allowed (characters other than letters, digits, '-' and '_' are escaped in the file name).
    static QString LockFilePath(const QString& name);

    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    // Releases the mutex. The lock file stays: removing it would let a second holder lock a
    // fresh file while a third still waits on the old one.
    ~NamedMutex();

    const QString& name() const noexcept { return name_; }

private:
    NamedMutex(QString name, int fd) : name_(std::move(name)), fd_(fd) {}

    QString name_;
    int fd_ = -1;
};
