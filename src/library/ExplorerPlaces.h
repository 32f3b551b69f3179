#pragma once
// The places the folder tree of the music file search offers: the user's home
// folder, the mounted media (under /media, /run/media and /mnt) and the root.
// Pseudo and virtual file systems hold no music and are never offered; the
// drive table itself keeps every drive, as the records need them.
#include "platform/DriveTable.h"

#include <QList>
#include <QString>
#include <QStringList>

// The places in the order the tree shows them: home (when given and not the
// root), the media drives in table order, the root. A place is never repeated.
QStringList ExplorerPlaces(const QList<DriveInfo>& drives, const QString& home);
