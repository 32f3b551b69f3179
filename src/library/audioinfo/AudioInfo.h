#pragma once
// MPEG audio file facts from the program's own frame-header reader: the first
// frame (behind an ID3v2 tag), a Xing or VBRI header for variable bit rate, the
// exact frame count of a CBR file's Info header, the ID3v1 trailer and the duration.
#include "library/audioinfo/ID3v1Tag.h"
#include "library/audioinfo/MpegFrameHdr.h"

#include <QIODevice>
#include <QString>
#include <cstdint>

class FileWindows;

class TAudioInfo {
public:
    TMpegFrameHdr FrameHeader;    // after a read: the first frame
    int32_t FirstFrameOffset = -1; // from the start of the examined range; -1 none found
    bool IsVBR = false;           // a Xing or VBRI header was found
    TID3v1Tag ID3v1Tag;
    int32_t Duration = 0;         // milliseconds
    // Of a VBR file: the audio's bytes, from the first frame to the end of the audio
    // (an ID3v1, APE or Lyrics3 tag behind it left out); 0 otherwise.
    int64_t AudioBytes = 0;
    int32_t ScanLimit = 10240;    // bytes searched for the first frame
    int64_t FileSize = -1;        // -1 before a read
    int32_t FileAge = -1;         // packed file date and time; -1 before a read
    uint32_t FileAttributes = 0;  // 1 read-only, 0x10 folder

    // Resets, then examines the whole file when the path, trimmed, is not empty.
    // Throws AudioFileError when the file cannot be opened or read.
    void ReadFromFile(const QString& path);
    // The same for a file already open; FileAttributes has the read-only bit when
    // the owner may not write it. Throws AudioFileError when a read fails.
    void ReadFromFile(FileWindows& file);

    // Examines at most count bytes from the stream's current position (fewer when
    // the stream ends sooner). Throws AudioFileError on a failed seek or read.
    void ReadFromStream(QIODevice& stream, int64_t count);

private:
    void Reset();
    // End of an ID3v2 tag at the start of the range (its footer included), or 0.
    static int64_t ID3v2TagEnd(QIODevice& stream, int64_t start, int64_t n);
    // Where the audio of the range ends: before the ID3v1 block (when HasTag) and the
    // APE and Lyrics3 tags standing in front of it; never before audio_start.
    int64_t AudioEnd(QIODevice& stream, int64_t start, int64_t n, int64_t audio_start) const;
    // Searches ScanLimit bytes of the range from `from` on; true at the first hit,
    // which sets FrameHeader and FirstFrameOffset.
    bool FindFirstFrame(QIODevice& stream, int64_t start, int64_t from, int64_t n);
};
