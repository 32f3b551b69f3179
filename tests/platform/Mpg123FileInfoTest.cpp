/*
 * Checks the play time, bit rate, sample rate and channel mode that QueryMpg123FileInfo finds in
 * MP3 files. The tests generate a tone as a WAV file, have the lame program encode it and query
 * the result, so the right answers are known beforehand. Where lame is not installed, those tests
 * are skipped; the one for files without audio runs anyway.
 */
#include "platform/Mpg123FileInfo.h"

#include "support/ScratchDir.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Two seconds of a 440 Hz tone, 16-bit PCM at 44100 Hz.
QByteArray ToneWav(int channels) {
    const int rate = 44100, frames = 2 * rate;
    QByteArray pcm;
    for (int i = 0; i < frames; ++i) {
        const qint16 s = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        for (int c = 0; c < channels; ++c) {
            const qint16 le = qToLittleEndian(s);
            pcm.append(reinterpret_cast<const char*>(&le), 2);
        }
    }
    auto le32 = [](quint32 v) { v = qToLittleEndian(v); return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto le16 = [](quint16 v) { v = qToLittleEndian(v); return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size leaves out its own first eight bytes, hence 36 bytes of header plus the
    // samples. In stereo the samples take 88200 * 4 = 352800 bytes, so the field holds 352836,
    // with 176400 bytes a second and 4 bytes a frame.
    return "RIFF" + le32(36 + pcm.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(channels) +
           le32(rate) + le32(rate * channels * 2) + le16(channels * 2) + le16(16) + "data" +
           le32(pcm.size()) + pcm;
}

// Encodes with Debian's lame; empty when it fails.
QString Encode(const ScratchDir& dir, int channels, const QStringList& options) {
    const QString wav = dir.write("tone.wav", ToneWav(channels));
    const QString mp3 = dir.file("tone.mp3");
    QProcess lame;
    lame.start(QStandardPaths::findExecutable("lame"), QStringList{"--quiet"} + options + QStringList{wav, mp3});
    // The wait comes first because the exit code means something only once the program has
    // finished.
    if (!lame.waitForFinished(60000) || lame.exitCode() != 0)
        return {};
    return mp3;
}

TEST(Mpg123FileInfo, ReadsEncodedFiles) {
    if (QStandardPaths::findExecutable("lame").isEmpty())
        GTEST_SKIP() << "lame is not installed";
    struct Case {
        const char* name;
        int channels;
        QStringList options;
        // Both are the same for a constant bit rate; a variable one may average anything in the
        // range.
        int bit_rate_min, bit_rate_max;
        bool mono;
    };
    const Case cases[] = {
        {"CBR stereo", 2, {"-b", "128"}, 128, 128, false},
        {"CBR mono", 1, {"-b", "64", "-m", "m"}, 64, 64, true},
        {"VBR stereo", 2, {"-V", "4"}, 32, 320, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const QString mp3 = Encode(dir, c.channels, c.options);
        ASSERT_FALSE(mp3.isEmpty());
        const Mpg123FileInfo info = QueryMpg123FileInfo(mp3);
        ASSERT_TRUE(info.Success);
        // The encoder pads the sound to whole frames. One frame of 1152 samples lasts about 26 ms,
        // so the margin of 60 allows for two extra.
        EXPECT_NEAR(info.PlayTime, 2000, 60);
        EXPECT_GE(info.BitRate, c.bit_rate_min);
        EXPECT_LE(info.BitRate, c.bit_rate_max);
        EXPECT_EQ(info.SampleRate, 44100);
        // Mode 3 is a single channel in the MPEG header. Stereo may come out as plain or joint, so
        // only "not 3" is asked of it.
        EXPECT_EQ(info.ChannelMode == 3, c.mono);
    }
}

// Tags are not audio: a cover picture in front and an ID3v1 block behind leave the
// average bit rate of a VBR file as it is.
TEST(Mpg123FileInfo, BitRateLeavesTheTagsOut) {
    if (QStandardPaths::findExecutable("lame").isEmpty())
        GTEST_SKIP() << "lame is not installed";
    ScratchDir dir;
    const QString mp3 = Encode(dir, 2, {"-V", "4"});
    ASSERT_FALSE(mp3.isEmpty());
    QFile file(mp3);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray audio = file.readAll();
    const Mpg123FileInfo plain = QueryMpg123FileInfo(mp3);
    ASSERT_TRUE(plain.Success);

    // An ID3v2.3 tag of 200 KB: header, then padding.
    QByteArray tag("ID3\x03\x00\x00", 6);
    // The tag stores its size in four bytes of seven bits each, highest first: 200000 becomes 0,
    // 12, 26, 64.
    const quint32 body = 200'000;
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.append(char((body >> shift) & 0x7F));
    tag += QByteArray(body, '\0');
    QByteArray id3v1(128, '\0');
    id3v1.replace(0, 3, "TAG");
    // Counted as audio, the tag would add 200000 * 8 bits over two seconds, some 800 kbit/s, far
    // beyond the margin of 1 below.
    const Mpg123FileInfo tagged = QueryMpg123FileInfo(dir.write("tagged.mp3", tag + audio + id3v1));
    ASSERT_TRUE(tagged.Success);
    EXPECT_EQ(tagged.PlayTime, plain.PlayTime);
    EXPECT_NEAR(tagged.BitRate, plain.BitRate, 1);
}

TEST(Mpg123FileInfo, FailsOnFilesWithoutAudio) {
    ScratchDir dir;
    EXPECT_FALSE(QueryMpg123FileInfo(dir.file("missing.mp3")).Success);
    // A run of 'x' holds no FF byte, with which an MPEG frame has to begin.
    EXPECT_FALSE(QueryMpg123FileInfo(dir.write("text.mp3", QByteArray(20000, 'x'))).Success);
    EXPECT_FALSE(QueryMpg123FileInfo(dir.write("empty.mp3", QByteArray())).Success);
}

} // namespace
