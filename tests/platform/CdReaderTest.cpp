/*
 * Reads disc images through the same reader that serves CD drives, so that the table of contents,
 * CD-Text and audio extraction can be tested without hardware. Each test writes a cue sheet and
 * its data with WriteCdImage, opens the cue file and compares what comes back with the values the
 * image was built from. Positions count CD frames including the lead-in, so the image's first
 * frame is at 150.
 */
#include "platform/CdReader.h"
#include "support/CdImageFixture.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

namespace {

TEST(CdReaderTest, ADiscImageOpensAsAReadyDriveWithItsTableOfContents) {
    ScratchDir dir;
    const QString cue = WriteCdImage(dir.path(), "disc", {{{150, ""}, {75, ""}, {40, ""}}, "", ""});
    CdReader reader(cue);
    EXPECT_TRUE(reader.IsImage());
    EXPECT_EQ(reader.DriveName(), "disc.cue");
    EXPECT_EQ(reader.Status(), CdDriveStatus::Ready);
    const std::optional<CdToc> toc = reader.ReadToc();
    ASSERT_TRUE(toc.has_value());
    // Each start is the previous start plus its length: 150 + 150 = 300, 300 + 75 = 375, and the
    // lead-out follows at 375 + 40 = 415.
    const std::vector<CdTrack> expected{{1, 150, 150, true}, {2, 300, 75, true}, {3, 375, 40, true}};
    EXPECT_EQ(toc->tracks, expected);
    EXPECT_EQ(toc->lead_out, 415);
    EXPECT_EQ(toc->TrackOffsets(), (std::vector<int>{150, 300, 375}));
    EXPECT_FALSE(reader.Eject()) << "an image has no tray";
    EXPECT_EQ(reader.DetectSpeeds(true), (std::vector<CdSpeed>{{"Default", DefaultCdSpeed}}));
}

TEST(CdReaderTest, CdTextOfTheCueSheetIsReadForTheDiscAndEachTrack) {
    ScratchDir dir;
    // The colon and space in the second title check that the quoted text is taken whole.
    const QString cue =
        WriteCdImage(dir.path(), "text", {{{75, "Dew"}, {75, "Rain: Side 2"}}, "Morning", "Ana"});
    CdReader reader(cue);
    const std::optional<CdText> text = reader.ReadCdText();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->title, "Morning");
    EXPECT_EQ(text->performer, "Ana");
    EXPECT_EQ(text->track_titles, (QStringList{"Dew", "Rain: Side 2"}));
}

TEST(CdReaderTest, ExtractionInEveryModeGivesTheImagesSamples) {
    ScratchDir dir;
    const QString cue = WriteCdImage(dir.path(), "audio", {{{20, ""}, {20, ""}}, "", ""});
    CdReader reader(cue);
    for (const auto mode : {CdAudioExtractor::Mode::Normal, CdAudioExtractor::Mode::Burst,
                            CdAudioExtractor::Mode::SectorSync}) {
        SCOPED_TRACE(static_cast<int>(mode));
        CdAudioExtractor extractor(reader, mode);
        // The second track's first frames, then back to the disc's first frame.
        for (const int start : {170, 150}) {
            extractor.Seek(start);
            for (int f = 0; f < 3; ++f) {
                const std::span<const int16_t> samples = extractor.ReadFrame();
                // One frame is 588 stereo pairs, 1176 samples. The size must hold before index
                // 1175 is used below.
                ASSERT_EQ(samples.size(), 1176u);
                // The image's samples are numbered without the lead-in, so position 170 is image
                // frame 20.
                const int frame = start - CdLeadInFrames + f;
                for (const int i : {0, 1, 587, 1175})
                    ASSERT_EQ(samples[i], CdImageSample(frame, i)) << "frame " << frame << " sample " << i;
            }
        }
    }
}

// Opening fails in the constructor for a cue file that does not exist, one that names missing
// data, and one that holds no cue sheet at all.
TEST(CdReaderTest, AMissingOrBrokenImageDoesNotOpen) {
    ScratchDir dir;
    EXPECT_THROW(CdReader(dir.file("none.cue")), CdError);
    EXPECT_THROW(CdReader(dir.write("broken.cue", "FILE \"gone.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n")), CdError);
    EXPECT_THROW(CdReader(dir.write("garbage.cue", QByteArray(300, '\x7f'))), CdError);
}

}  // namespace
