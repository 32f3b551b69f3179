/*
 * Works out where cached copies go on a given drive, makes that folder and checks what it finds
 * there. UserCacheFolder is the anchor: the default drive is derived from it, and
 * CacheFolderOnDrive returns it unchanged when asked about that drive. MakeCacheFolder reports by
 * string, empty for success, and CacheFolderFailureText wraps a reason for display. No state is
 * kept here between calls.
 */
#include "player/CacheFolders.h"

#include "library/ExplorerPlaces.h"
#include "platform/DriveTable.h"
#include "platform/HomeFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString WithoutTrailingSlashes(QString path) {
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString HomeFolder() {
    const QString home = UserHomeFolder();
    return home.isEmpty() ? QStringLiteral("/") : home;
}

// The root is turned into an empty string first, so "/" and "x" give "/x" rather than "//x".
QString Below(const QString& folder, const QString& name) {
    return (folder == QLatin1String("/") ? QString() : folder) + u'/' + name;
}

QString SystemReason(int error_number) { return QString::fromLocal8Bit(std::strerror(error_number)); }

}  // namespace

QString UserCacheFolder() {
    const QString xdg = QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME"));
    const QString base = xdg.startsWith(u'/') ? WithoutTrailingSlashes(xdg) : Below(HomeFolder(), ".cache");
    return Below(CleanPath(base), QStringLiteral("velorand/"));
}

QString UserCacheDrive() {
    const QString drive = DriveOfPath(UserCacheFolder());
    return drive.isEmpty() ? QStringLiteral("/") : drive;
}

QString CacheFolderOnDrive(const QString& mount_point) {
    const QString drive = NormalMountPoint(mount_point.isEmpty() ? QStringLiteral("/") : mount_point);
    if (drive == UserCacheDrive())
        return UserCacheFolder();
    return Below(drive, QStringLiteral("VLCache-%1/").arg(::geteuid()));
}

QString MakeCacheFolder(const QString& folder) {
    // The trailing "/" has to go before lstat: with it the system would follow a link at the end
    // and report its target.
    const QString path = WithoutTrailingSlashes(CleanPath(folder));
    if (!path.startsWith(u'/'))
        return QStringLiteral("The path is not absolute");
    // Parent by parent, so the reason is that of the one that could not be made.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString made;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        made += u'/' + parts[i];
        const bool last = i == parts.size() - 1;
        const QByteArray native = QFile::encodeName(made);
        // EEXIST passes for whatever already bears the name. A plain file in the middle makes the
        // next mkdir fail, and one at the end is caught by the checks below; an existing folder
        // keeps its mode.
        if (::mkdir(native.constData(), last ? 0700 : 0777) != 0 && errno != EEXIST)
            return SystemReason(errno);
    }
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return SystemReason(errno);
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("It is not a folder");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("It belongs to another user");
    return QString();
}

QString CacheFolderFailureText(const QString& folder, const QString& reason) {
    return QStringLiteral("Cannot create the cache folder \"%1\": %2").arg(folder, reason);
}

bool OwnedByUser(const QString& path) {
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::geteuid();
}

QStringList CacheDriveChoices(const QList<DriveInfo>& drives, const QString& home, const QString& current) {
    QStringList mount_points;
    for (const DriveInfo& drive : drives)
        mount_points.append(drive.mount_point);
    QStringList choices;
    const auto add = [&](const QString& drive) {
        if (!drive.isEmpty() && !choices.contains(drive))
            choices.append(drive);
    };
    // Comes first so that it heads the list; add drops empty names and repeats, so the order of
    // these calls is the order offered.
    add(DriveOfPath(UserCacheFolder(), mount_points));
    for (const QString& place : ExplorerPlaces(drives, home))
        add(DriveOfPath(place, mount_points));
    add(current.isEmpty() ? QString() : NormalMountPoint(current));
    return choices;
}
