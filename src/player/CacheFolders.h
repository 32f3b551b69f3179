#pragma once
// Where the track cache keeps its copies. On the drive that holds the user's own cache
// folder ($XDG_CACHE_HOME, else ~/.cache) they go in its "velorand" folder. On any other
// drive they go in "VLCache-<user id>" at the top of the mount, made by the user for
// the user alone, as per-user trash folders are kept on removable media: it needs no
// folder shared with others, which a user could not make on a mount owned by root and
// in which one user's program would see another's copies.
#include "platform/DriveTable.h"

#include <QList>
#include <QString>
#include <QStringList>

// The user's own cache folder of the program, with a trailing "/":
// "$XDG_CACHE_HOME/velorand/" when XDG_CACHE_HOME is an absolute path, else
// "<home>/.cache/velorand/" (HOME, or the password entry's home folder when HOME is no
// absolute path). Read from the environment on each call.
QString UserCacheFolder();

// The mount point of the drive UserCacheFolder lies on in the current drive table
// (the default cache drive); "/" when no drive holds it.
QString UserCacheDrive();

// The cache folder on the drive mounted at mount_point, with its trailing "/":
// UserCacheFolder on UserCacheDrive, else "<mount point>/VLCache-<user id>/".
QString CacheFolderOnDrive(const QString& mount_point);

// Makes folder with its missing parents, the folder itself for the user only (mode
// 0700), and checks that what is there is a folder of this user and no link to one.
// Empty when it is; else the reason, as a sentence without the path.
QString MakeCacheFolder(const QString& folder);

// The message that names a cache folder MakeCacheFolder refused, with its reason.
QString CacheFolderFailureText(const QString& folder, const QString& reason);

// Whether the file or folder at path (not followed when a link) belongs to this user.
bool OwnedByUser(const QString& path);

// The drives the settings window offers for the cache: the user's cache drive, the
// drives of the places the folder tree of the music search offers (ExplorerPlaces of
// drives and home), and current when it is none of those; each once, in that order.
QStringList CacheDriveChoices(const QList<DriveInfo>& drives, const QString& home, const QString& current);
