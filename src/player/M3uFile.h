#pragma once
// ".m3u" play lists of other players: one entry per line, "#" lines are comments.
// Widget-free; all functions are reentrant, and the file functions throw FileError.
#include <QByteArray>
#include <QString>
#include <QStringList>

// An ".m3u" larger than this is refused (20000 lines of long paths stay well below it).
inline constexpr qint64 MaxM3uBytes = 64 * 1024 * 1024;

// The local file paths the bytes name, in order. A UTF-16 text is known by its
// byte-order mark; anything else is read line by line as UTF-8, or as
// Windows-1252 where a line is not UTF-8. Blank lines, comments and URLs other
// than "file:" are left out; a relative path is taken from base_folder, and
// Windows "\" separators of a relative path become "/".
QStringList ParseM3u(const QByteArray& bytes, const QString& base_folder);

// ParseM3u of the file, relative paths taken from its folder.
QStringList ReadM3uFile(const QString& path);

// One path per line, no header or comment lines, replacing the file atomically.
void WriteM3uFile(const QString& path, const QStringList& paths);
