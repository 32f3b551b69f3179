#pragma once
// Windows shortcut (".lnk") files, read and written after the public Shell Link
// Binary File Format: the 0x4C-byte header, the LinkTargetIDList (skipped), LinkInfo
// with its VolumeID and the StringData strings. ExtraData blocks are ignored when
// reading and not written (a terminal block only).
//
// Stored paths are Windows paths ("E:\Music\a.mp3", "\\server\share\a.mp3") in links
// made on the original platform, and native paths in links this program rewrote.
#include "platform/DriveTable.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

// A file that is not a shortcut, or whose sizes or offsets leave its bounds.
class ShellLinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ShellLink {
public:
    // Header values, kept through a rewrite. Times are Windows FILETIMEs.
    quint32 file_attributes = 0;
    quint64 creation_time = 0;
    quint64 access_time = 0;
    quint64 write_time = 0;
    quint32 file_size = 0;
    qint32 icon_index = 0;
    quint32 show_command = 1; // SW_SHOWNORMAL
    quint16 hot_key = 0;

    // LinkInfo: the volume the target lay on and the target's path. The stored path is
    // local_base_path + common_path_suffix, or for a link to a share
    // net_name + "\" + common_path_suffix.
    bool has_volume = false;
    DriveType volume_drive_type = DriveType::Unknown;
    quint32 volume_serial = 0;
    QString volume_label;
    QString local_base_path;
    QString net_name;    // "\\server\share"
    QString device_name; // the drive letter the share was mapped to, "Z:"
    QString common_path_suffix;

    // StringData; empty means absent.
    QString name;
    QString relative_path; // from the link's folder, "\" separators: "..\Music\a.mp3"
    QString working_dir;
    QString arguments;
    QString icon_location;

    bool operator==(const ShellLink&) const = default;

    // Parses link bytes. Throws ShellLinkError naming the first field that is bad or
    // cut off; never reads outside bytes.
    static ShellLink Parse(const QByteArray& bytes);
    // Reads and parses a link file. Throws ShellLinkError (with the path) or FileError.
    static ShellLink Load(const QString& path);

    // A valid link holding every field above, strings in Unicode (an ANSI copy of the
    // LinkInfo paths beside them, unmappable characters as "?").
    QByteArray Serialize() const;
    // Replaces the file atomically. Throws FileError; the old file is then untouched.
    void Save(const QString& path) const;

    // The target as stored, see above; empty when the link has no LinkInfo.
    QString StoredPath() const;

    // The stored path as a native path, through the current drive table: a native path
    // stays; "E:\Music\a.mp3" moves onto the drive with the link's volume serial, else
    // its label (case ignored): "/media/music/Music/a.mp3"; "\\srv\share\a.mp3" onto the
    // drive mounted from //srv/share. With no such drive, the stored path as it is.
    QString MappedStoredPath() const;

    // The relative path resolved against the link's own folder ("/" separators, cleaned);
    // empty when the link has none or it is not relative.
    QString RelativeTarget(const QString& link_path) const;

    // The target: the relative one when that file is available, else the mapped stored path.
    QString TargetPath(const QString& link_path) const;

    // Points the link at a native, absolute target: the stored path, the volume of the
    // drive it lies on (current drive table) and the path relative to the link's folder.
    void SetTarget(const QString& link_path, const QString& target);
};

// The extension, in any case, is ".LNK".
bool IsShortcutFile(const QString& path);
