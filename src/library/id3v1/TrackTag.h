#pragma once
// Tag values of MPEG audio files: the ID3v1 block at the end (with the "EXT" block in
// front of it, which carries longer texts), and the ID3v2 tag at the start, whose values
// win. User-interface thread only.
#include "library/audioinfo/MyMpegInfo.h"

#include <QString>

// Reads the ID3v1 block (and an EXT block in front of it) into the tag fields of info.
// Sets TagKind, TagRead and HasID3v1; true when the block holds a title, artist or album.
// A file that cannot be opened or read gives false and no message.
bool ReadID3v1Tag(const QString& path, TMyMpegInfo& info);

// Each character with a code from 0 to 31 becomes a blank; then blanks are trimmed off
// both ends.
QString TidyTagText(const QString& text);

// Each "_" and TAB becomes a blank; then the text is trimmed.
QString UnderscoresToBlanks(const QString& text);
