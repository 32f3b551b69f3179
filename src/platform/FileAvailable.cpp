#include "platform/FileAvailable.h"

#include "platform/DriveTable.h"
#include "platform/VolumeName.h"

#include <QFileInfo>

bool FileDriveReady(const QString& path) {
    const std::optional<DriveInfo> drive = CurrentDriveTable().DriveOf(path);
    return drive && VolumeNameOf(*drive, drive->mount_point) != QLatin1String(NotReadyVolume);
}

bool FileAvailable(const QString& path) {
    return FileDriveReady(path) && QFileInfo(path).isFile();
}
