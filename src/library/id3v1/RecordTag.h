#pragma once
// Library records and file tags. User-interface thread only.
#include "library/LibraryRecords.h"

#include <QString>
#include <QStringList>

// The first category of the row (field 12, in category order) whose name is in
// UserGenreNames, ignoring case: that genre as the user list spells it; else empty.
// category_names holds the lines of "CategoryList.txt" (name, separator, two-digit index).
QString RecordGenreName(const LibraryRecords& records, int row, const QStringList& category_names);
