#include "platform/RuntimeFolder.h"

#include "platform/HomeFolder.h"

#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString& OverridePath() {
    static QString path;
    return path;
}

QString DefaultPath() {
    const QString xdg = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (xdg.startsWith('/')) {
        QString base = xdg;
        while (base.size() > 1 && base.endsWith('/'))
            base.chop(1);
        return (base == "/" ? QString() : base) + "/velorand";
    }
    // A fixed name in a folder every user may write to could be taken first by another user;
    // the home folder is the user's own. The host name keeps machines that share one home
    // apart: a lock file or socket means nothing on another machine.
    const QString home = UserHomeFolder();
    if (home.isEmpty())
        throw RuntimeFolderError(QStringLiteral("~"), "Neither XDG_RUNTIME_DIR nor a home folder is set");
    return (home == "/" ? QString() : home) + "/.velorand-runtime-" + RuntimeFileName(QSysInfo::machineHostName());
}

QString SystemReason(const char* what, int error_number) {
    return QString::fromLatin1(what) + " (" + QString::fromLocal8Bit(std::strerror(error_number)) + ")";
}

void CheckFolder(const QString& path, const struct stat& st) {
    if (!S_ISDIR(st.st_mode))
        throw RuntimeFolderError(path, "The runtime folder is not a folder");
    if (st.st_uid != ::geteuid())
        throw RuntimeFolderError(path, "The runtime folder belongs to another user");
    if ((st.st_mode & 077) != 0)
        throw RuntimeFolderError(path, "The runtime folder is open to other users");
}

}  // namespace

QString RuntimeFolder() {
    const QString path = OverridePath().isEmpty() ? DefaultPath() : OverridePath();
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        CheckFolder(path, st);
        return path;
    }
    if (errno != ENOENT)
        throw RuntimeFolderError(path, SystemReason("Cannot examine the runtime folder", errno));
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw RuntimeFolderError(path, SystemReason("Cannot create the runtime folder", errno));
    // Whoever made it (we, or a racing process), it must pass the same checks.
    if (::lstat(native.constData(), &st) != 0)
        throw RuntimeFolderError(path, SystemReason("Cannot examine the runtime folder", errno));
    if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) != 0700)
        ::chmod(native.constData(), 0700);  // a umask may have taken the owner's own bits
    if (::lstat(native.constData(), &st) != 0)
        throw RuntimeFolderError(path, SystemReason("Cannot examine the runtime folder", errno));
    CheckFolder(path, st);
    return path;
}

void SetRuntimeFolderOverride(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    OverridePath() = trimmed;
}

QString RuntimeFileName(const QString& text) {
    QString out;
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            out += QChar(c);
        else
            out += QStringLiteral("%%1").arg(c, 2, 16, QChar('0')).toUpper();
    }
    return out;
}
