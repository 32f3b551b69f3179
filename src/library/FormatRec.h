#pragma once
// The record builder: a new library record for one found music file, with its
// artists and titles from the sources the search window chose. Used by the
// scan and by the CD copy for the tracks it writes. User-interface thread.
#include "library/ScanHost.h"
#include "library/TitleSources.h"

#include <QString>

// A found file as the scan passes it on: four TAB-ended fields, the full path,
// the record key, the volume name and the drive type as decimal text.
QString FoundFileLine(const QString& path, const QString& key, const QString& volume,
                      const QString& drive_type);

// The file name split at the delimiters (sources 4, 5 and 6), each part trimmed.
// Without either delimiter in the name, part 4 is the whole name; when only one
// is found, parts 5 and 6 are both the text behind it.
struct FileNameParts {
    QString part4;
    QString part5;
    QString part6;
};
FileNameParts SplitFileName(const QString& name, const QString& delimiter1, const QString& delimiter2);

// The folder names of sources 2 and 3. A folder "X.CD" is a disc folder: the
// file's folder loses the ending; files in a folder below one ("Album.CD/Disc 1")
// take "Album -- Disc 1" as source 3 and the folder above the album as source 2.
struct FolderSources {
    QString source2;
    QString source3;
};
FolderSources FolderSourcesOf(const QString& path);

struct FormatRecContext {
    TitleSources sources;
    bool track_artist_mode = false;
    ScanServices* services = nullptr; // required
    ScanProgress* progress = nullptr; // optional: the "Processing" status line
};

// The record line (53 TAB-ended fields) of the file of a found-file line, or
// the empty text when its information cannot be read (logged as ignored).
// Writes the "Formatting information for" line to the event log.
QString FormatRec(const QString& found_line, const FormatRecContext& context);

// FormatRec's event-log lines about a file: before it is read, and when it gives no record.
void LogFormatting(const QString& path);
void LogIgnored(const QString& path);
