#pragma once
// Library records and file tags. User-interface thread only.
#include "library/LibraryDatabase.h"
#include "library/LibraryRecords.h"

#include <QString>
#include <QStringList>

// The first category of the row (field 12, in category order) whose name is in
// UserGenreNames, ignoring case: that genre as the user list spells it; else empty.
// category_names holds the lines of "CategoryList.txt" (name, separator, two-digit index).
QString RecordGenreName(const LibraryRecords& records, int row, const QStringList& category_names);

// Writes the record's tag values (album artist 1, album 2, track 3, title 4, track
// artist 16, year 31, comment 33, and the record's genre, else the file's, which is
// stored in field 32) into its file (field 18) with WriteTrackTag. An album artist
// other than the track artist travels in the comment behind "@". Shortcuts and files
// that are not MPEG audio are left alone. True when the tag was written.
bool WriteRecordToTag(LibraryDatabase& database, int index, const QStringList& category_names);
