#pragma once
// Decoder of one 4-byte MPEG audio frame header (ISO/IEC 11172-3, 13818-3).
#include <QString>
#include <array>
#include <cstdint>

class TMpegFrameHdr {
public:
    std::array<uint8_t, 4> HeaderBytes{}; // as read
    bool Valid = false;
    int32_t MpegVersion = 0; // 0 reserved, 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
    int32_t BitRate = 0;     // kbit/s; 0 free format, -1 forbidden or reserved
    int32_t SampleRate = 0;  // Hz; -1 reserved
    int32_t FrameLength = 0; // bytes

    // Decodes bytes[0..3]. With count below 4 returns false and changes nothing;
    // else stores the bytes, sets every field and returns Valid.
    bool Parse(const uint8_t* bytes, int64_t count);

    // Offset of the first valid header in buffer[0..count), or -1. The header
    // is left holding the last candidate parsed.
    int64_t FindFrame(const uint8_t* buffer, int64_t count);

    int Layer() const;         // 1, 2 or 3; 0 reserved
    bool Padding() const;
    int PaddingSize() const;   // bytes: 4 for Layer I, 1 otherwise, 0 without the bit
    int ChannelMode() const;   // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    QString ChannelModeName() const; // "Stereo", "J-Ster", "Dual", "Mono"
    int SamplesPerFrame() const;     // 384, 1152 or 576; 0 for a reserved layer
};
