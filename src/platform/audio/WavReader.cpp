/*
 * Reads WAV files as stereo float frames. Open has Parse walk the chunks and check the format,
 * then seeks to the first frame; ReadFrames continues from wherever the last Open, Seek or read
 * left the file. The decoder relies on the checks made while parsing, such as the channel limit
 * and the frame size, and does not repeat them. Failures are thrown as AudioError.
 */
#include "platform/audio/WavReader.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

[[noreturn]] void Fail(const std::string& why) { throw AudioError("Bad WAV file: " + why); }

// Seeks on each call, so callers may read headers at any offset; a short read counts as a failure.
void ReadExactly(QIODevice& device, int64_t offset, unsigned char* buffer, int64_t bytes) {
    if (!device.seek(offset) || device.read(reinterpret_cast<char*>(buffer), bytes) != bytes)
        Fail("cannot read the header");
}

// size is the length the chunk declares, while body points to a 40-byte buffer padded with zeros.
// The size checks therefore keep padding from being taken for real fields.
WavFormat ParseFmt(const unsigned char* body, uint32_t size) {
    if (size < 16)
        Fail("the \"fmt \" chunk is too short");
    WavFormat format;
    format.format_tag = Le16(body);
    format.channels = Le16(body + 2);
    // Capped at the largest int, since a bigger value would turn negative in the conversion.
    format.sample_rate = static_cast<int>(std::min<uint32_t>(Le32(body + 4), 0x7fffffff));
    format.block_align = Le16(body + 12);
    format.bits_per_sample = Le16(body + 14);
    if (format.format_tag == 0xFFFE) {
        // WAVE_FORMAT_EXTENSIBLE: the real tag opens the sub-format GUID.
        if (size < 40)
            Fail("the extensible \"fmt \" chunk is too short");
        format.format_tag = Le16(body + 24);
    }
    if (format.channels < 1 || format.channels > 2)
        Fail("only mono and stereo are supported, not " + std::to_string(format.channels) + " channels");
    const bool pcm = format.format_tag == WavReader::kPcm &&
                     (format.bits_per_sample == 8 || format.bits_per_sample == 16 ||
                      format.bits_per_sample == 24 || format.bits_per_sample == 32);
    const bool flt = format.format_tag == WavReader::kFloat && format.bits_per_sample == 32;
    if (!pcm && !flt)
        Fail("unsupported encoding (format " + std::to_string(format.format_tag) + ", " +
             std::to_string(format.bits_per_sample) + " bits)");
    // ReadFrames steps through the bytes by sample size but counts them by block_align, so the two
    // must agree: 24-bit stereo needs 2 * 24 / 8 = 6. This also rules out a zero divisor.
    if (format.block_align != format.channels * format.bits_per_sample / 8)
        Fail("the frame size does not match the format");
    if (format.sample_rate <= 0)
        Fail("the sample rate is 0");
    return format;
}

} // namespace

WavLayout WavReader::Parse(QIODevice& device) {
    const int64_t file_size = device.size();
    if (file_size < 12)
        Fail("the file is too short for a RIFF header");
    unsigned char head[12];
    ReadExactly(device, 0, head, 12);
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        Fail("not a RIFF WAVE file");
    // The stored length leaves out the first 8 bytes. Bytes of the file beyond riff_end are
    // ignored.
    const int64_t riff_end = 8 + int64_t(Le32(head + 4));
    if (riff_end > file_size)
        Fail("the RIFF length runs past the end of the file (truncated file)");

    WavLayout layout;
    bool have_fmt = false;
    bool have_data = false;
    int64_t pos = 12;
    while (pos < riff_end) {
        if (riff_end - pos < 8)
            Fail("a chunk header is cut off at the end of the file");
        unsigned char chunk[8];
        ReadExactly(device, pos, chunk, 8);
        const uint32_t size = Le32(chunk + 4);
        const std::string id(reinterpret_cast<const char*>(chunk), 4);
        const int64_t body = pos + 8;
        // Summed in 64 bits, so a chunk size near 4 GB cannot wrap round and pass the test.
        if (body + int64_t(size) > riff_end)
            Fail("the \"" + id + "\" chunk runs past the end of the file");
        if (id == "fmt ") {
            if (have_fmt)
                Fail("more than one \"fmt \" chunk");
            unsigned char fmt[40] = {};
            // Reads no more than the buffer holds; a longer chunk is still skipped in full by its
            // declared size below.
            ReadExactly(device, body, fmt, std::min<int64_t>(size, sizeof fmt));
            layout.format = ParseFmt(fmt, size);
            have_fmt = true;
        } else if (id == "data" && !have_data) {
            // The first data chunk wins, and later ones are skipped like unknown chunks. It may
            // come before the format, which is why block_align is applied after the loop.
            layout.data_offset = body;
            layout.data_bytes = size;
            have_data = true;
        }
        // Chunks are padded to an even length: a body at 20 with size 5 puts the next header at
        // 26. A missing pad after the last chunk does no harm, as pos merely passes riff_end.
        pos = body + int64_t(size) + (size & 1);
    }
    if (!have_fmt)
        Fail("no \"fmt \" chunk");
    if (!have_data)
        Fail("no \"data\" chunk");
    // Drops an incomplete last frame: 1003 bytes at 4 per frame become 1000.
    layout.data_bytes -= layout.data_bytes % layout.format.block_align;
    return layout;
}

