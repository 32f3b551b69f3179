/*
 * Answers which mounted drive a path lies on, and moves paths from one mount point to another. The
 * lookups go through the installed table, or a static Linux table when none is installed, and
 * build on that table's Drives(). PathIsOnDrive makes the match for them all, on cleaned paths and
 * whole components, and the longest matching mount point wins. Nothing is cached here, so each
 * lookup lists the drives again.
 */
#include "platform/DriveTable.h"

#include "platform/LinuxDriveTable.h"

#include <QDir>
#include <atomic>

namespace {

std::atomic<DriveTable*> current_table{nullptr};

DriveTable& RealDriveTable() {
    static LinuxDriveTable table;
    return table;
}

// What follows the mount point in a path on that drive: "" or "/rest".
QString RestAfterMount(const QString& clean_path, const QString& mount) {
    // The root mount is itself the leading "/", so cutting its length off "/music/x" would lose
    // the slash that the rest must keep. For "/media/a", cutting 8 characters off "/media/a/x"
    // leaves "/x".
    return mount == "/" ? (clean_path == "/" ? QString() : clean_path) : clean_path.mid(mount.size());
}

} // namespace

bool IsCleanAbsolutePath(QStringView path) {
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    const qsizetype size = path.size();
    if (size == 1)
        return true;
    if (path.endsWith(QLatin1Char('/')))
        return false;
    for (qsizetype i = 0; i < size;) {
        // path[i] is a "/"; the component behind it ends at the next one.
        qsizetype end = i + 1;
        while (end < size && path[end] != QLatin1Char('/'))
            ++end;
        const qsizetype length = end - i - 1;
        // Only the exact components "." and ".." are refused; names such as ".a" or "..." pass.
        // path[i + 2] is read only when the length is 2, so it stays inside the path.
        if (length == 0 || (length <= 2 && path[i + 1] == QLatin1Char('.')
                            && (length == 1 || path[i + 2] == QLatin1Char('.'))))
            return false;
        i = end;
    }
    return true;
}

QString CleanPath(const QString& path) {
    return IsCleanAbsolutePath(path) ? path : QDir::cleanPath(path);
}

std::optional<DriveInfo> DriveTable::Drive(const QString& mount_point) const {
    const QString wanted = NormalMountPoint(mount_point);
    for (const DriveInfo& drive : Drives())
        if (NormalMountPoint(drive.mount_point) == wanted)
            return drive;
    return std::nullopt;
}

std::optional<DriveInfo> DriveTable::DriveOf(const QString& path) const {
    std::optional<DriveInfo> best;
    // Lengths are compared in normal form, so a trailing "/" gives a mount point no advantage. On
    // a tie the drive listed first stays.
    for (const DriveInfo& drive : Drives())
        if (PathIsOnDrive(path, drive.mount_point)
            && (!best || NormalMountPoint(drive.mount_point).size() > NormalMountPoint(best->mount_point).size()))
            best = drive;
    return best;
}

std::optional<DriveInfo> DriveTable::DriveOfOpenedFile(const QString& path) const {
    return DriveOf(path);
}

DriveTable& CurrentDriveTable() {
    DriveTable* table = current_table.load();
    return table ? *table : RealDriveTable();
}

void SetCurrentDriveTable(DriveTable* table) { current_table.store(table); }

QString NormalMountPoint(const QString& mount_point) {
    if (mount_point.isEmpty())
        return {};
    return CleanPath(mount_point);
}

bool PathIsOnDrive(const QString& path, const QString& mount_point) {
    if (!path.startsWith('/') || !mount_point.startsWith('/'))
        return false;
    const QString clean_path = CleanPath(path);
    const QString mount = NormalMountPoint(mount_point);
    // Root needs its own answer: the test below would look for a "/" at position 1, which "/music"
    // does not have.
    if (mount == "/")
        return true;
    // The size test must come before at(), which would otherwise read past the end when the path
    // is the mount point itself. For "/media/ab/x" against "/media/a" the prefix matches, but the
    // character at 8 is "b", so the path is not on that drive.
    return clean_path.startsWith(mount)
           && (clean_path.size() == mount.size() || clean_path.at(mount.size()) == '/');
}

QString DriveOfPath(const QString& path) {
    const std::optional<DriveInfo> drive = CurrentDriveTable().DriveOf(path);
    return drive ? NormalMountPoint(drive->mount_point) : QString();
}

QString DriveOfPath(const QString& path, const QStringList& mount_points) {
    QString best;
    for (const QString& mount_point : mount_points)
        if (PathIsOnDrive(path, mount_point) && (best.isEmpty() || NormalMountPoint(mount_point).size() > best.size()))
            best = NormalMountPoint(mount_point);
    return best;
}

QString ReplaceDriveOfPath(const QString& path, const QString& old_mount, const QString& new_mount) {
    if (!PathIsOnDrive(path, old_mount) || !new_mount.startsWith('/'))
        return path;
    const QString rest = RestAfterMount(QDir::cleanPath(path), NormalMountPoint(old_mount));
    const QString base = NormalMountPoint(new_mount);
    // Joining to root would double the slash: "/media/a/x.mp3" moved to "/" is just the rest,
    // "/x.mp3". An empty rest means the path was the old mount point, which becomes "/".
    if (base == "/")
        return rest.isEmpty() ? QStringLiteral("/") : rest;
    return base + rest;
}
