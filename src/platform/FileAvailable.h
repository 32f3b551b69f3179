#pragma once
#include <QString>

// True when the file can be opened now: the path is absolute, the drive it lies on
// (CurrentDriveTable().DriveOf) is mounted and ready, and a file (not a folder) is
// there. Network drives count like any other. A relative path is never available.
// Never throws; any thread.
bool FileAvailable(const QString& path);

// The drive part of FileAvailable: the path lies on a drive that is mounted and ready.
bool FileDriveReady(const QString& path);

// FileDriveReady for the path of a file the caller has just opened, which proved its
// drive ready (DriveTable::DriveOfOpenedFile): most tables need not ask the file
// system again.
bool OpenedFileDriveReady(const QString& path);
