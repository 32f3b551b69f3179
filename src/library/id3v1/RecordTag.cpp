/*
 * Carries a library record's values into the tag of its music file. WriteRecordToTag first reads
 * the file, then lays the record's fields over what was read and hands the result to
 * WriteTrackTag. RecordGenreName finds the genre from the record's category flags and
 * UserGenreNames, so that list must be loaded before.
 */
#include "library/id3v1/RecordTag.h"

#include "library/RecordFields.h"
#include "library/TextHelpers.h"
#include "library/audioinfo/ReadFileInfo.h"
#include "library/id3v1/TrackTag.h"
#include "library/id3v1/GenreLists.h"

#include <algorithm>

QString RecordGenreName(const LibraryRecords& records, int row, const QStringList& category_names) {
    if (row < 0 || row >= records.Count())
        return {};
    const QString bits = records.GetField(row, Field::Categories);
    const qsizetype count = std::min<qsizetype>({32, bits.size(), category_names.size()});
    for (qsizetype c = 0; c < count; ++c) {
        if (bits[c] != QLatin1Char('1'))
            continue;
        // A flagged category without a matching user genre is passed over, and the next flagged
        // one is tried.
        const QString name = DropLastChars(category_names[c], 3);
        for (const QString& genre : std::as_const(UserGenreNames)) {
            if (genre.compare(name, Qt::CaseInsensitive) == 0)
                return genre;
        }
    }
    return {};
}

bool WriteRecordToTag(LibraryDatabase& database, int index, const QStringList& category_names) {
    LibraryRecords& records = database.Records();
    if (index < 0 || index >= records.Count())
        return false;
    TMyMpegInfo info;
    if (!ReadFileInfo(records.GetField(index, Field::FileName), info) || info.FileType != QLatin1String("MPEG")
        || info.IsLink)
        return false;
    info.Artist = records.GetField(index, Field::TrackArtist);
    info.AlbumArtist = records.GetField(index, Field::AlbumArtist);
    info.Album = records.GetField(index, Field::Album);
    info.Title = records.GetField(index, Field::Track);
    info.TrackNo = records.GetField(index, Field::TrackNo);
    info.Comment = records.GetField(index, Field::Comment);
    info.Year = records.GetField(index, Field::Year);
    const QString genre = RecordGenreName(records, index, category_names);
    if (!genre.isEmpty())
        info.Genre = genre;
    // The genre goes into the record before the tag is written, and stays there even when that
    // write fails.
    database.SetRecordField(index, info.Genre, Field::Genre);
    // Album artist "Various" and track artist "Trio" with no comment give the comment "@Various",
    // while a comment "Live" would stay as it is. ReadTrackTag takes the album artist back from
    // behind the "@".
    if (info.Artist.isEmpty()) {
        info.Artist = info.AlbumArtist;
    } else if ((info.AlbumArtist != info.Artist && info.Comment.isEmpty()) ||
               info.Comment.startsWith(QLatin1Char('@'))) {
        // The album artist travels in the comment behind "@".
        info.Comment = QLatin1Char('@') + info.AlbumArtist;
    }
    return WriteTrackTag(info.RealPath, info);
}
