#pragma once
// The machine's drives: the mount table of /proc/self/mountinfo, the type from the
// file system and its block device's /sys entry, label and UUID from the udev links
// in /dev/disk, readiness and free space from statvfs.
//
// The mount table is read once and kept: it is read again only when the kernel
// reports a change of it (a poll of the open mountinfo file, made at most every
// 100 ms), so a lookup per file costs a prefix match and one statvfs, and none
// for a file just opened (DriveOfOpenedFile). Type, label and serial are found once per
// mount and kept while that mount stays. Safe to call from any thread.
#include "platform/DriveTable.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class LinuxDriveTable : public DriveTable {
public:
    // Where the mount table comes from. Read gives the whole text; Changed tells
    // whether the table may differ from the last Read (true when it cannot tell).
    struct MountSource {
        std::function<QByteArray()> Read;
        std::function<bool()> Changed;
    };

    // The machine's own table.
    LinuxDriveTable();
    // A table from another source, for tests.
    explicit LinuxDriveTable(MountSource source);
    ~LinuxDriveTable() override;
    LinuxDriveTable(const LinuxDriveTable&) = delete;
    LinuxDriveTable& operator=(const LinuxDriveTable&) = delete;

    QList<DriveInfo> Drives() const override;
    std::optional<DriveInfo> Drive(const QString& mount_point) const override;
    std::optional<DriveInfo> DriveOf(const QString& path) const override;
    std::optional<DriveInfo> DriveOfOpenedFile(const QString& path) const override;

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
    struct Mount {
        MountEntry entry;
        DriveInfo facts; // all but readiness and free space
    };

    // The kept table, read again when the source reports a change. Caller holds mutex_.
    const QList<Mount>& CurrentMounts() const;
    // The drive with its readiness and free space, asked of the file system now.
    static DriveInfo WithState(DriveInfo drive);
    // The kept facts of the drive the path lies on, if any.
    std::optional<DriveInfo> KeptDriveOf(const QString& path) const;

    MountSource source_;
    struct PollHandle;
    std::unique_ptr<PollHandle> poll_;
    mutable std::mutex mutex_;
    mutable bool loaded_ = false;
    mutable QList<Mount> mounts_; // in table order
    mutable QList<qsizetype> by_length_; // indexes into mounts_, longest mount point first
};
