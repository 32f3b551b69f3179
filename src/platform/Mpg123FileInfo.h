#pragma once
// MPEG audio file facts through libmpg123: the fallback when the library's own
// frame-header reader finds no usable header.
#include <QString>

struct Mpg123FileInfo {
    bool Success = false;
    int PlayTime = 0;    // milliseconds
    int BitRate = 0;     // kbit/s; the average over the file for VBR and ABR streams
    int SampleRate = 0;  // Hz
    int ChannelMode = 0; // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
};

// Scans the whole file. Never throws; Success is false when the file cannot be
// opened or holds no decodable MPEG audio. Any thread; each call has its own handle.
Mpg123FileInfo QueryMpg123FileInfo(const QString& path) noexcept;
