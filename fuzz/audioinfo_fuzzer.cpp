// fuzz-links: velorand_library
// Feeds one input to the MPEG frame reader, the WAV header reader and the ID3v1 reader.
#include "library/audioinfo/AudioFileError.h"
#include "library/audioinfo/AudioInfo.h"
#include "library/audioinfo/WAVFile.h"
#include "library/id3v1/TrackTag.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>

// The MPEG reader works on the bytes in memory, while the WAV and ID3v1 readers take a path, so
// the same bytes also go to a file for them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TAudioInfo info;
    // AudioFileError is an accepted answer to a malformed stream, and the bytes still go on to the
    // other two readers.
    try {
        info.ReadFromStream(buffer, bytes.size());
    } catch (const AudioFileError&) {
    }

    // Made once per process and reused for each input; the process id keeps fuzzers running side
    // by side off each other's file.
    static const QString path =
        QDir::tempPath() + QStringLiteral("/audioinfo-fuzz-%1.bin").arg(QCoreApplication::applicationPid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return 0;
    // QFile buffers its writes, so the file is closed before the readers open it by name.
    file.close();
    TWAVFile wav;
    if (wav.ReadFromFile(path))
        (void)wav.Duration();
    TMyMpegInfo tags;
    ReadID3v1Tag(path, tags);
    QFile::remove(path);
    return 0;
}
