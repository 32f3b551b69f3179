#pragma once
// The tag values, audio values and file facts of one music file.
#include <QString>
#include <cstdint>

struct TMyMpegInfo {
    QString AlbumArtist; // the tag comment behind a leading "@", else the tag artist
    QString Artist;
    QString Album;
    QString Title;
    QString TrackNo;     // two digits, or empty
    QString Comment;
    QString Genre;       // a genre name
    QString Year;
    QString PlayTime = QStringLiteral("0");   // milliseconds
    QString BitRate = QStringLiteral("0");    // kbit/s
    QString VbrMode;                          // "VBR" or "CBR"
    QString SampleRate = QStringLiteral("0"); // Hz
    QString ChannelMode = QStringLiteral("???"); // "Stereo", "J-Ster", "Dual" or "Mono"
    bool TagRead = false;
    bool HasID3v1 = false; // the file ends with an ID3v1 tag holding a title, artist or album
    int32_t TagKind = 0;   // 0 no tag, 1 ID3v1, 2 ID3v2
    QString RealPath;      // the audio file itself, behind a shortcut
    QString SizeText;
    QString DateText;
    QString TimeText;
    QString FileType;      // "MPEG", "WAVE" or empty
    bool IsLink = false;   // the given path was a shortcut
};
