#pragma once
// Whether a record's file can be played: from its volume (online), from a cached
// copy, or both. The play list shows it as an icon and the next-track choice uses it.
#include "library/LibraryRecords.h"

// Field 21 is "1". False for a row outside the table.
bool IsOnline(const LibraryRecords& records, int row);
// Field 34 (the cached copy) is not empty. False for a row outside the table.
bool IsCached(const LibraryRecords& records, int row);

enum TrackAvailability : int {
    TrackUnavailable = 0,     // neither online nor cached; also row -1 or outside the table
    TrackOnFixedDrive = 1,    // online on a fixed drive (field 27 "3")
    TrackOnline = 2,          // online elsewhere, not cached
    TrackOnlineAndCached = 3, // online elsewhere and cached
    TrackCachedOnly = 4,      // offline, but a cached copy exists
};

// One of TrackAvailability.
int TrackAvailabilityStatus(const LibraryRecords& records, int row);
