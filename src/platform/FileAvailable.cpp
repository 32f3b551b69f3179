#include "platform/FileAvailable.h"

#include "platform/DriveTable.h"
#include "platform/VolumeName.h"

#include <QFileInfo>

namespace {

bool DriveReady(const std::optional<DriveInfo>& drive) {
    if (!drive || !drive->ready)
        return false;
    // A label that reads as the not-ready name counts as not ready; only a label
    // of that length can, so the volume name is made for no other.
    return QStringView(drive->label).trimmed().size() != QLatin1String(NotReadyVolume).size() ||
           VolumeNameOf(*drive, drive->mount_point) != QLatin1String(NotReadyVolume);
}

} // namespace

bool FileDriveReady(const QString& path) {
    return DriveReady(CurrentDriveTable().DriveOf(path));
}

bool OpenedFileDriveReady(const QString& path) {
    return DriveReady(CurrentDriveTable().DriveOfOpenedFile(path));
}

bool FileAvailable(const QString& path) {
    return FileDriveReady(path) && QFileInfo(path).isFile();
}