void WavReader::Open(const QString& path) {
    Close();
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly))
        throw AudioError("Cannot open \"" + path.toStdString() + "\": " + file_.errorString().toStdString());
    try {
        layout_ = Parse(file_);
        // Parse leaves the file position at the last header it read, so the move to the sample
        // data is needed before reading.
        Seek(0);
    } catch (const AudioError& e) {
        // Leaves the reader closed after a failure, then adds the path to the message, which Parse
        // does not know.
        Close();
        throw AudioError(std::string(e.what()) + " (\"" + path.toStdString() + "\")");
    }
}

void WavReader::Close() noexcept {
    file_.close();
    layout_ = {};
    position_ = 0;
}

int64_t WavReader::FrameCount() const noexcept {
    return layout_.format.block_align ? layout_.data_bytes / layout_.format.block_align : 0;
}

void WavReader::Seek(int64_t frame) {
    // The frame count itself is a valid position: the next ReadFrames then returns 0.
    position_ = std::clamp<int64_t>(frame, 0, FrameCount());
    if (!file_.seek(layout_.data_offset + position_ * layout_.format.block_align))
        throw AudioError("Cannot seek in \"" + file_.fileName().toStdString() + "\"");
}

size_t WavReader::ReadFrames(std::span<float> out) {
    const WavFormat& f = layout_.format;
    // Limited by both the room in out and the frames left, so a read near the end comes back
    // short.
    const int64_t frames = std::min<int64_t>(out.size() / kChannels, FrameCount() - position_);
    if (frames <= 0)
        return 0;
    const int64_t bytes = frames * f.block_align;
    raw_.resize(static_cast<size_t>(bytes));
    if (file_.read(reinterpret_cast<char*>(raw_.data()), bytes) != bytes)
        throw AudioError("Cannot read \"" + file_.fileName().toStdString() + "\"");
    const int bytes_per_sample = f.bits_per_sample / 8;
    const unsigned char* p = raw_.data();
    float* o = out.data();
    for (int64_t i = 0; i < frames; ++i) {
        float s[2] = {0, 0};
        for (int c = 0; c < f.channels; ++c, p += bytes_per_sample) {
            switch (f.bits_per_sample) {
            // 8-bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives about
            // 0.992.
            case 8: s[c] = (float(p[0]) - 128.0f) / 128.0f; break;
            case 16: s[c] = float(int16_t(Le16(p))) / 32768.0f; break;
            // The three bytes go to the top of a 32-bit word, and the signed shift back down
            // extends the sign: FF FF FF becomes -1, not 16777215.
            case 24: s[c] = float(int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8) / 8388608.0f; break;
            default:
                if (f.format_tag == kFloat) {
                    const uint32_t bits = Le32(p);
                    std::memcpy(&s[c], &bits, sizeof bits);
                    // A NaN or infinity from the file is replaced by silence before it can reach
                    // later processing.
                    if (!std::isfinite(s[c]))
                        s[c] = 0;
                } else {
                    s[c] = float(double(int32_t(Le32(p))) / 2147483648.0);
                }
            }
        }
        *o++ = s[0];
        *o++ = f.channels == 2 ? s[1] : s[0];
    }
    position_ += frames;
    return static_cast<size_t>(frames);
}
