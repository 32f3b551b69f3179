#include "library/audioinfo/AudioInfo.h"

#include "library/audioinfo/AudioFileError.h"
#include "library/id3v2/Id3v2Bytes.h"
#include "platform/Clock.h"
#include "platform/FileWindows.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace {

constexpr int64_t kWindowSize = 128;
constexpr int64_t kKeptBytes = 4; // a header may straddle two windows
// A VBRI header stands 32 bytes behind the 4-byte header of the first frame; its
// frame count is at byte 14.
constexpr int64_t kVbriOffset = 36;
constexpr int kVbriLength = 18;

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

// Big-endian 32-bit number at bytes[at].
int64_t BigEndian32(const uint8_t* bytes, int at) {
    return (int64_t{bytes[at]} << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
}

int64_t LittleEndian32(const uint8_t* bytes, int at) {
    return (int64_t{bytes[at + 3]} << 24) | (bytes[at + 2] << 16) | (bytes[at + 1] << 8) | bytes[at];
}

// An APE tag ends in a 32-byte footer: "APETAGEX", version, the size of the items
// and the footer, the item count, flags (bit 31: a 32-byte header stands in front).
constexpr int kApeFooterLength = 32;
// A Lyrics3 v2 tag ends in its size, six decimal digits of the bytes in front of
// them, and "LYRICS200".
constexpr int kLyrics3EndLength = 15;

// The whole APE tag's length when bytes hold its footer, else 0.
int64_t ApeTagLength(const uint8_t* footer) {
    if (!std::equal(footer, footer + 8, "APETAGEX"))
        return 0;
    const bool has_header = (footer[23] & 0x80) != 0;
    return LittleEndian32(footer, 12) + (has_header ? kApeFooterLength : 0);
}

// The whole Lyrics3 v2 tag's length when bytes hold its end, else 0.
int64_t Lyrics3TagLength(const uint8_t* end) {
    if (!std::equal(end + 6, end + 15, "LYRICS200"))
        return 0;
    int64_t size = 0;
    for (int i = 0; i < 6; ++i) {
        if (end[i] < '0' || end[i] > '9')
            return 0;
        size = size * 10 + (end[i] - '0');
    }
    return size + kLyrics3EndLength;
}

} // namespace

