#pragma once
// A drive table that tests fill with their own drives. Drives can be unmounted
// (taken offline) and mounted again, also under another mount point, the way a
// removable disc or a network share comes back in another drive.
#include "platform/DriveTable.h"

#include <QList>

class FakeDriveTable : public DriveTable {
public:
    // Mounts the drive, replacing one already at its mount point.
    void Add(const DriveInfo& drive);
    // Shorthand: a ready drive of the given type, label and serial, with 1 GiB free.
    void Add(const QString& mount_point, DriveType type, const QString& label = {}, quint32 serial = 0);

    // Mounted but not readable (a hung share, a drive without its medium) or readable again.
    // Returns false when nothing is mounted there.
    bool SetReady(const QString& mount_point, bool ready);

    // Unmounts the drive; the table remembers its volume for BringBack.
    // Returns false when nothing is mounted there.
    bool TakeOffline(const QString& mount_point);
    // Mounts the volume last taken offline from old_mount_point again, at
    // new_mount_point (the old one when empty). Returns false when none was taken offline there.
    bool BringBack(const QString& old_mount_point, const QString& new_mount_point = {});

    QList<DriveInfo> Drives() const override;

private:
    QList<DriveInfo> mounted_;
    QList<DriveInfo> offline_;
};

// Makes a table the current one for its lifetime, then restores the previous one.
class ScopedDriveTable {
public:
    explicit ScopedDriveTable(DriveTable& table);
    ~ScopedDriveTable();
    ScopedDriveTable(const ScopedDriveTable&) = delete;
    ScopedDriveTable& operator=(const ScopedDriveTable&) = delete;

private:
    DriveTable* previous_;
};
