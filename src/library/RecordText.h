#pragma once
// How a record is presented: the artist text of the lists and the played
// length. Work on any record line.
#include <QString>

class RecordFieldScan;

// Which artist GetArtist gives.
enum ArtistKind : int {
    ListArtist = 0,   // the artist the lists show: track artist, else album artist
    AlbumArtist = 1,
    TrackArtist = 2,
};

// The artist text of a record (fields 1 and 16, read through the artist
// mode). With field 15 "1" a stored "Last, First" reads "First Last"; a
// partner behind the first name stays behind: "Last, First & Other" reads
// "First Last & Other".
QString GetArtist(const QString& line, int kind, bool track_artist_mode);

// Position (from 1) of the last character of the leading name in text,
// where letters, digits, ".", blank, "-" and "'" belong to the name; 0 when
// the whole text is the name or it starts with another character.
int FindArtistDelim(const QString& text);

// Played length in ms: end (field 23, -1 = the duration, field 20) minus
// start (22) plus fade-out (25); negative when it differs from the duration,
// so the sign marks a trimmed track. A field that is no number counts as 0.
qint64 GetTrimmedTime(const QString& line);
// The same from a scan of at least 25 fields of the line.
qint64 GetTrimmedTime(const RecordFieldScan& fields);
