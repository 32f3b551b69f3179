#include "platform/AtomicFile.h"

#include "platform/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(const char* what, int error_number) {
    return QString::fromLatin1(what) + " (" + QString::fromLocal8Bit(std::strerror(error_number)) + ")";
}

// Removes the temporary unless released; keeps every failure path from leaking it.
class TempFileGuard {
public:
    TempFileGuard(QByteArray name, int fd) : name_(std::move(name)), fd_(fd) {}
    ~TempFileGuard() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.isEmpty())
            ::unlink(name_.constData());
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    int fd() const { return fd_; }
    // Closes the descriptor; returns the errno of a failed close, 0 on success.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }
    void Release() { name_.clear(); }

private:
    QByteArray name_;
    int fd_;
};

// Closes a descriptor (when there is one) at the end of its scope.
class DescriptorHold {
public:
    explicit DescriptorHold(int fd) : fd_(fd) {}
    ~DescriptorHold() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DescriptorHold(const DescriptorHold&) = delete;
    DescriptorHold& operator=(const DescriptorHold&) = delete;

private:
    int fd_;
};

// A large file replaced by a rename loses its last link there, and freeing its
// pages and blocks takes tens of milliseconds: it is held open across the
// rename and let go on a thread of its own, so that the writer does not wait.
class ReplacedFileHold {
public:
    static constexpr off_t kLargeFile = off_t(1) << 20;

    // old_stat: the target's, null when there is none.
    ReplacedFileHold(const QByteArray& target, const struct stat* old_stat) {
        if (old_stat && S_ISREG(old_stat->st_mode) && old_stat->st_nlink == 1 && old_stat->st_size >= kLargeFile)
            fd_ = ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    }
    ~ReplacedFileHold() {
        if (fd_ < 0)
            return;
        try {
            std::thread([fd = fd_] { ::close(fd); }).detach();
        } catch (const std::system_error&) {
            ::close(fd_);
        }
    }
    ReplacedFileHold(const ReplacedFileHold&) = delete;
    ReplacedFileHold& operator=(const ReplacedFileHold&) = delete;

private:
    int fd_ = -1;
};

// With the wait for the disk, a large file is written in pieces and the disk
// is set to writing each one at once, so that little is left for the wait.
constexpr qsizetype kWritePiece = qsizetype(4) << 20;

off_t PageSize() {
    static const off_t size = std::max<off_t>(::sysconf(_SC_PAGESIZE), 1);
    return size;
}

// The temporary's name beside target, without mkstemp's six characters.
QString TempPrefix(const QString& file_name, const char* mark) {
    return "." + file_name + "." + QLatin1String(mark) + "-";
}
constexpr int kTempSuffixLength = 6;  // the "XXXXXX" of mkstemp

bool IsTempSuffix(QStringView suffix) {
    if (suffix.size() != kTempSuffixLength)
        return false;
    for (const QChar c : suffix) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

}  // namespace

QString AtomicWriteTarget(const QString& path) {
    QString target = path;
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        target = info.symLinkTarget();
    }
    throw FileError(path, QStringLiteral("Too many levels of symbolic links"));
}

QString AtomicSaveTarget(QStringView temp_name, const char* mark) {
    const QLatin1String tail(mark);
    // "." name "." mark "-" XXXXXX, the name not empty
    const qsizetype fixed = 1 + 1 + tail.size() + 1 + kTempSuffixLength;
    if (temp_name.size() <= fixed || !temp_name.startsWith(u'.'))
        return {};
    const qsizetype name_end = temp_name.size() - (fixed - 1);
    const QStringView rest = temp_name.sliced(name_end);
    if (!rest.startsWith(u'.') || !rest.sliced(1).startsWith(tail) || rest[1 + tail.size()] != u'-' ||
        !IsTempSuffix(rest.sliced(2 + tail.size())))
        return {};
    return temp_name.sliced(1, name_end - 1).toString();
}

bool RemoveAtomicSaveLeftover(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // Only a plain file of our own: never a link, nor another user's file.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool removed = false;
    // A write that runs holds its temporary locked; a killed one let go of it. A file
    // system without locks gives no such guard, and its leftovers go all the same.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK))
        removed = ::unlink(native.constData()) == 0;
    ::close(fd);
    return removed;
}

