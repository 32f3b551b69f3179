#pragma once
// Byte-by-byte builders of MPEG audio frames, Xing headers and WAV headers.
#include <QByteArray>
#include <cstdint>

namespace fixtures {

// Version bits: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved.
// Layer bits: 3 Layer I, 2 Layer II, 1 Layer III, 0 reserved.
// Mode: 0 stereo, 1 joint stereo, 2 dual channel, 3 mono.
inline QByteArray FrameHeader(int version_bits, int layer_bits, int bit_rate_index,
                              int sample_rate_index, bool padding = false, int mode = 0) {
    QByteArray h(4, '\0');
    h[0] = char(0xFF);
    h[1] = char(0xE0 | version_bits << 3 | layer_bits << 1 | 1); // 1: no CRC
    h[2] = char(bit_rate_index << 4 | sample_rate_index << 2 | (padding ? 2 : 0));
    h[3] = char(mode << 6);
    return h;
}

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz: 417 bytes a frame without padding.
inline QByteArray Mpeg1Layer3Header(int mode = 0) { return FrameHeader(3, 1, 9, 0, false, mode); }
constexpr int kMpeg1Layer3FrameLength = 417;

// The 12 bytes of a Xing header: tag, flags (bit 0: frame count present), count.
inline QByteArray XingHeader(uint32_t frames, bool with_frame_count = true) {
    QByteArray x("Xing");
    x.append(char(0)).append(char(0)).append(char(0)).append(char(with_frame_count ? 1 : 0));
    for (int shift = 24; shift >= 0; shift -= 8)
        x.append(char((frames >> shift) & 0xFF));
    return x;
}

// Copies part into data at offset, growing data with zeros as needed.
inline void Put(QByteArray& data, qsizetype offset, const QByteArray& part) {
    if (data.size() < offset + part.size())
        data.resize(offset + part.size(), '\0');
    data.replace(offset, part.size(), part);
}

// An ID3v1 trailer block with "TAG" and zeros behind it.
inline QByteArray EmptyTagBlock() {
    QByteArray block(128, '\0');
    block.replace(0, 3, "TAG");
    return block;
}

inline QByteArray Le32(uint32_t v) {
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

inline QByteArray Le16(uint16_t v) {
    QByteArray b;
    b.append(char(v & 0xFF)).append(char(v >> 8));
    return b;
}

// A 44-byte PCM WAV header whose RIFF size matches data_bytes of audio.
inline QByteArray WavHeader(uint16_t channels, uint32_t sample_rate, uint16_t bits,
                            uint32_t data_bytes) {
    QByteArray h("RIFF");
    h += Le32(36 + data_bytes);
    h += "WAVEfmt ";
    h += Le32(16);
    h += Le16(1);
    h += Le16(channels);
    h += Le32(sample_rate);
    h += Le32(sample_rate * channels * bits / 8);
    h += Le16(uint16_t(channels * bits / 8));
    h += Le16(bits);
    h += "data";
    h += Le32(data_bytes);
    return h;
}

// Two MPEG-1 Layer III frames, 128 kbit/s, 44100 Hz, stereo: a file the scan takes as music.
inline QByteArray Mp3Frames() {
    QByteArray data;
    Put(data, 0, Mpeg1Layer3Header());
    Put(data, kMpeg1Layer3FrameLength, Mpeg1Layer3Header());
    data.resize(2 * kMpeg1Layer3FrameLength);
    return data;
}

// Ten seconds of 22050 Hz mono 8-bit silence.
inline QByteArray SilentWav() {
    return WavHeader(1, 22050, 8, 220'500) + QByteArray(220'500, char(0x80));
}

} // namespace fixtures