void TAudioInfo::Reset() {
    FrameHeader = TMpegFrameHdr();
    FirstFrameOffset = -1;
    IsVBR = false;
    ID3v1Tag.HasTag = false;
    Duration = 0;
    AudioBytes = 0;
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

void TAudioInfo::ReadFromFile(FileWindows& file) {
    Reset();
    if (!file.seek(0))
        throw AudioFileError("cannot position in the MPEG audio data");
    const int64_t size = file.size();
    ReadFromStream(file, size);
    FileSize = size;
    FileAge = static_cast<int32_t>(PackFileTime(file.Facts().st_mtim.tv_sec));
    FileAttributes = file.OwnerWritable() ? 0u : 0x01u;
}

int64_t TAudioInfo::ID3v2TagEnd(QIODevice& stream, int64_t start, int64_t n) {
    if (n < 10)
        return 0;
    uint8_t bytes[10];
    ReadAt(stream, start, bytes, 10);
    const QByteArray header(reinterpret_cast<const char*>(bytes), 10);
    if (!id3v2bytes::IsValidTagHeader(header))
        return 0;
    int64_t end = 10 + int64_t{id3v2bytes::Synchsafe32(header, 6)};
    if (bytes[3] == 4 && (bytes[5] & 0x10))
        end += 10; // the footer
    return end;
}

int64_t TAudioInfo::AudioEnd(QIODevice& stream, int64_t start, int64_t n, int64_t audio_start) const {
    int64_t end = ID3v1Tag.HasTag ? n - 128 : n;
    // The two may stand in either order; each is taken once.
    bool ape = false, lyrics = false;
    for (bool found = true; found && end > audio_start;) {
        found = false;
        uint8_t bytes[kApeFooterLength];
        if (!ape && end - audio_start >= kApeFooterLength) {
            ReadAt(stream, start + end - kApeFooterLength, bytes, kApeFooterLength);
            const int64_t length = ApeTagLength(bytes);
            if (length >= kApeFooterLength && length <= end - audio_start) {
                end -= length;
                found = ape = true;
                continue;
            }
        }
        if (!lyrics && end - audio_start >= kLyrics3EndLength) {
            ReadAt(stream, start + end - kLyrics3EndLength, bytes, kLyrics3EndLength);
            const int64_t length = Lyrics3TagLength(bytes);
            if (length > kLyrics3EndLength && length <= end - audio_start) {
                end -= length;
                found = lyrics = true;
            }
        }
    }
    return std::max(end, audio_start);
}

bool TAudioInfo::FindFirstFrame(QIODevice& stream, int64_t start, int64_t from, int64_t n) {
    // 128-byte windows, each after the first keeping the last 4 bytes of the one before.
    uint8_t window[kWindowSize];
    int64_t consumed = 0; // bytes read so far, counted from `from`
    int64_t filled = 0;   // bytes in the window
    while (consumed < ScanLimit && from + consumed < n) {
        const int64_t kept = consumed == 0 ? 0 : std::min(kKeptBytes, filled);
        if (kept > 0)
            std::copy(window + filled - kept, window + filled, window);
        const int64_t fresh = std::min(kWindowSize - kept, n - from - consumed);
        ReadAt(stream, start + from + consumed, window + kept, fresh);
        const int64_t window_start = from + consumed - kept;
        consumed += fresh;
        filled = kept + fresh;
        const int64_t hit = FrameHeader.FindFrame(window, filled);
        if (hit >= 0) {
            FirstFrameOffset = static_cast<int32_t>(window_start + hit);
            if (FrameHeader.BitRate == 0)
                FrameHeader.Valid = false; // free format: no frame length to go by
            return true;
        }
    }
    return false;
}

void TAudioInfo::ReadFromStream(QIODevice& stream, int64_t count) {
    Reset();
    const int64_t start = stream.pos();
    const int64_t n = std::clamp<int64_t>(count, 0, std::max<int64_t>(stream.size() - start, 0));

    // First frame: behind an ID3v2 tag, whose texts and pictures could pass for a
    // frame header; from the start when nothing is found there.
    const int64_t tag_end = ID3v2TagEnd(stream, start, n);
    bool found = tag_end > 0 && tag_end < n && FindFirstFrame(stream, start, tag_end, n);
    if (!found) {
        FrameHeader = TMpegFrameHdr();
        found = FindFirstFrame(stream, start, 0, n);
    }
    if (!found)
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

    // The first frame may carry a Xing header (VBR), its CBR form "Info", or a
    // VBRI header (VBR) at a fixed place.
    int64_t info_frames = -1;
    auto duration_of = [this](int64_t frames) {
        return FrameHeader.SampleRate > 0
                   ? ClampToInt32(frames * FrameHeader.SamplesPerFrame() * 1000 / FrameHeader.SampleRate)
                   : 0;
    };
    if (FrameHeader.Valid) {
        const int64_t xing = FirstFrameOffset + XingOffset(FrameHeader);
        if (xing + 12 < n) {
            uint8_t bytes[12];
            ReadAt(stream, start + xing, bytes, 12);
            const bool is_xing = std::equal(bytes, bytes + 4, "Xing");
            const bool is_info = std::equal(bytes, bytes + 4, "Info");
            const int64_t frames = (bytes[7] & 1) ? BigEndian32(bytes, 8) : -1;
            if (is_xing) {
                IsVBR = true;
                Duration = duration_of(std::max<int64_t>(frames, 0));
            } else if (is_info) {
                info_frames = frames;
            }
        }
    }
    if (FrameHeader.Valid && !IsVBR && info_frames < 0) {
        const int64_t vbri = int64_t{FirstFrameOffset} + kVbriOffset;
        if (vbri + kVbriLength <= n) {
            uint8_t bytes[kVbriLength];
            ReadAt(stream, start + vbri, bytes, kVbriLength);
            if (std::equal(bytes, bytes + 4, "VBRI")) {
                IsVBR = true;
                Duration = duration_of(BigEndian32(bytes, 14));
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

    // The average bit rate of a VBR file counts the audio only: a cover picture in
    // the ID3v2 tag or a trailing tag is no part of it.
    if (IsVBR)
        AudioBytes = AudioEnd(stream, start, n, FirstFrameOffset) - FirstFrameOffset;

    if (!IsVBR && FrameHeader.Valid) {
        if (info_frames >= 0) {
            Duration = duration_of(info_frames);
        } else {
            const int64_t audio_bytes = std::max<int64_t>(
                n - FirstFrameOffset - (ID3v1Tag.HasTag ? 128 : 0), 0);
            // bytes * 8 / (kbit/s * 1000) seconds, in milliseconds
            Duration = ClampToInt32(DivideRoundHalfEven(audio_bytes * 8, FrameHeader.BitRate));
        }
    }
}
