// The RIFF reader and the WAV writer, by bytes and by samples.
#include "AudioTestSignals.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFileSource.h"
#include "platform/audio/WavReader.h"
#include "platform/audio/WaveFileWriter.h"
#include "support/ScratchDir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gmock/gmock.h>

namespace {

// Builds WAV files byte by byte and checks how the reader refuses or decodes them, then sends
// samples through the writer and back through the file source. The small helpers nest: numbers
// become little-endian bytes, these fill chunk bodies, and the RIFF wrapper puts the total length
// in front. Broken headers are parsed from memory, while decoding and the round trip use real
// files in a scratch folder. The writer has to be closed before its file can be opened for
// reading.
QByteArray Le32(uint32_t v) {
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}
// The low bytes come first, so the first two of the four are the 16-bit value: 0xC000 gives 00 C0.
QByteArray Le16(uint16_t v) { return Le32(v).left(2); }

// The length field holds the unpadded size, and an odd body gets one zero byte after it so that
// the next chunk starts at an even offset. The id needs four characters, because four bytes are
// copied from it.
QByteArray Chunk(const char* id, const QByteArray& body) {
    QByteArray c = QByteArray(id, 4) + Le32(uint32_t(body.size())) + body;
    if (body.size() % 2)
        c += '\0';
    return c;
}

// The 16-byte format body. The frame size and byte rate are derived: 16-bit stereo at 44100 gives
// 2 * 16 / 8 = 4 bytes a frame and 176400 bytes a second.
QByteArray Fmt(int tag, int channels, int rate, int bits) {
    const int align = channels * bits / 8;
    return Le16(uint16_t(tag)) + Le16(uint16_t(channels)) + Le32(uint32_t(rate)) + Le32(uint32_t(rate * align)) +
           Le16(uint16_t(align)) + Le16(uint16_t(bits));
}

// The RIFF length counts the WAVE tag, hence the 4, but not the eight bytes of its own header.
// GoodWav has 24 + 16 bytes of chunks, so the field says 44 and the file is 52 bytes long.
QByteArray Riff(const QByteArray& chunks) { return "RIFF" + Le32(uint32_t(chunks.size() + 4)) + "WAVE" + chunks; }

// 16-bit stereo, two frames.
QByteArray GoodWav() {
    return Riff(Chunk("fmt ", Fmt(1, 2, 44100, 16)) + Chunk("data", Le16(0x4000) + Le16(0xC000) + Le16(0) + Le16(0x7FFF)));
}

WavLayout ParseBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return WavReader::Parse(buffer);
}

TEST(WavReader, RejectsBrokenHeadersWithAClearReason) {
    const QByteArray good = GoodWav();
    // Apart from the empty input, a case spoils one thing in a small file. Cutting at 36 bytes
    // ends the file right after the fmt chunk (12 + 24) while the RIFF length still promises 52.
    // The fmt length 0xFFFFFFFF would wrap around if an offset were added to it in 32 bits. Offset
    // 12 of the fmt body is the frame size, where 3 contradicts the 4 that 16-bit stereo needs.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"empty", QByteArray(), "too short"},
        {"cut inside the RIFF header", good.left(10), "too short"},
        {"not WAVE", QByteArray(good).replace(8, 4, "AVI "), "not a RIFF WAVE"},
        {"truncated after the fmt chunk", good.left(36), "RIFF length runs past the end"},
        {"RIFF length patched past the end", QByteArray(good).replace(4, 4, Le32(1000)), "RIFF length runs past the end"},
        {"data length past the end", Riff(Chunk("fmt ", Fmt(1, 2, 44100, 16)) + "data" + Le32(0x7FFFFFF0) + Le32(0)),
         "\"data\" chunk runs past the end"},
        {"fmt length past the end", Riff("fmt " + Le32(0xFFFFFFFF) + Fmt(1, 2, 44100, 16)), "\"fmt \" chunk runs past the end"},
        {"chunk header cut off", Riff(Chunk("fmt ", Fmt(1, 2, 44100, 16)) + "dat"), "cut off"},
        {"fmt too short", Riff(Chunk("fmt ", Fmt(1, 2, 44100, 16).left(14)) + Chunk("data", Le32(0))), "too short"},
        {"no fmt", Riff(Chunk("data", Le32(0))), "no \"fmt \""},
        {"no data", Riff(Chunk("fmt ", Fmt(1, 2, 44100, 16))), "no \"data\""},
        {"compressed", Riff(Chunk("fmt ", Fmt(0x55, 2, 44100, 16)) + Chunk("data", Le32(0))), "unsupported encoding"},
        {"12-bit", Riff(Chunk("fmt ", Fmt(1, 2, 44100, 12)) + Chunk("data", Le32(0))), "unsupported encoding"},
        {"six channels", Riff(Chunk("fmt ", Fmt(1, 6, 44100, 16)) + Chunk("data", Le32(0))), "6 channels"},
        {"frame size mismatch",
         Riff(Chunk("fmt ", Fmt(1, 2, 44100, 16).replace(12, 2, Le16(3))) + Chunk("data", Le32(0))), "frame size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ParseBytes(c.bytes);
            // Reached only if parsing did not throw. The failure is recorded under the case's name
            // and the loop goes on.
            ADD_FAILURE() << "no error";
        } catch (const AudioError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.reason));
        }
    }
}

