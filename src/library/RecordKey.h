#pragma once
// Record keys (field 10): the file's packed local date-time as signed decimal
// text, then the key characters of its name. Two files of one name and one
// date-time share a key.
#include <QDateTime>
#include <QString>

#include <optional>

// The key part of a file name (folder ignored): upper-cased, without its
// extension (4 characters, 8 for a shortcut ".MP3.LNK"), cut at the first "@",
// keeping only "A" to "Z" and "0" to "9".
QString RecordKeyName(const QString& path);

// The packed local date-time of the file's last write as signed decimal text,
// "-1" when the file is missing, followed by RecordKeyName(name_path). The date
// comes from date_path itself (a shortcut's own date, not its target's).
QString MakeRecordKey(const QString& date_path, const QString& name_path);
// The same key from a packed last-write time already looked up (nothing for a
// missing file), so a caller that has the file's facts asks no more.
QString MakeRecordKey(std::optional<quint32> packed_modified, const QString& name_path);

// The path with a "/" at its end (one added when the last character is not "/").
QString AddBackslash(const QString& path);
