// fuzz-links: velorand_platform
// WAV files come from the user's music folders: any bytes must open as a WAV or give an
// AudioError, and a file that opens must read to its end.
#include "platform/audio/AudioError.h"
#include "platform/audio/WavReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("track.wav");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    WavReader reader;
    try {
        reader.Open(path);
    } catch (const AudioError&) {
        return 0;
    }
    try {
        const int64_t frames = reader.FrameCount();
        if (frames < 0 || frames * reader.Format().block_align > int64_t(size))
            std::abort();
        std::vector<float> out(2 * 512);
        int64_t read = 0;
        for (size_t got; (got = reader.ReadFrames(out)) > 0;)
            read += int64_t(got);
        if (read != frames)
            std::abort();
        reader.Seek(frames / 2);
        reader.ReadFrames(out);
    } catch (const AudioError&) {
    }
    return 0;
}
