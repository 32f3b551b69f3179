#pragma once
// Tag values of MPEG audio files: the ID3v1 block at the end (with the "EXT" block in
// front of it, which carries longer texts), and the ID3v2 tag at the start, whose values
// win. User-interface thread only.
#include "library/audioinfo/MyMpegInfo.h"

#include <QIODevice>
#include <QString>

class FileWindows;
class Tid3v2tag;

// Reads the ID3v1 block (and an EXT block in front of it) into the tag fields of info;
// the genre byte 255 is no genre.
// Sets TagKind, TagRead and HasID3v1; true when the block holds a title, artist or album.
// A file that cannot be opened or read gives false and no message.
bool ReadID3v1Tag(const QString& path, TMyMpegInfo& info);
// The same from an open file.
bool ReadID3v1Tag(QIODevice& file, TMyMpegInfo& info);

// ID3v1 first, then the ID3v2 tag at the start of the file (loaded into
// ID3v2TagObject), whose values replace the ID3v1 ones. With tag values found: a
// track number "N/M" gives N, one that is not a number is taken from the file name,
// AlbumArtist is the comment behind a leading "@" (else the artist), a genre number
// ("17", "(17)", "(17)Name") becomes its name in ID3GenreNames, and every text is
// tidied (TidyTagText). The year comes from TYER, else from v2.4's TDRC. A damaged
// tag gives the frames read before the damage. Without values: the tag fields are
// cleared. Sets TagKind, TagRead and HasID3v1; true when values were found.
// Never throws.
bool ReadTrackTag(const QString& path, TMyMpegInfo& info);
// The same from the file open at path.
bool ReadTrackTag(FileWindows& file, const QString& path, TMyMpegInfo& info);
// The same into a tag object of the caller's, which another thread may own.
bool ReadTrackTag(FileWindows& file, const QString& path, TMyMpegInfo& info, Tid3v2tag& tag);

// Whether an ID3v1 block holds the values whole: title, artist and album of at most
// 30 characters, a comment of at most 28, all of them in Windows-1252, and a genre
// that is a number of ID3GenreNames or one of its names (ignoring case).
bool TagFitsID3v1(const TMyMpegInfo& info);

// Writes the values into an MPEG audio file: an ID3v1 block always (replacing the one
// at the end, and blanking an EXT block in front of it, else appended), and ID3v2
// frames when ID3v1 cannot hold the values or the file has an ID3v2 tag (a v2.2 tag
// becomes a v2.3 one; v2.4 keeps the year in TDRC, v2.3 in TYER). Both tags go into
// the file in one change: it gets both or keeps every old byte. Nothing is written
// when the values equal the file's and info.HasID3v1 is set. The file's
// modification time is kept. False, logged, for an unreachable or read-only file,
// for a frame that cannot be set and when the write fails. Uses ID3v2TagObject and
// the shared readers; never throws.
bool WriteTrackTag(const QString& path, const TMyMpegInfo& info);

// Each character with a code from 0 to 31 becomes a blank; then blanks are trimmed off
// both ends.
QString TidyTagText(const QString& text);

// Each "_" and TAB becomes a blank; then the text is trimmed.
QString UnderscoresToBlanks(const QString& text);
