/*
 * Builds WAV images in memory, writes them to a scratch folder and checks what TWAVFile reports
 * after reading them. The table test starts from one sound stereo file and patches single header
 * fields, so a wrong result points to one field. The second test reads twice with the same object
 * to see that a failed read clears the earlier result.
 */
#include "library/audioinfo/WAVFile.h"

#include "MpegFixtures.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

TEST(WAVFile, ReadsHeaders) {
    struct Case {
        const char* name;
        QByteArray file;
        bool read;
        bool valid;
        int channels;
        uint32_t sample_rate;
        int bits;
        double duration;
    };
    // The sizes give whole seconds: 176400 bytes / (44100 samples * 2 channels * 2 bytes) = 1.0 s,
    // and for the mono case 44100 / 22050 = 2.0 s.
    const QByteArray stereo = WavHeader(2, 44100, 16, 176400) + QByteArray(176400, '\0');
    QByteArray three_channels = stereo;
    three_channels.replace(22, 2, Le16(3));
    QByteArray zero_rate = stereo;
    zero_rate.replace(24, 4, Le32(0));
    QByteArray not_wave = stereo;
    not_wave.replace(8, 4, "AVI ");
    QByteArray no_fmt = stereo;
    no_fmt.replace(12, 4, "junk");
    QByteArray zero_size = stereo;
    zero_size.replace(4, 4, Le32(0xFFFFFFF8)); // plus 8 wraps to 0 in 32 bits
    // The result of ReadFromFile and Valid are separate: a complete header that makes no sense
    // still returns true with Valid false. Only the 43-byte file, one byte short of the 44-byte
    // header, returns false. With a zero sample rate the other fields stay filled and Duration
    // gives 0.
    const Case cases[] = {
        {"stereo 16-bit", stereo, true, true, 2, 44100, 16, 1.0},
        {"mono 8-bit", WavHeader(1, 22050, 8, 44100) + QByteArray(44100, '\0'), true, true, 1, 22050, 8, 2.0},
        {"sizes past the file", WavHeader(2, 44100, 16, 176400) + QByteArray(1000, '\0'), true, false, 2, 44100, 16, 0},
        {"4 GB claimed", zero_size, true, false, 2, 44100, 16, 0},
        {"three channels", three_channels, true, false, 0, 0, 0, 0},
        {"zero sample rate", zero_rate, true, false, 2, 0, 16, 0},
        {"not WAVE", not_wave, true, false, 0, 0, 0, 0},
        {"no fmt chunk first", no_fmt, true, false, 0, 0, 0, 0},
        {"shorter than a header", stereo.left(43), false, false, 0, 0, 0, 0},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWAVFile wav;
        EXPECT_EQ(wav.ReadFromFile(dir.write("t.wav", c.file)), c.read);
        EXPECT_EQ(wav.Valid, c.valid);
        EXPECT_EQ(wav.Channels, c.channels);
        EXPECT_EQ(wav.SampleRate, c.sample_rate);
        EXPECT_EQ(wav.BitsPerSample, c.bits);
        EXPECT_DOUBLE_EQ(wav.Duration(), c.duration);
    }
}

TEST(WAVFile, MissingFileResetsAndFails) {
    ScratchDir dir;
    TWAVFile wav;
    ASSERT_TRUE(wav.ReadFromFile(dir.write("a.wav", WavHeader(2, 44100, 16, 4) + QByteArray(4, '\0'))));
    ASSERT_TRUE(wav.Valid);
    // 44 header bytes plus 4 data bytes.
    EXPECT_EQ(wav.FileSize, 48);
    // The same object is used again on purpose, so Valid and FileSize hold values that the failed
    // read has to clear.
    EXPECT_FALSE(wav.ReadFromFile(dir.file("missing.wav")));
    EXPECT_FALSE(wav.Valid);
    EXPECT_EQ(wav.FileSize, 0);
}

} // namespace
