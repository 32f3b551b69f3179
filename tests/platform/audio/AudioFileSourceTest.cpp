// The deck's file source: content detection, fades from marks, MPEG through the decoder.
#include "AudioTestSignals.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFileSource.h"
#include "platform/audio/MpegDecoder.h"
#include "platform/audio/WaveFileWriter.h"
#include "support/ScratchDir.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gmock/gmock.h>

namespace {

QString WriteWav(const ScratchDir& dir, const QString& name, const std::vector<float>& samples) {
    WaveFileWriter writer;
    writer.SetFileName(dir.file(name));
    writer.Open();
    writer.Write(std::span<const float>(samples));
    // Closed before the path is handed out, so that a reader finds the finished file.
    writer.Close();
    return dir.file(name);
}

// Constant level, so the gain at each frame reads straight off the samples.
QString WriteLevel(const ScratchDir& dir, int ms, float level) {
    return WriteWav(dir, "level.wav", std::vector<float>(size_t(MsToFrames(ms)) * kChannels, level));
}

// The WAV file encoded by lame beside it under name; empty when lame fails.
QString EncodeMp3(const QString& lame, const ScratchDir& dir, const QString& wav, const QString& name,
                  const QString& bitrate) {
    QProcess process;
    process.start(lame, {"--quiet", "-b", bitrate, wav, dir.file(name)});
    // waitForFinished() also returns false when the program cannot be started, so that case gives
    // an empty path as well.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return dir.file(name);
}

// A sine tone of ms milliseconds at half level, encoded by lame under name.
QString ToneMp3(const QString& lame, const ScratchDir& dir, double hz, int ms, const QString& name,
                const QString& bitrate) {
    // The name is fixed, so a second call with the same folder overwrites the first tone.
    const QString wav = WriteWav(dir, "tone.wav", StereoSine(hz, size_t(MsToFrames(ms)), 0.5f));
    return EncodeMp3(lame, dir, wav, name, bitrate);
}

float GainAtMs(const std::vector<float>& samples, int64_t ms_from_start, float level) {
    // Looks at the left sample of the frame. at() throws when the output is too short, instead of
    // reading past its end.
    return samples.at(size_t(MsToFrames(ms_from_start)) * kChannels) / level;
}

TEST(AudioFileSource, FadesInFromThePositionAndOutFromTheEndMark) {
    ScratchDir dir;
    AudioFileSource source;
    source.Open(WriteLevel(dir, 4000, 0.5f));
    source.SetPositionMs(500);
    source.SetFadeIn(1000);
    source.SetEndMark(2500);
    source.SetFadeOut(1000);
    // 509 is prime, so at the usual sample rates the fade edges fall inside blocks and not on
    // their borders.
    const std::vector<float> out = ReadAll(source, 509);

    // The mark at 2500 plus 1000 of fade-out, less the start at 500, leaves 3000 ms.
    EXPECT_EQ(out.size() / kChannels, size_t(MsToFrames(3000))) << "ends where the fade-out ends";
    EXPECT_TRUE(source.AtEnd());
    // The position counts from the start of the file, not from where playing began: 500 + 3000.
    EXPECT_EQ(source.PositionMs(), 3500);
    struct Point {
        // The fade-out begins at 2500 in the file, which is 2000 here. At 2250 a quarter of it has
        // passed, so the gain is 0.75; at 2750 three quarters have, which gives 0.25.
        int64_t ms; // from the start position
        float gain;
    } points[] = {{0, 0.0f}, {250, 0.25f}, {500, 0.5f}, {999, 1.0f}, {1500, 1.0f}, {2000, 1.0f}, {2250, 0.75f}, {2750, 0.25f}};
    for (const Point& p : points) {
        SCOPED_TRACE(p.ms);
        EXPECT_NEAR(GainAtMs(out, p.ms, 0.5f), p.gain, 0.002f);
    }
}

TEST(AudioFileSource, StartFadeOutEndsAfterItsLengthOrAtTheStopPoint) {
    struct Case {
        int end_mark;
        int fade_out;
        int start_fade_ms;
        // Playing starts at 1000 ms. The second case stops at 1500 + 500 = 2000, so 1000 ms remain
        // of the 1500 asked for; the third has 4000 - 1000 = 3000 ms of file left for a fade of
        // 5000.
        int64_t expected_ms; // frames read after the fade started
    } cases[] = {
        {-1, 0, 800, 800},     // whole file, fade inside it
        {1500, 500, 1500, 1000}, // the stop point of the mark (2000) comes first
        {-1, 0, 5000, 3000},   // the file's end comes first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start_fade_ms);
        ScratchDir dir;
        AudioFileSource source;
        source.Open(WriteLevel(dir, 4000, 0.5f));
        source.SetEndMark(c.end_mark);
        source.SetFadeOut(c.fade_out);
        source.SetPositionMs(1000);
        // Called after the position is set, so the fade starts at 1000 ms, where the gain is still
        // full.
        source.StartFadeOut(c.start_fade_ms);
        const std::vector<float> out = ReadAll(source, 509);
        EXPECT_NEAR(double(out.size() / kChannels), double(MsToFrames(c.expected_ms)), 50);
        EXPECT_NEAR(GainAtMs(out, 0, 0.5f), 1.0f, 0.01f);
        // The second sample from the end is the left one of the last frame. The first two cases
        // must end below 0.5 * 0.05 = 0.025. In the third the file ends in the middle of the fade,
        // so the bound is widened to 0.525.
        EXPECT_LT(std::abs(out[out.size() - 2]), 0.5f * 0.05f + (c.expected_ms == 3000 ? 0.5f : 0));
    }
}

TEST(AudioFileSource, EndMarkAtOrBeyondTheFileEndPlaysToTheEnd) {
    // No mark, a mark exactly at the end of the file and one far beyond it must all behave alike.
    for (int mark : {-1, 2000, 9000}) {
        SCOPED_TRACE(mark);
        ScratchDir dir;
        AudioFileSource source;
        source.Open(WriteLevel(dir, 2000, 0.5f));
        source.SetEndMark(mark);
        source.SetFadeOut(1000);
        const std::vector<float> out = ReadAll(source);
        EXPECT_EQ(out.size() / kChannels, size_t(MsToFrames(2000)));
        // A fade-out of 1000 ms is set, yet the last sample keeps its full level, as the file's
        // end and not the mark stops it.
        EXPECT_FLOAT_EQ(out.back(), 0.5f) << "no fade-out";
    }
}

TEST(AudioFileSource, ReportsFilesItCannotPlay) {
    ScratchDir dir;
    struct Case {
        const char* name;
        // The cut header contains zero bytes, so its length is given: RIFF, the size, WAVE and the
        // chunk name take 4 bytes each, 16 in all, and nothing follows.
        QByteArray bytes;
        // Content that does not start like a WAV file is treated as MPEG, so plain text and an
        // empty file give the MPEG reason.
        const char* reason;
    } cases[] = {
        {"text file", QByteArray(5000, 'x'), "no MPEG audio"},
        {"cut WAV header", QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16), "Bad WAV file"},
        {"empty file", QByteArray(), "no MPEG audio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioFileSource source;
        try {
            source.Open(dir.write("bad", c.bytes));
            // Reached only when Open did not throw. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const AudioError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.reason));
        }
        EXPECT_FALSE(source.IsOpen());
        // After a failed Open the source counts as ended, so a reader that checks AtEnd() does not
        // wait for samples.
        EXPECT_TRUE(source.AtEnd());
    }
    AudioFileSource source;
    EXPECT_THROW(source.Open(dir.file("missing.mp3")), AudioError);
}

TEST(AudioFileSource, DecodesAnMpegFileWithoutAnExtension) {
    const QString lame = QStandardPaths::findExecutable("lame");
    if (lame.isEmpty())
        GTEST_SKIP() << "lame is not installed";
    ScratchDir dir;
    // The name has no extension, so the kind can come only from the content.
    const QString mp3 = ToneMp3(lame, dir, 1000, 3000, "cachecopy", "128");
    ASSERT_FALSE(mp3.isEmpty());

    AudioFileSource source;
    source.Open(mp3);
    EXPECT_EQ(source.FileKind(), AudioFileSource::Kind::Mpeg);
    // MP3 stores whole frames and encoders add padding, so the length is only near 3000 ms.
    EXPECT_NEAR(double(source.LengthMs()), 3000, 30);
    source.SetPositionMs(1000);
    EXPECT_EQ(source.PositionMs(), 1000);
    const std::vector<float> out = ReadAll(source);
    EXPECT_NEAR(double(out.size() / kChannels), double(MsToFrames(2000)), MsToFrames(30));
    const std::vector<double> left = Channel(out, 0);
    EXPECT_NEAR(ZeroCrossingHz(left), 1000, 1);
    // The coding is lossy, so the level has a wider tolerance than the frequency.
    EXPECT_NEAR(AmplitudeAt(left, 1000), 0.5, 0.05);
    EXPECT_TRUE(source.AtEnd());
}

// A decoder moved mid-file, by construction and by assignment, goes on where it was.
TEST(AudioFileSource, AMovedDecoderGoesOnWhereItWas) {
    const QString lame = QStandardPaths::findExecutable("lame");
    if (lame.isEmpty())
        GTEST_SKIP() << "lame is not installed";
    ScratchDir dir;
    const QString mp3 = ToneMp3(lame, dir, 440, 1000, "tone.mp3", "128");
    ASSERT_FALSE(mp3.isEmpty());

    // Reads 900 of the 1000 ms, so every piece lies inside the tone and the file's end plays no
    // part.
    std::vector<float> straight(size_t(MsToFrames(900)) * kChannels);
    MpegDecoder reference;
    reference.Open(mp3);
    ASSERT_EQ(reference.ReadFrames(straight), straight.size() / kChannels);

    // Rounded down to whole frames, so that no piece splits a left and right pair: with two
    // channels, 100 samples give 33, then 16 frames, then 32 samples.
    const size_t third = straight.size() / 3 / kChannels * kChannels;
    std::vector<float> pieces(straight.size());
    MpegDecoder first;
    first.Open(mp3);
    first.ReadFrames(std::span<float>(pieces).first(third));
    MpegDecoder second(std::move(first));
    second.ReadFrames(std::span<float>(pieces).subspan(third, third));
    MpegDecoder third_owner;
    // Assigns to a decoder that has never opened a file; the construction above covers the other
    // way of moving.
    third_owner = std::move(second);
    ASSERT_TRUE(third_owner.IsOpen());
    // Takes everything that is left, including the samples lost to the rounding of third.
    third_owner.ReadFrames(std::span<float>(pieces).subspan(2 * third));
    // Compared exactly, not within a tolerance: neither the moves nor the piece sizes may change a
    // single sample.
    EXPECT_EQ(pieces, straight);
    EXPECT_EQ(third_owner.FrameCount(), reference.FrameCount());
}

// The file is read in large pieces; a seek back, within and far forward must still give
// exactly the samples a straight decode gives there.
TEST(AudioFileSource, SeeksGiveTheSamplesOfAStraightDecode) {
    const QString lame = QStandardPaths::findExecutable("lame");
    if (lame.isEmpty())
        GTEST_SKIP() << "lame is not installed";
    ScratchDir dir;
    std::vector<float> sweep;
    // Each second has its own pitch, from 300 to 1400 Hz, so a seek that lands in the wrong second
    // gives clearly different samples.
    for (int second = 0; second < 12; ++second) {
        const std::vector<float> tone = StereoSine(300 + 100 * second, size_t(kSampleRate), 0.4f);
        sweep.insert(sweep.end(), tone.begin(), tone.end());
    }
    const QString wav = WriteWav(dir, "sweep.wav", sweep);
    const QString mp3 = EncodeMp3(lame, dir, wav, "sweep.mp3", "192");
    ASSERT_FALSE(mp3.isEmpty());

    AudioFileSource source;
    source.Open(mp3);
    const std::vector<float> whole = ReadAll(source);
    // The furthest seek reads 4096 frames from 10500 ms on, and the comparison below indexes whole
    // without a check.
    ASSERT_GT(whole.size(), size_t(MsToFrames(11000)) * kChannels);
    // The source stands at its end after ReadAll, so the first two seeks go back; then come a
    // short step of 100 ms forward, a long one and the return to the start.
    for (int ms : {9000, 2000, 2100, 10500, 0}) {
        SCOPED_TRACE(ms);
        source.SetPositionMs(ms);
        std::vector<float> part(4096 * kChannels);
        // A full block is required at every position, so no part of the comparison runs on
        // leftover zeros.
        ASSERT_EQ(source.Read(part), 4096u);
        const size_t first = size_t(MsToFrames(ms)) * kChannels;
        float worst = 0;
        for (size_t i = 0; i < part.size(); ++i)
            worst = std::max(worst, std::abs(part[i] - whole[first + i]));
        EXPECT_LT(worst, 1e-4f);
    }
}

} // namespace
