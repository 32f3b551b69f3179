#include "platform/AtomicFile.h"

#include "platform/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

// The temporary's name beside target, without mkstemp's six characters.
QString TempPrefix(const QFileInfo& target) { return "." + target.fileName() + ".tmp-"; }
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

QStringList RemoveAtomicSaveLeftovers(const QString& path) {
    QStringList removed;
    QFileInfo target;
    try {
        target = QFileInfo(AtomicWriteTarget(path));
    } catch (const FileError&) {
        return removed;
    }
    const QString prefix = TempPrefix(target);
    const QDir folder = target.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix) || !IsTempSuffix(QStringView(name).sliced(prefix.size())))
            continue;
        const QString file = folder.filePath(name);
        const QByteArray native = QFile::encodeName(file);
        // Only a plain file of our own: never a link, nor another user's file.
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlink(native.constData()) == 0)
            removed.append(file);
    }
    return removed;
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes, DiskWait wait) {
    // A linked file stays linked: the file it leads to is the one replaced.
    const QFileInfo info(AtomicWriteTarget(path));
    const QByteArray target = QFile::encodeName(info.filePath());
    QByteArray temp_name = QFile::encodeName(info.absolutePath() + "/" + TempPrefix(info) + "XXXXXX");

    const int fd = ::mkstemp(temp_name.data());
    if (fd < 0)
        throw FileError(path, SystemReason("Cannot create a temporary file beside the file", errno));
    TempFileGuard guard(temp_name, fd);

    mode_t mode = 0;
    struct stat old_stat {};
    if (::stat(target.constData(), &old_stat) == 0) {
        mode = old_stat.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(guard.fd(), mode) != 0)
        throw FileError(path, SystemReason("Cannot set the permissions of the temporary file", errno));

    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(guard.fd(), data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(path, SystemReason("Cannot write the file", errno));
        }
        data += written;
        left -= written;
    }
    if (wait == DiskWait::Wait && ::fsync(guard.fd()) != 0)
        throw FileError(path, SystemReason("Cannot flush the file to the disk", errno));
    if (const int error = guard.Close(); error != 0)
        throw FileError(path, SystemReason("Cannot close the file", error));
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
