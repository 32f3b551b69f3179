#include "library/ExplorerPlaces.h"

#include <QFileInfo>

namespace {

bool IsMediaMount(const DriveInfo& drive) {
    // RAM disks mounted there are scratch space, not media.
    if (drive.type == DriveType::RamDisk)
        return false;
    for (const char* root : {"/media", "/run/media", "/mnt"})
        if (PathIsOnDrive(drive.mount_point, QLatin1String(root)))
            return true;
    return false;
}

} // namespace

QStringList ExplorerPlaces(const QList<DriveInfo>& drives, const QString& home) {
    QStringList places;
    const QString home_place = home.isEmpty() ? QString() : NormalMountPoint(home);
    if (!home_place.isEmpty() && home_place != QLatin1String("/"))
        places.append(home_place);
    for (const DriveInfo& drive : drives) {
        // A bind mount of a single file is no folder to open.
        const QFileInfo info(drive.mount_point);
        if (!IsMediaMount(drive) || (info.exists() && !info.isDir()) || places.contains(drive.mount_point))
            continue;
        places.append(drive.mount_point);
    }
    places.append(QStringLiteral("/"));
    return places;
}
