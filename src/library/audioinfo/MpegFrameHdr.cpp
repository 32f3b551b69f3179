/*
 * Decodes MPEG audio frame headers by looking up their bit fields in tables. Parse keeps the four
 * raw bytes and derives the numeric fields from them, while Layer, Padding and ChannelMode decode
 * the stored bytes on each call, so their answers are for the last header parsed, valid or not.
 * FindFrame slides over a buffer and runs Parse at positions that pass the cheap sync test.
 */
#include "library/audioinfo/MpegFrameHdr.h"

namespace {

// [MPEG-1 / MPEG-2 and 2.5][layer I, II, III][bit-rate index], kbit/s.
constexpr int32_t kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -1},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, -1},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1}},
};

// [version 1..3][sample-rate index], Hz.
constexpr int32_t kSampleRates[3][4] = {
    {44100, 48000, 32000, -1},
    {22050, 24000, 16000, -1},
    {11025, 12000, 8000, -1},
};

// Eleven set bits are asked for, not twelve: the twelfth belongs to the version field and is 0 for
// MPEG-2.5.
bool HasSync(const uint8_t* b) { return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0; }

} // namespace

bool TMpegFrameHdr::Parse(const uint8_t* bytes, int64_t count) {
    if (count < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        HeaderBytes[i] = bytes[i];

    static constexpr int32_t kVersionOfBits[4] = {3, 0, 2, 1}; // bit pairs 00, 01, 10, 11
    MpegVersion = kVersionOfBits[(HeaderBytes[1] >> 3) & 3];
    const int layer = Layer();
    const int bit_rate_index = HeaderBytes[2] >> 4;
    const int sample_rate_index = (HeaderBytes[2] >> 2) & 3;

    // Layer 0 would index the table at -1, so the reserved codes are caught before the lookup.
    if (MpegVersion == 0 || layer == 0)
        BitRate = -1;
    else
        BitRate = kBitRates[MpegVersion == 1 ? 0 : 1][layer - 1][bit_rate_index];
    SampleRate = MpegVersion == 0 ? -1 : kSampleRates[MpegVersion - 1][sample_rate_index];

    FrameLength = 0;
    if (SampleRate > 0) {
        const int64_t bits_per_second = int64_t{BitRate} * 1000;
        const int64_t p = Padding() ? 1 : 0;
        int64_t length = 0;
        if (layer == 1)
            length = 4 * (12 * bits_per_second / SampleRate + p);
        else if (layer == 2 || MpegVersion == 1)
            length = 144 * bits_per_second / SampleRate + p;
        else
            length = 72 * bits_per_second / SampleRate + p;
        FrameLength = static_cast<int32_t>(length);
    }

    Valid = HasSync(bytes) && MpegVersion != 0 && layer != 0 && BitRate != -1 && SampleRate != -1;
    return Valid;
}

int64_t TMpegFrameHdr::FindFrame(const uint8_t* buffer, int64_t count) {
    // With fewer than 4 bytes the bound is negative and the loop does not run.
    for (int64_t offset = 0; offset <= count - 4; ++offset) {
        if (HasSync(buffer + offset) && Parse(buffer + offset, count - offset))
            return offset;
    }
    return -1;
}

int TMpegFrameHdr::Layer() const {
    static constexpr int kLayerOfBits[4] = {0, 3, 2, 1}; // bit pairs 00, 01, 10, 11
    return kLayerOfBits[(HeaderBytes[1] >> 1) & 3];
}

bool TMpegFrameHdr::Padding() const { return (HeaderBytes[2] >> 1) & 1; }

int TMpegFrameHdr::PaddingSize() const {
    if (!Padding())
        return 0;
    return Layer() == 1 ? 4 : 1;
}

int TMpegFrameHdr::ChannelMode() const { return HeaderBytes[3] >> 6; }

QString TMpegFrameHdr::ChannelModeName() const {
    // Literals: a scan names a mode per file, and a copy of one allocates nothing.
    switch (ChannelMode()) {
    case 0: return QStringLiteral("Stereo");
    case 1: return QStringLiteral("J-Ster");
    case 2: return QStringLiteral("Dual");
    default: return QStringLiteral("Mono");
    }
}

int TMpegFrameHdr::SamplesPerFrame() const {
    switch (Layer()) {
    case 1: return 384;
    case 2: return 1152;
    case 3: return MpegVersion == 1 ? 1152 : 576;
    default: return 0;
    }
}
