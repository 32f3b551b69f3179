#pragma once
// Presence test of the 128-byte ID3v1 trailer behind MPEG audio.
#include <QIODevice>

class TID3v1Tag {
public:
    bool HasTag = false;

    // With remaining below 128 HasTag becomes false; else the last 128 bytes of
    // [pos, pos + remaining) are read and HasTag tells whether they begin with "TAG".
    // Throws AudioFileError when the stream cannot be positioned or read.
    void ReadFromStream(QIODevice& stream, qint64 remaining);
};
