#pragma once
// Reader of the 44-byte RIFF WAVE header.
#include <QIODevice>
#include <QString>
#include <cstdint>

class TWAVFile {
public:
    bool Valid = false;
    uint8_t Channels = 0;
    uint32_t SampleRate = 0;   // samples per second
    uint8_t BitsPerSample = 0;
    int64_t FileSize = 0;      // the RIFF chunk size plus 8: what the header claims

    // Resets and reads the first 44 bytes; true when 44 bytes could be read, whether
    // or not they form an accepted header (Valid tells that). A header that claims
    // more bytes than the file holds is not Valid. Never throws.
    bool ReadFromFile(const QString& path);
    // The same from the start of an open file.
    bool ReadFromDevice(QIODevice& file);

    // Seconds of audio the header claims; 0 when not Valid.
    double Duration() const;

private:
    void Reset();
};
