#pragma once
// The saved play list file ".vll": a header line "0", total time, track count,
// repeat and shuffle, each followed by a TAB, then one record key per line.
// An older header form has "|" in place of TAB. Widget-free; all functions are
// reentrant, and the file functions throw FileError.
#include <QString>
#include <QStringList>

inline constexpr char SavedPlayListExtension[] = ".vll";
inline constexpr char M3uExtension[] = ".m3u";
// A key line longer than this is no key: it is left out, and the file counts as not read whole.
inline constexpr qsizetype MaxSavedPlayListLineBytes = 4096;

struct SavedPlayListHeader {
    QString total_time;   // as shown when saved, without its leading "0" and ":" characters
    QString track_count;
    bool repeat = false;
    bool shuffle = false;
};

// A ".vll" as read.
struct SavedPlayListContents {
    SavedPlayListHeader header;
    // The header held "|" separators; header_line is the line with TABs.
    bool old_separators = false;
    QString header_line;
    // What is wrong with the header, for the message; empty when it is sound. The
    // switches of a damaged header are off.
    QString header_problem;
    // Lines 2 on as they stand.
    QStringList key_lines;
    // A line was too long to be kept: the file must not be written back from this.
    bool read_whole = true;
};

// The header line for the given displays and switches.
QString SavedPlayListHeaderLine(const SavedPlayListHeader& header);

// The total-time display without its leading "0" and ":" characters ("00:03:20" gives "3:20").
QString SavedListTimeText(const QString& total_time_display);

// Reads the lines of a ".vll" (header first). A file without lines has an empty
// header with the problem "empty file".
SavedPlayListContents ParseSavedPlayList(const QStringList& lines);

// The record key of a key line: letters upper-cased, everything but "A" to "Z" and
// "0" to "9" dropped, a leading "-" (the sign of the key's date) kept.
QString CleanKeyLine(const QString& line);

// ReadTextLines of the file, then ParseSavedPlayList.
SavedPlayListContents ReadSavedPlayList(const QString& path);

// Writes the header and one key per line, replacing the file atomically.
void WriteSavedPlayList(const QString& path, const SavedPlayListHeader& header, const QStringList& keys);
// Writes the header line as it stands and the key lines, replacing the file atomically.
void WriteSavedPlayListLines(const QString& path, const QString& header_line, const QStringList& key_lines);

// The companion path: the last three characters replaced ("x.vll" <-> "x.m3u").
QString CompanionPath(const QString& path, const char* extension);
