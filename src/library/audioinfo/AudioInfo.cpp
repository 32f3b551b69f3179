#include "library/audioinfo/AudioInfo.h"

#include "library/audioinfo/AudioFileError.h"
#include "platform/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace {

constexpr int64_t kWindowSize = 128;
constexpr int64_t kKeptBytes = 4; // a header may straddle two windows

void ReadAt(QIODevice& stream, int64_t position, uint8_t* buffer, int64_t length) {
    if (!stream.seek(position) || stream.read(reinterpret_cast<char*>(buffer), length) != length)
        throw AudioFileError("cannot read the MPEG audio data");
}

int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// numerator / denominator rounded to the nearest integer, halves to the even one;
// both are non-negative and the denominator is above 0.
int64_t DivideRoundHalfEven(int64_t numerator, int64_t denominator) {
    int64_t quotient = numerator / denominator;
    const int64_t twice_remainder = (numerator % denominator) * 2;
    if (twice_remainder > denominator || (twice_remainder == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

// Offset of the Xing header from the start of the first frame.
int64_t XingOffset(const TMpegFrameHdr& header) {
    const bool mono = header.ChannelMode() == 3;
    if (header.MpegVersion == 1)
        return mono ? 21 : 36;
    return mono ? 13 : 21;
}

} // namespace

void TAudioInfo::Reset() {
    FrameHeader = TMpegFrameHdr();
    FirstFrameOffset = -1;
    IsVBR = false;
    ID3v1Tag.HasTag = false;
    Duration = 0;
    FileSize = -1;
    FileAge = -1;
    FileAttributes = 0;
}

void TAudioInfo::ReadFromFile(const QString& path) {
    Reset();
    if (path.trimmed().isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AudioFileError("cannot open " + path.toStdString());
    const int64_t size = file.size();
    ReadFromStream(file, size);
    FileSize = size;
    file.close();

    const QFileInfo info(path);
    FileAge = static_cast<int32_t>(PackFileDateTime(info.lastModified()));
    FileAttributes = (info.isWritable() ? 0u : 0x01u) | (info.isDir() ? 0x10u : 0u);
}

void TAudioInfo::ReadFromStream(QIODevice& stream, int64_t count) {
    Reset();
    const int64_t start = stream.pos();
    const int64_t n = std::clamp<int64_t>(count, 0, std::max<int64_t>(stream.size() - start, 0));

    // First frame: 128-byte windows, each after the first keeping the last 4 bytes
    // of the one before.
    uint8_t window[kWindowSize];
    int64_t consumed = 0; // bytes of the range read so far
    int64_t filled = 0;   // bytes in the window
    while (consumed < ScanLimit && consumed < n) {
        const int64_t kept = consumed == 0 ? 0 : std::min(kKeptBytes, filled);
        if (kept > 0)
            std::copy(window + filled - kept, window + filled, window);
        const int64_t fresh = std::min(kWindowSize - kept, n - consumed);
        ReadAt(stream, start + consumed, window + kept, fresh);
        const int64_t window_start = consumed - kept;
        consumed += fresh;
        filled = kept + fresh;
        const int64_t hit = FrameHeader.FindFrame(window, filled);
        if (hit >= 0) {
            FirstFrameOffset = static_cast<int32_t>(window_start + hit);
            if (FrameHeader.BitRate == 0)
                FrameHeader.Valid = false; // free format: no frame length to go by
            break;
        }
    }
    if (FirstFrameOffset < 0)
        FrameHeader.Valid = false;

    // Second frame: one valid header right behind the first confirms the sync.
    if (FrameHeader.Valid) {
        const int64_t second = int64_t{FirstFrameOffset} + FrameHeader.FrameLength;
        if (second + 4 <= n) {
            uint8_t bytes[4];
            ReadAt(stream, start + second, bytes, 4);
            TMpegFrameHdr next;
            FrameHeader.Valid = next.Parse(bytes, 4);
        }
    }

    if (FrameHeader.Valid) {
        const int64_t xing = FirstFrameOffset + XingOffset(FrameHeader);
        if (xing + 12 < n) {
            uint8_t bytes[12];
            ReadAt(stream, start + xing, bytes, 12);
            if (bytes[0] == 'X' && bytes[1] == 'i' && bytes[2] == 'n' && bytes[3] == 'g') {
                IsVBR = true;
                int64_t frames = 0;
                if (bytes[7] & 1)
                    frames = (int64_t{bytes[8]} << 24) | (bytes[9] << 16) | (bytes[10] << 8) | bytes[11];
                if (FrameHeader.SampleRate > 0)
                    Duration = ClampToInt32(frames * FrameHeader.SamplesPerFrame() * 1000 /
                                            FrameHeader.SampleRate);
            }
        }
    }

    const int64_t frame_end = FrameHeader.Valid ? int64_t{FirstFrameOffset} + FrameHeader.FrameLength : 0;
    if (n - frame_end >= 128) {
        if (!stream.seek(start + frame_end))
            throw AudioFileError("cannot position in the MPEG audio data");
        ID3v1Tag.ReadFromStream(stream, n - frame_end);
    } else {
        ID3v1Tag.HasTag = false;
    }

    if (!IsVBR && FrameHeader.Valid) {
        const int64_t audio_bytes = std::max<int64_t>(
            n - FirstFrameOffset - (ID3v1Tag.HasTag ? 128 : 0), 0);
        // bytes * 8 / (kbit/s * 1000) seconds, in milliseconds
        Duration = ClampToInt32(DivideRoundHalfEven(audio_bytes * 8, FrameHeader.BitRate));
    }
}
