/*
 * Tests how TMpegFrameHdr decodes the four bytes of an MPEG frame header and finds the first
 * acceptable header in a buffer. Headers are built from their bit fields, so each case names the
 * raw indexes and the values they must decode to. Parse is tested on its own first, then
 * FindFrame, which must pass over bytes that carry the sync bits but no usable header.
 */
#include "library/audioinfo/MpegFrameHdr.h"

#include "MpegFixtures.h"

#include <gtest/gtest.h>

using fixtures::FrameHeader;

namespace {

// The pointer is good only as long as data lives. A temporary passed within the same call
// expression lasts until that call returns.
const uint8_t* Bytes(const QByteArray& data) { return reinterpret_cast<const uint8_t*>(data.constData()); }

TEST(MpegFrameHdr, DecodesHeaders) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool valid;
        int version, layer, bit_rate, sample_rate, frame_length;
    };
    const Case cases[] = {
        {"MPEG-1 III 128k 44.1k", FrameHeader(3, 1, 9, 0), true, 1, 3, 128, 44100, 417},
        {"MPEG-1 III padded", FrameHeader(3, 1, 9, 0, true), true, 1, 3, 128, 44100, 418},
        {"MPEG-1 III 320k 32k", FrameHeader(3, 1, 14, 2), true, 1, 3, 320, 32000, 1440},
        {"MPEG-1 II 192k 48k", FrameHeader(3, 2, 10, 1), true, 1, 2, 192, 48000, 576},
        {"MPEG-1 I 32k 44.1k", FrameHeader(3, 3, 1, 0), true, 1, 1, 32, 44100, 32},
        {"MPEG-1 I padded: 4 bytes", FrameHeader(3, 3, 1, 0, true), true, 1, 1, 32, 44100, 36},
        {"MPEG-1 I 448k", FrameHeader(3, 3, 14, 1), true, 1, 1, 448, 48000, 448},
        {"MPEG-2 III 64k 22.05k", FrameHeader(2, 1, 8, 0), true, 2, 3, 64, 22050, 208},
        {"MPEG-2 II 160k 16k", FrameHeader(2, 2, 14, 2), true, 2, 2, 160, 16000, 1440},
        {"MPEG-2 I 144k 24k", FrameHeader(2, 3, 9, 1), true, 2, 1, 144, 24000, 288},
        {"MPEG-2.5 III 8k 8k", FrameHeader(0, 1, 1, 2), true, 3, 3, 8, 8000, 72},
        {"MPEG-2.5 III 32k 11.025k", FrameHeader(0, 1, 4, 0, true), true, 3, 3, 32, 11025, 209},
        {"free format", FrameHeader(3, 1, 0, 0), true, 1, 3, 0, 44100, 0},
        {"bit-rate index 15", FrameHeader(3, 1, 15, 0), false, 1, 3, -1, 44100, 0},
        {"sample-rate index 3", FrameHeader(3, 1, 9, 3), false, 1, 3, 128, -1, 0},
        {"reserved version", FrameHeader(1, 1, 9, 0), false, 0, 3, -1, -1, 0},
        {"reserved layer", FrameHeader(3, 0, 9, 0), false, 1, 0, -1, 44100, 0},
        {"no sync", QByteArray::fromHex("fefb9000"), false, 1, 3, 128, 44100, 417},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMpegFrameHdr header;
        EXPECT_EQ(header.Parse(Bytes(c.bytes), 4), c.valid);
        EXPECT_EQ(header.Valid, c.valid);
        EXPECT_EQ(header.MpegVersion, c.version);
        EXPECT_EQ(header.Layer(), c.layer);
        EXPECT_EQ(header.BitRate, c.bit_rate);
        EXPECT_EQ(header.SampleRate, c.sample_rate);
        if (c.bit_rate >= 0) { // the length of a forbidden bit rate means nothing
            EXPECT_EQ(header.FrameLength, c.frame_length);
        }
    }
}

TEST(MpegFrameHdr, ChannelModesAndPadding) {
    const char* const names[] = {"Stereo", "J-Ster", "Dual", "Mono"};
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        TMpegFrameHdr header;
        header.Parse(Bytes(FrameHeader(3, 1, 9, 0, true, mode)), 4);
        EXPECT_EQ(header.ChannelMode(), mode);
        EXPECT_EQ(header.ChannelModeName(), names[mode]);
        EXPECT_EQ(header.PaddingSize(), 1);
    }
    TMpegFrameHdr layer1;
    layer1.Parse(Bytes(FrameHeader(3, 3, 1, 0, true)), 4);
    EXPECT_EQ(layer1.PaddingSize(), 4);
    TMpegFrameHdr unpadded;
    unpadded.Parse(Bytes(FrameHeader(3, 3, 1, 0)), 4);
    EXPECT_EQ(unpadded.PaddingSize(), 0);
}

TEST(MpegFrameHdr, ShortParseChangesNothing) {
    TMpegFrameHdr header;
    // All four bytes are there, but the count says three, and the count decides. The fields must
    // keep their initial values.
    EXPECT_FALSE(header.Parse(Bytes(FrameHeader(3, 1, 9, 0)), 3));
    EXPECT_FALSE(header.Valid);
    EXPECT_EQ(header.HeaderBytes, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(header.BitRate, 0);
}

TEST(MpegFrameHdr, FindFrameSkipsFalseSyncs) {
    struct Case {
        const char* name;
        QByteArray buffer;
        int64_t expected;
    };
    const QByteArray good = FrameHeader(3, 1, 9, 0);
    // Both have the sync bits: the first has the reserved layer, the second the forbidden bit-rate
    // index 15. With "junk" before them the good header starts at 4 + 4 + 4 = 12.
    const QByteArray false_sync = QByteArray::fromHex("ffe00000") + FrameHeader(3, 1, 15, 0);
    const Case cases[] = {
        {"at the start", good + QByteArray(10, '\0'), 0},
        {"behind junk and false syncs", QByteArray("junk") + false_sync + good, 12},
        {"cut off by the count", QByteArray(5, '\0') + good.left(3), -1},
        {"empty", QByteArray(), -1},
        {"shorter than a header", QByteArray::fromHex("fffb"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMpegFrameHdr header;
        EXPECT_EQ(header.FindFrame(Bytes(c.buffer), c.buffer.size()), c.expected);
        // Rejected candidates must not leave Valid set, so it tells a find from a failed search.
        EXPECT_EQ(header.Valid, c.expected >= 0);
    }
}

} // namespace
