// The rules of copying a track without a window: the file name from the title sources, the
// silence at the ends of a work file and its normalising rewrite.
#include "cdcopy/TrackCopyRules.h"
#include "library/QtPrinters.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/WavReader.h"
#include "platform/audio/WaveFileWriter.h"
#include "support/ScratchDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks file naming and sample scaling on plain values, then silence detection and normalising on
// real WAV files in a scratch folder. The work-file tests first write a stereo file of known
// shape, then pass its path to FindSoundRange and NormalizeWorkFile. The range from the first is
// the input of the second when trimming; {0, -1} stands in when it is not. Results are judged by
// the returned outcome and by reading the samples back from disk.
TEST(TrackCopyRulesTest, TheFileNameFollowsTheTitleSources) {
    const TrackNameParts intro{"Ana", "Guest", "Morning", "01 Intro"};
    const TrackNameParts solo{"Ana", "", "Morning", "01 Intro"};
    const TitleSources defaults;
    const struct {
        const char* name;
        TrackNameParts parts;
        TitleSources sources;
        const char* expected;
    } cases[] = {
        {"defaults with a track artist", intro, defaults, "01 Intro@Guest"},
        {"defaults without one", solo, defaults, "01 Intro"},
        {"none in the name", intro, {1, 2, 3, 1, "", "@"}, "Ana -- Morning -- 01 Intro"},
        {"all three positions", intro, {4, 2, 5, 6, " - ", " = "}, "Ana - Morning = 01 Intro"},
        {"a later value replaces an earlier", intro, {4, 1, 3, 4, "", "@"}, "01 Intro"},
        {"position 5 empty skips its delimiter", solo, {3, 5, 3, 4, "+", "@"}, "01 Intro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeTrackFileName(c.parts, c.sources), c.expected);
    }
}

// Ties show the rounding rule: 5 * 0.5 = 2.5 gives 2, while 7 * 0.5 = 3.5 gives 4. 20000 * 2.0 =
// 40000 does not fit in 16 bits and stops at 32767 instead of wrapping.
TEST(TrackCopyRulesTest, ScalingRoundsHalvesToEvenAndClamps) {
    const struct {
        int16_t sample;
        double gain;
        int16_t expected;
    } cases[] = {
        {5, 0.5, 2}, {7, 0.5, 4}, {-5, 0.5, -2}, {3, 1.5, 4}, {20000, 2.0, 32767}, {-20000, 2.0, -32768}, {100, 1.0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        EXPECT_EQ(ScaleSample(c.sample, c.gain), c.expected);
    }
    EXPECT_DOUBLE_EQ(NormalizeGain(98, 16384), 0.98 * 32767 / 16384);
    // A peak of 0 gives a gain of 1.0, so a silent file causes no division by zero.
    EXPECT_DOUBLE_EQ(NormalizeGain(98, 0), 1.0);
}

class WorkFileTest : public ::testing::Test {
protected:
    ScratchDir dir_;
    // Must stay declared after dir_, because its initialiser uses that member.
    QString path_ = dir_.file(WorkWaveName);

    // Frames of digital silence, then frames of the given sample value (alternating sign), then near silence.
    void Write(int lead_frames, int sound_frames, int tail_frames, int16_t value) {
        std::vector<int16_t> samples;
        samples.insert(samples.end(), static_cast<size_t>(lead_frames) * 2, int16_t{0});
        for (int i = 0; i < sound_frames; ++i) {
            const int16_t v = i % 2 ? static_cast<int16_t>(-value) : value;
            // The right channel carries half the left value, so a test can tell the channels
            // apart: samples[0] is left, samples[1] right.
            samples.insert(samples.end(), {v, static_cast<int16_t>(v / 2)});
        }
        // -5 still counts as silence, whereas the 6 used in the range test counts as sound.
        samples.insert(samples.end(), static_cast<size_t>(tail_frames) * 2, int16_t{-5});
        WaveFileWriter writer;
        writer.SetFileName(path_);
        writer.Open();
        writer.Write(std::span<const int16_t>(samples));
        writer.Close();
    }
    std::vector<int16_t> Samples() {
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const WavLayout layout = WavReader::Parse(file);
        file.seek(layout.data_offset);
        const QByteArray bytes = file.read(layout.data_bytes);
        std::vector<int16_t> samples(static_cast<size_t>(bytes.size() / 2));
        // A fully trimmed file has no samples, and an empty vector's data() may be null, which
        // memcpy must not be given.
        if (!samples.empty())
            std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
        return samples;
    }
};

TEST_F(WorkFileTest, TheSoundRangeSkipsSilenceAtBothEnds) {
    // 2 s of silence, a short sound, 3 s of silence: the blocks do not line up with either end.
    Write(2 * 44100, 1001, 3 * 44100, 1000);
    // Offsets are in bytes: 4 per stereo frame, so one second is 44100 * 4 = 176400.
    const int64_t size = (5 * 44100 + 1001) * 4;
    const SoundRange range = FindSoundRange(path_);
    EXPECT_EQ(range.start, 2 * 176400);
    // The end lies 250 bytes past the last sounding frame, keeping a little of the tail.
    EXPECT_EQ(range.end, size - 3 * 176400 + 250);

    Write(0, 10, 0, 6);
    EXPECT_EQ(FindSoundRange(path_).start, 0);
    EXPECT_EQ(FindSoundRange(path_).end, 40) << "at most the data size";

    Write(3000, 0, 0, 0);
    // With no sound found, start equals the data size, 3000 * 4 = 12000, which leaves nothing to
    // keep when trimming.
    EXPECT_EQ(FindSoundRange(path_).start, 12000) << "silent throughout";
}

TEST_F(WorkFileTest, NormalisingScalesToThePercentageThroughARewrite) {
    Write(0, 3000, 0, 16384);
    std::vector<int> steps;
    const NormalizeOutcome outcome =
        NormalizeWorkFile(path_, {0, -1}, 12000, {false, true, 98}, [&](int percent) { steps.push_back(percent); });
    EXPECT_TRUE(outcome.rewritten);
    EXPECT_EQ(outcome.peak, FullScalePeak);
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(steps.back(), 100);
    const std::vector<int16_t> samples = Samples();
    ASSERT_EQ(samples.size(), 6000u);
    EXPECT_EQ(samples[0], ScaleSample(16384, 0.98 * 32767 / 16384));
    // 0.98 * 32767 = 32111.66, which rounds to 32112.
    EXPECT_EQ(samples[0], 32112);
    EXPECT_EQ(samples[2], -32112);
    EXPECT_EQ(samples[1], ScaleSample(8192, 0.98 * 32767 / 16384));
    // The temporary file beside the original must be gone once the rewrite is done.
    EXPECT_FALSE(QFile::exists(path_ + ".TMP"));
}

// A full-scale sample of either sign prevents normalising, even though 98 percent would lower the
// level. Trimming keeps whole frames: the 250 extra bytes hold 62 frames, so 124 samples join the
// 100 of sound.
TEST_F(WorkFileTest, WhatLeavesTheFileAsExtractedAndWhatTrimsIt) {
    const struct {
        const char* name;
        int lead, sound, tail;
        int16_t value;
        NormalizeOptions options;
        bool rewritten;
        int peak;  // the record's peak; 1234 was found while extracting
        size_t samples;
    } cases[] = {
        {"already at 32767", 0, 100, 0, 32767, {false, true, 98}, false, 1234, 200},
        {"a sample of -32768", 0, 100, 0, -32768, {false, true, 98}, false, 1234, 200},
        {"silent, normalise only", 100, 0, 0, 0, {false, true, 98}, false, 1234, 200},
        {"trimmed only keeps its level", 100, 50, 100, 2000, {true, false, 98}, true, 1234, 100 + 124},
        {"silent, trimmed", 100, 0, 0, 0, {true, true, 98}, true, 1234, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.lead, c.sound, c.tail, c.value);
        // The range is measured afresh for each case, since Write replaces the file.
        const SoundRange range = c.options.trim ? FindSoundRange(path_) : SoundRange{0, -1};
        const NormalizeOutcome outcome = NormalizeWorkFile(path_, range, 1234, c.options, {});
        EXPECT_EQ(outcome.rewritten, c.rewritten);
        EXPECT_EQ(outcome.peak, c.peak);
        EXPECT_EQ(Samples().size(), c.samples);
    }
}

TEST_F(WorkFileTest, AFileThatIsNotAWorkFileIsAnError) {
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The explicit length is needed because the text holds zero bytes. The header is a valid
    // RIFF/WAVE start with no format or data chunk after it.
    file.write("RIFF\x04\0\0\0WAVE", 12);
    file.close();
    EXPECT_THROW(FindSoundRange(path_), AudioError);
    EXPECT_THROW(NormalizeWorkFile(path_, {0, -1}, 0, {true, true, 98}, {}), AudioError);
    EXPECT_THROW(FindSoundRange(dir_.file("missing.wav")), AudioError);
}

}  // namespace
