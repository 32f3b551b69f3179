#pragma once
// The drives the program can see. On Linux a drive is a mounted file system and its
// "drive letter" is the mount point; a path lies on the drive with the longest mount
// point it is under. Everything the program asks about drives goes through the
// process-wide DriveTable, so tests can put their own drives in its place.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <optional>

// Drive type codes as the library stores them (record field 27).
enum class DriveType : int {
    Unknown = 0,
    NoRoot = 1,
    Removable = 2,
    Fixed = 3,
    Network = 4,
    CdRom = 5,
    RamDisk = 6,
};

struct DriveInfo {
    QString mount_point;            // the drive "letter": "/", "/media/usb"; never ends in "/" (but root)
    DriveType type = DriveType::Unknown;
    QString fs_type;                // "ext4", "vfat", "nfs4", ...
    QString device;                 // "/dev/sdb1", "//server/share", "tmpfs"
    QString label;                  // volume label, empty when it has none
    quint32 serial = 0;             // first eight hex digits of the file system's UUID; 0 when none
    bool ready = false;             // the file system can be read now
    qint64 free_bytes = 0;          // space free for the user, 0 when not ready

    bool operator==(const DriveInfo&) const = default;
};

class DriveTable {
public:
    virtual ~DriveTable() = default;

    // Every drive mounted now, read afresh on each call. Never throws.
    virtual QList<DriveInfo> Drives() const = 0;

    // The drive mounted exactly at mount_point (trailing "/" ignored); nullopt when
    // nothing is mounted there.
    virtual std::optional<DriveInfo> Drive(const QString& mount_point) const;

    // The drive an absolute path lies on: the longest mount point it is under, whole
    // components only. nullopt for a relative path or when no drive holds it.
    virtual std::optional<DriveInfo> DriveOf(const QString& path) const;

    // DriveOf for the path of a file the caller has just opened: the opening proved
    // the drive ready, so a table that can tell the drive without asking the file
    // system again gives it with ready set and free_bytes 0. This one asks as DriveOf.
    virtual std::optional<DriveInfo> DriveOfOpenedFile(const QString& path) const;
};

// The table the program uses: the machine's real one unless a test set its own.
// Safe to call from any thread.
DriveTable& CurrentDriveTable();
// Puts table in place of the current one (not owned; it must outlive its use);
// nullptr restores the real table.
void SetCurrentDriveTable(DriveTable* table);

// QDir::cleanPath(path), without its cost for a path that is clean already
// (absolute, no empty, "." or ".." component, no trailing "/"), as most are.
QString CleanPath(const QString& path);
// Whether CleanPath would leave the path as it is.
bool IsCleanAbsolutePath(QStringView path);

// The mount point as the table keeps it: cleaned, without a trailing "/" (but root).
QString NormalMountPoint(const QString& mount_point);

// True when the absolute path is mount_point itself or lies under it, whole
// components only: "/media/ab/x" is not on "/media/a". Case counts.
bool PathIsOnDrive(const QString& path, const QString& mount_point);

// The mount point of the drive the path lies on in the current table; empty when none.
QString DriveOfPath(const QString& path);
// The longest of mount_points the path lies on; empty when none. For drives that
// are not mounted now (the polled drives of an offline volume).
QString DriveOfPath(const QString& path, const QStringList& mount_points);

// The path with its old_mount prefix replaced by new_mount, whole components only:
// ("/media/a/x.mp3", "/media/a", "/mnt/b") gives "/mnt/b/x.mp3". A path not on
// old_mount (or a new_mount that is not absolute) is returned unchanged.
QString ReplaceDriveOfPath(const QString& path, const QString& old_mount, const QString& new_mount);
