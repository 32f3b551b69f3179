/*
 * Reads a WAV header at fixed offsets, taking the fmt chunk to come first and the audio to start
 * at byte 44. ReadFromFile opens the path and hands over to ReadFromDevice, which fills the fields
 * that Duration then computes from. Both start from reset fields, so nothing of an earlier file
 * remains.
 */
#include "library/audioinfo/WAVFile.h"

#include <QFile>

namespace {

constexpr int kHeaderSize = 44;

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool HasText(const uint8_t* p, const char* text) {
    for (int i = 0; i < 4; ++i)
        if (p[i] != static_cast<uint8_t>(text[i]))
            return false;
    return true;
}

} // namespace

void TWAVFile::Reset() { *this = TWAVFile(); }

bool TWAVFile::ReadFromFile(const QString& path) {
    Reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ReadFromDevice(file);
}

bool TWAVFile::ReadFromDevice(QIODevice& file) {
    Reset();
    uint8_t header[kHeaderSize];
    if (!file.seek(0) || file.read(reinterpret_cast<char*>(header), kHeaderSize) != kHeaderSize)
        return false;
    const int64_t size_on_disk = file.size();

    const uint16_t channels = Le16(header + 22);
    if (!HasText(header, "RIFF") || !HasText(header + 8, "WAVE") || !HasText(header + 12, "fmt ") ||
        (channels != 1 && channels != 2))
        return true;

    Valid = true;
    Channels = static_cast<uint8_t>(channels);
    SampleRate = Le32(header + 24);
    BitsPerSample = header[34];
    // Widened before 8 is added, as a chunk size near 4 GiB would wrap in 32 bits.
    FileSize = int64_t{Le32(header + 4)} + 8;
    if (SampleRate == 0 || BitsPerSample == 0 || Channels == 0 || FileSize == 0 ||
        FileSize > size_on_disk)
        Valid = false;
    return true;
}

double TWAVFile::Duration() const {
    if (!Valid)
        return 0.0;
    // A FileSize of 1764044 at 44100 Hz, 16 bits and 2 channels gives 1764000 * 8 / 44100 / 16 / 2
    // = 10 seconds.
    return static_cast<double>(FileSize - kHeaderSize) * 8.0 / SampleRate / BitsPerSample / Channels;
}
