/*
 * Folds a record's online mark, cached copy and drive type into one status; the row test comes
 * first, so row -1 never reaches the table.
 */
#include "library/TrackAvailability.h"

#include "library/RecordFields.h"

namespace {

bool InTable(const LibraryRecords& records, int row) { return row >= 0 && row < records.Count(); }

} // namespace

bool IsOnline(const LibraryRecords& records, int row) {
    return InTable(records, row) && FieldView(records.At(row), Field::Online) == QLatin1String("1");
}

bool IsCached(const LibraryRecords& records, int row) {
    return InTable(records, row) && !FieldView(records.At(row), Field::CacheDt).isEmpty();
}

int TrackAvailabilityStatus(const LibraryRecords& records, int row) {
    if (!InTable(records, row))
        return TrackUnavailable;
    const bool online = IsOnline(records, row);
    const bool cached = IsCached(records, row);
    // Tested before the cache is looked at: an online record on a fixed drive gives 1 even when it
    // also has a cached copy.
    if (online && FieldView(records.At(row), Field::DrvType) == QLatin1String("3"))
        return TrackOnFixedDrive;
    if (online)
        return cached ? TrackOnlineAndCached : TrackOnline;
    return cached ? TrackCachedOnly : TrackUnavailable;
}
