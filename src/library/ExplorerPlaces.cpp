/*
 * Narrows a drive table to the drives worth offering, then turns them into folder paths.
 * ExplorerPlaces takes its drives from UserDrives but uses only the mounted media among them,
 * because it adds the home folder and the root itself.
 */
#include "library/ExplorerPlaces.h"

#include <QFileInfo>

namespace {

bool IsMediaMount(const DriveInfo& drive) {
    for (const char* root : {"/media", "/run/media", "/mnt"})
        if (PathIsOnDrive(drive.mount_point, QLatin1String(root)))
            return true;
    return false;
}

// RAM disks are scratch space, and a bind mount of a single file is no folder to open.
bool CanHoldMusic(const DriveInfo& drive) {
    if (drive.type == DriveType::RamDisk)
        return false;
    const QFileInfo info(drive.mount_point);
    // A mount point that does not exist passes; only one that exists and is no folder is refused.
    return !info.exists() || info.isDir();
}

QString HomeDrive(const QList<DriveInfo>& drives, const QString& home) {
    if (home.isEmpty())
        return {};
    QStringList mount_points;
    for (const DriveInfo& drive : drives)
        mount_points.append(drive.mount_point);
    return DriveOfPath(NormalMountPoint(home), mount_points);
}

} // namespace

QList<DriveInfo> UserDrives(const QList<DriveInfo>& drives, const QString& home) {
    const QString home_drive = HomeDrive(drives, home);
    QList<DriveInfo> user_drives;
    QStringList seen;
    for (const DriveInfo& drive : drives) {
        const bool place = drive.mount_point == QLatin1String("/") || drive.mount_point == home_drive ||
                           IsMediaMount(drive);
        // A drive enters seen only once accepted, so a refused row does not block a later row with
        // the same mount point.
        if (!place || !CanHoldMusic(drive) || seen.contains(drive.mount_point))
            continue;
        seen.append(drive.mount_point);
        user_drives.append(drive);
    }
    return user_drives;
}

QStringList ExplorerPlaces(const QList<DriveInfo>& drives, const QString& home) {
    QStringList places;
    const QString home_place = home.isEmpty() ? QString() : NormalMountPoint(home);
    // A home of "/" is left out here, since the root is appended last in every case, even for an
    // empty drive table.
    if (!home_place.isEmpty() && home_place != QLatin1String("/"))
        places.append(home_place);
    // The home folder and the root stand for their own drives.
    for (const DriveInfo& drive : UserDrives(drives, home))
        if (IsMediaMount(drive) && !places.contains(drive.mount_point))
            places.append(drive.mount_point);
    places.append(QStringLiteral("/"));
    return places;
}
