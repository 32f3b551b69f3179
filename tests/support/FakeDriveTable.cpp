/*
 * Keeps two lists of drives, mounted and offline, and moves entries between them as tests unmount
 * and remount volumes. Every entry to the mounted list goes through Add, which keeps one drive per
 * normalised mount point. The scoped guard puts such a table in place of the current one and later
 * restores it.
 */
#include "support/FakeDriveTable.h"

namespace {

qsizetype IndexOf(const QList<DriveInfo>& drives, const QString& mount_point) {
    const QString wanted = NormalMountPoint(mount_point);
    // Searched from the end, so that of several volumes taken offline from one mount point the
    // last is found.
    for (qsizetype i = drives.size() - 1; i >= 0; --i)
        if (NormalMountPoint(drives[i].mount_point) == wanted)
            return i;
    return -1;
}

} // namespace

void FakeDriveTable::Add(const DriveInfo& drive) {
    DriveInfo kept = drive;
    kept.mount_point = NormalMountPoint(drive.mount_point);
    const qsizetype i = IndexOf(mounted_, kept.mount_point);
    if (i >= 0)
        mounted_[i] = kept;
    else
        mounted_.append(kept);
}

void FakeDriveTable::Add(const QString& mount_point, DriveType type, const QString& label, quint32 serial) {
    DriveInfo drive;
    drive.mount_point = mount_point;
    drive.type = type;
    drive.label = label;
    drive.serial = serial;
    drive.ready = true;
    // 1 << 30 still fits a 32-bit int.
    drive.free_bytes = 1 << 30;
    Add(drive);
}

bool FakeDriveTable::SetReady(const QString& mount_point, bool ready) {
    const qsizetype i = IndexOf(mounted_, mount_point);
    if (i < 0)
        return false;
    mounted_[i].ready = ready;
    return true;
}

bool FakeDriveTable::TakeOffline(const QString& mount_point) {
    const qsizetype i = IndexOf(mounted_, mount_point);
    if (i < 0)
        return false;
    offline_.append(mounted_.takeAt(i));
    return true;
}

bool FakeDriveTable::BringBack(const QString& old_mount_point, const QString& new_mount_point) {
    const qsizetype i = IndexOf(offline_, old_mount_point);
    if (i < 0)
        return false;
    DriveInfo drive = offline_.takeAt(i);
    if (!new_mount_point.isEmpty())
        drive.mount_point = new_mount_point;
    // A drive already mounted there is replaced and not kept offline.
    Add(drive);
    return true;
}

QList<DriveInfo> FakeDriveTable::Drives() const { return mounted_; }

// The previous table is read before the new one is set. Guards must end in reverse order, and the
// table must outlive its guard.
ScopedDriveTable::ScopedDriveTable(DriveTable& table) : previous_(&CurrentDriveTable()) {
    SetCurrentDriveTable(&table);
}

ScopedDriveTable::~ScopedDriveTable() { SetCurrentDriveTable(previous_); }