QStringList RemoveAtomicSaveLeftovers(const QString& path, const char* mark) {
    QStringList removed;
    QFileInfo target;
    try {
        target = QFileInfo(AtomicWriteTarget(path));
    } catch (const FileError&) {
        return removed;
    }
    const QString prefix = TempPrefix(target.fileName(), mark);
    const QDir folder = target.absoluteDir();
    for (const QString& name : folder.entryList({prefix + "*"}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix) || AtomicSaveTarget(name, mark) != target.fileName())
            continue;
        const QString file = folder.filePath(name);
        if (RemoveAtomicSaveLeftover(file))
            removed.append(file);
    }
    return removed;
}

QStringList RemoveAtomicSaveLeftoversIn(const QString& folder_path) {
    QStringList removed;
    const QDir folder(folder_path);
    for (const QString& name : folder.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (AtomicSaveTarget(name).isEmpty())
            continue;
        const QString file = folder.filePath(name);
        if (RemoveAtomicSaveLeftover(file))
            removed.append(file);
    }
    return removed;
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes, DiskWait wait) {
    bool given = false;
    WriteFileAtomicallyInPieces(
        path,
        [&]() -> QByteArrayView {
            if (given)
                return {};
            given = true;
            return bytes;
        },
        wait);
}

void WriteFileAtomicallyInPieces(const QString& path, const std::function<QByteArrayView()>& next_piece,
                                 DiskWait wait, const char* mark) {
    // A linked file stays linked: the file it leads to is the one replaced.
    const QFileInfo info(AtomicWriteTarget(path));
    const QByteArray target = QFile::encodeName(info.filePath());
    QByteArray temp_name = QFile::encodeName(info.absolutePath() + "/" + TempPrefix(info.fileName(), mark) + "XXXXXX");

    const int fd = ::mkstemp(temp_name.data());
    if (fd < 0)
        throw FileError(path, SystemReason("Cannot create a temporary file beside the file", errno));
    TempFileGuard guard(temp_name, fd);
    // Held until the rename, so no removal of leftovers takes it meanwhile; a copy of
    // the descriptor keeps the lock once the file is closed. A file system without
    // locks only loses that guard.
    ::flock(guard.fd(), LOCK_EX | LOCK_NB);
    const DescriptorHold lock(::dup(guard.fd()));

    mode_t mode = 0;
    struct stat old_stat {};
    const bool replaces = ::stat(target.constData(), &old_stat) == 0;
    if (replaces) {
        mode = old_stat.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(guard.fd(), mode) != 0)
        throw FileError(path, SystemReason("Cannot set the permissions of the temporary file", errno));

    off_t offset = 0;
    // Where the disk was last set writing: whole pages only, so that no page
    // is written twice, once before and once after the rest of it came.
    off_t started = 0;
    for (QByteArrayView bytes = next_piece(); !bytes.isEmpty(); bytes = next_piece()) {
        const char* data = bytes.data();
        qsizetype left = bytes.size();
        while (left > 0) {
            const qsizetype piece = wait == DiskWait::Wait ? std::min(left, kWritePiece) : left;
            const ssize_t written = ::write(guard.fd(), data, static_cast<size_t>(piece));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                throw FileError(path, SystemReason("Cannot write the file", errno));
            }
            data += written;
            left -= written;
            offset += written;
#if defined(SYNC_FILE_RANGE_WRITE)
            // Advice only: a failure of the disk is reported by the fsync below.
            const off_t whole_pages = offset - offset % PageSize();
            if (wait == DiskWait::Wait && whole_pages - started >= kWritePiece) {
                ::sync_file_range(guard.fd(), started, whole_pages - started, SYNC_FILE_RANGE_WRITE);
                started = whole_pages;
            }
#endif
        }
    }
    if (wait == DiskWait::Wait && ::fsync(guard.fd()) != 0)
        throw FileError(path, SystemReason("Cannot flush the file to the disk", errno));
    if (const int error = guard.Close(); error != 0)
        throw FileError(path, SystemReason("Cannot close the file", error));
    const ReplacedFileHold hold(target, replaces ? &old_stat : nullptr);
    if (::rename(temp_name.constData(), target.constData()) != 0)
        throw FileError(path, SystemReason("Cannot replace the file", errno));
    guard.Release();
    if (wait == DiskWait::NoDiskWait)
        return;

    // Make the rename itself durable; a failure here leaves the new file in place, so it is not an error.
    const int dir_fd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
}
