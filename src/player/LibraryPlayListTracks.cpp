/*
 * Answers the play list's questions about a row straight from the library's records, keeping no
 * copy, and passes pre-cache requests to an optional hook.
 */
#include "player/LibraryPlayListTracks.h"

#include "library/LibraryDatabase.h"
#include "library/RecordFields.h"
#include "library/RecordText.h"
#include "library/TrackAvailability.h"

QString LibraryPlayListTracks::Artist(int row) const {
    return GetArtist(db_.Records().At(row), ListArtist, db_.State().TrackArtistMode);
}

QString LibraryPlayListTracks::TrackNoAndTitle(int row) const {
    const QString& record = db_.Records().At(row);
    const QString number = GetField(record, Field::TrackNo);
    // A number "7" becomes "07" and "123" stays whole; a missing one shows as dashes, so the title
    // still follows a number column.
    return (number.isEmpty() ? QStringLiteral(" -- ") : number.rightJustified(2, u'0')) + "  "
           + GetField(record, Field::Track);
}

qint64 LibraryPlayListTracks::TrimmedTime(int row) const {
    return GetTrimmedTime(db_.Records().At(row));
}

int LibraryPlayListTracks::AvailabilityStatus(int row) const {
    return TrackAvailabilityStatus(db_.Records(), row);
}

void LibraryPlayListTracks::CheckPreCache(int row) {
    if (pre_cache_check_) pre_cache_check_(row);
}
