#pragma once
// The user's places: the drives and folders the program offers a user to pick,
// in the music file search's folder tree and in every list of drives it shows.
// Pseudo and virtual file systems, RAM disks (/dev/shm, a tmpfs on /sys/fs/cgroup)
// and bind mounts of single files hold no music and are never offered; the drive
// table itself keeps every drive, as the records need them.
#include "platform/DriveTable.h"

#include <QList>
#include <QString>
#include <QStringList>

// The drives a user keeps files on, in table order, each once: the root, the
// drive of the home folder (when given) and the mounted media (under /media,
// /run/media and /mnt).
QList<DriveInfo> UserDrives(const QList<DriveInfo>& drives, const QString& home);

// The places in the order the tree shows them: home (when given and not the
// root), the media drives in table order, the root. A place is never repeated.
QStringList ExplorerPlaces(const QList<DriveInfo>& drives, const QString& home);