TEST(WavReader, DecodesEachEncodingToStereoFloat) {
    // Integers are scaled to the range from -1 to 1: 0x4000 is 16384 / 32768 = 0.5. 8-bit samples
    // are centred on 128, so 0xC0 gives (192 - 128) / 128 = 0.5. The extensible header carries its
    // real encoding, 1 for PCM, at the start of the sub-format. Five data bytes with 4-byte frames
    // make one frame, and the fifth byte is dropped.
    struct Case {
        const char* name;
        QByteArray fmt;
        QByteArray data;
        std::vector<float> frames; // stereo
    } cases[] = {
        {"16-bit stereo", Fmt(1, 2, 44100, 16), Le16(0x4000) + Le16(0xC000), {0.5f, -0.5f}},
        {"16-bit mono is doubled", Fmt(1, 1, 44100, 16), Le16(0x2000) + Le16(0xE000), {0.25f, 0.25f, -0.25f, -0.25f}},
        {"8-bit unsigned", Fmt(1, 1, 44100, 8), QByteArray("\xC0\x40", 2), {0.5f, 0.5f, -0.5f, -0.5f}},
        {"24-bit", Fmt(1, 2, 44100, 24), QByteArray("\x00\x00\x40\x00\x00\xC0", 6), {0.5f, -0.5f}},
        {"32-bit integer", Fmt(1, 1, 44100, 32), Le32(0xC0000000), {-0.5f, -0.5f}},
        {"32-bit float", Fmt(3, 2, 44100, 32), Le32(0x3E800000) + Le32(0xBF000000), {0.25f, -0.5f}},
        {"extensible PCM",
         Le16(0xFFFE) + Fmt(1, 2, 44100, 16).mid(2) + Le16(22) + Le16(16) + Le32(3) + Le16(1) + QByteArray(14, 0),
         Le16(0x4000) + Le16(0x4000), {0.5f, 0.5f}},
        {"odd trailing byte dropped", Fmt(1, 2, 44100, 16), Le16(0x4000) + Le16(0x4000) + QByteArray(1, 'x'), {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        // The LIST chunk between fmt and data makes the reader step over a chunk it has no use
        // for.
        const QString path = dir.write("x.wav", Riff(Chunk("fmt ", c.fmt) + Chunk("LIST", "junk") + Chunk("data", c.data)));
        WavReader reader;
        reader.Open(path);
        ASSERT_EQ(reader.FrameCount(), int64_t(c.frames.size() / 2));
        // Room for 32 frames, more than the cases hold, so the read has to stop at the end of the
        // data and return the smaller count.
        std::vector<float> out(64);
        ASSERT_EQ(reader.ReadFrames(out), c.frames.size() / 2);
        // Pointwise needs equal lengths, so the unfilled rest of the buffer goes first.
        out.resize(c.frames.size());
        EXPECT_THAT(out, ::testing::Pointwise(::testing::FloatNear(1e-6f), c.frames));
    }
}

TEST(WavFile, RoundTripThroughWriterAndSource) {
    ScratchDir dir;
    const std::vector<float> sine = StereoSine(441, 44100 + 509, 0.7f);
    WaveFileWriter writer;
    writer.SetFileName(dir.file("out.wav"));
    writer.Open();
    // Samples are interleaved, two to a frame, so this writes 509 frames and the next call the
    // other 44100.
    writer.Write(std::span<const float>(sine).first(2 * 509));
    writer.Write(std::span<const float>(sine).subspan(2 * 509));
    EXPECT_FALSE(QFile::exists(dir.file("out.wav"))) << "visible before it is complete";
    writer.Close();
    EXPECT_EQ(writer.FramesWritten(), 44100 + 509);

    AudioFileSource source;
    source.Open(dir.file("out.wav"));
    EXPECT_EQ(source.FileKind(), AudioFileSource::Kind::Wav);
    // 44609 frames at 44100 a second last 1011.5 ms, and the part of a millisecond is cut off.
    EXPECT_EQ(source.LengthMs(), 1011);
    const std::vector<float> back = ReadAll(source, 509);
    ASSERT_EQ(back.size(), sine.size());
    // The tolerance is one step of a 16-bit sample.
    EXPECT_THAT(back, ::testing::Pointwise(::testing::FloatNear(1.0f / 32768), sine));
    EXPECT_TRUE(source.AtEnd());

    source.SetPositionMs(500);
    EXPECT_EQ(source.PositionMs(), 500);
    std::vector<float> one(2);
    ASSERT_EQ(source.Read(one), 1u);
    // 500 ms is frame 22050, whose first sample is at index 44100.
    EXPECT_NEAR(one[0], sine[2 * MsToFrames(500)], 1.0f / 32768);
}

TEST(WavFile, WriterThatIsNeverClosedLeavesNoFile) {
    ScratchDir dir;
    {
        WaveFileWriter writer;
        writer.SetFileName(dir.file("dropped.wav"));
        writer.Open();
        writer.Write(std::span<const float>(StereoSine(100, 100)));
    }
    // The whole folder is listed, so a leftover under a temporary name would fail too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST(WavFile, WriterReportsAFolderThatDoesNotExist) {
    ScratchDir dir;
    WaveFileWriter writer;
    writer.SetFileName(dir.file("missing/out.wav"));
    EXPECT_THROW(writer.Open(), AudioError);
    EXPECT_FALSE(writer.IsOpen());
}

} // namespace
