#include "platform/FileAvailable.h"

#include "platform/DriveTable.h"
#include "platform/VolumeName.h"

#include <QFileInfo>

bool FileAvailable(const QString& path) {
    const std::optional<DriveInfo> drive = CurrentDriveTable().DriveOf(path);
    return drive && VolumeNameOf(*drive, drive->mount_point) != QLatin1String(NotReadyVolume) && QFileInfo(path).isFile();
}
