#pragma once
// The machine's drives: the mount table of /proc/self/mountinfo, the type from the
// file system and its block device's /sys entry, label and UUID from the udev links
// in /dev/disk, readiness and free space from statvfs.
#include "platform/DriveTable.h"

#include <QByteArray>
#include <QList>
#include <QString>

class LinuxDriveTable : public DriveTable {
public:
    QList<DriveInfo> Drives() const override;
    std::optional<DriveInfo> Drive(const QString& mount_point) const override;
    std::optional<DriveInfo> DriveOf(const QString& path) const override;

    // One line of the mount table.
    struct MountEntry {
        QString mount_point;
        QString fs_type;
        QString device;    // the mount source, as given
        quint32 major = 0; // device number of the mounted file system
        quint32 minor = 0;
        bool operator==(const MountEntry&) const = default;
    };

    // Parses mountinfo text. Lines that do not have the form are skipped; of several
    // mounts on one mount point only the last (the visible one) stays, where its line is.
    // Kernel pseudo file systems (proc, sysfs, cgroup...) are left out: they hold no files.
    static QList<MountEntry> ParseMountInfo(const QByteArray& text);

    // The drive type of a file system; optical and removable describe its block device.
    static DriveType TypeOf(const QString& fs_type, bool optical, bool removable);

    // The serial of a UUID: its first eight hex digits ("1a2b-3c4d" gives 0x1A2B3C4D);
    // 0 when it has fewer.
    static quint32 SerialFromUuid(const QString& uuid);

private:
    DriveInfo Complete(const MountEntry& entry) const;
};
