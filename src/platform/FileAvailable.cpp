#include "platform/FileAvailable.h"

#include "platform/DriveTable.h"

#include <QFileInfo>

bool FileAvailable(const QString& path) {
    const std::optional<DriveInfo> drive = CurrentDriveTable().DriveOf(path);
    return drive && drive->ready && QFileInfo(path).isFile();
}
