#pragma once
// The library's volumes and their online state. A record remembers the volume its
// file lies on (field 36) and the drive type (field 27); VolumeList keeps one line
// per volume the records know, with its online flag and the mount point ("drive
// letter") it was last seen on. The update looks for the volumes in the polled
// drives and, when one turned up under another mount point, moves its records'
// paths there. User-interface thread only.
#include "library/LibraryDatabase.h"

#include <QString>
#include <QStringList>
#include <functional>

// Drive type of the drive mounted exactly at mount_point, as decimal text:
// "0" undetermined, "1" nothing mounted there, "2" removable, "3" fixed,
// "4" network, "5" CD-ROM, "6" RAM disk.
QString MyGetDriveType(const QString& mount_point);

// One VolumeList line: the four fields, each followed by a TAB.
QString VolumeLine(const QString& name, const QString& online, const QString& type,
                   const QString& drive);

// The polled drives as stored in [OfflineTracks] DriveList: the mount points
// joined by ";", each with "%", ";", control characters and a trailing blank
// written as "%" and two hex digits ("/media/a;b " is "/media/a%3Bb%20"), so
// blanks and commas stay as they are and every mount point comes back whole.
QString DriveListText(const QStringList& mount_points);
// The inverse. Entries that are not absolute paths (the drive letters of an
// old Windows setting) and repeats are dropped; a "%" without two hex digits
// behind it stays a "%".
QStringList ParseDriveList(const QString& text);

class LibraryVolumes {
public:
    // db must outlive this object.
    explicit LibraryVolumes(LibraryDatabase& db) : db_(db) {}

    // The volume table: one line per distinct combination of volume name,
    // online flag, drive type and mount point among the records (lines that
    // differ in case only count once, the first met stays), sorted ignoring
    // case. Cleared when the database closes.
    QStringList VolumeList;
    // The mount points whose volumes the update looks for, in order (see
    // DriveListText for their stored form).
    QStringList PolledDrives;

    // Rebuilds VolumeList from all records, and appends each line's mount point
    // to PolledDrives when it is not there yet. A record's mount point is the
    // longest of the polled drives and the drives mounted now that holds its
    // path, leaving out a ready fixed drive holding another volume than the
    // record's (such a volume never moves away: the record's own file system is
    // not mounted now and lay beneath it); empty when none is left, and the
    // update then leaves that record's path where it is.
    // A record still named UnidentifiedVolume (stored by an earlier run for any
    // drive without label or serial) whose longest mount point holds such a
    // drive now takes that drive's name, so each of those volumes keeps its own
    // records; one whose drive is not mounted now keeps the old name till then.
    void MakeVolumeList();

    // False when the database is not open or no line has that name; else
    // whether the first line of exactly that name is online.
    bool GetVolumeOnlineStatus(const QString& name) const;

    // Brings the online state up to date: the first line of a volume found in
    // a polled drive becomes online with that drive as its mount point (a
    // second drive with a volume of the same name goes to the next line of that
    // name); every other line goes offline. For the records of each changed
    // volume, field 21 takes the line's flag and the path in field 18 moves
    // from the mount point the volume was known on to the new one. The new
    // VolumeList is installed only after every record was updated, and then the
    // availability handler runs. Returns true when a line changed; false, with
    // nothing changed, when the database is not open or an update is already
    // running (a call from inside one). An exception midway ends the update
    // without a message, returns false and leaves VolumeList as it was, so the
    // next update does the records again.
    bool UpdateDBVolumeStatus();

    // Called after an update changed records: the play list refreshes its
    // availability icons.
    void SetAvailabilityChangedHandler(std::function<void()> handler) {
        availability_changed_ = std::move(handler);
    }
    // Called before each record the update changes, with its row; a test uses
    // it to fail an update midway.
    void SetRecordUpdateHook(std::function<void(int row)> hook) { record_update_hook_ = std::move(hook); }

    // Rebuilds VolumeList (MakeVolumeList) when the database is open and the
    // drives mounted now are not those of the last build (a drive mounted,
    // removed or mounted elsewhere); true when it did.
    bool RebuildIfDrivesChanged();

private:
    LibraryDatabase& db_;
    bool updating_ = false;
    // The mount points at the last build, sorted.
    QStringList built_drives_;
    std::function<void()> availability_changed_;
    std::function<void(int row)> record_update_hook_;
};
