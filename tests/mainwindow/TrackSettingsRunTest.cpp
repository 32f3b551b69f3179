// The loaded track's presets, its track ends and the normalisation scan in the running
// program: a real ProgramRun on a fixture "User Files", the null sound device, the
// controls clicked as a user would, the sound measured at the end of the chain.
#include "library/ModalAnswer.h"
#include "library/RecordFields.h"
#include "mainwindow/PlayingRunFixture.h"
#include "mainwindow/RecordingStage.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/skin/SkinnedFrame.h"
#include "mainwindow/TrackSettingsRun.h"
#include "mainwindow/WindowFixtures.h"
#include "platform/audio/AudioStage.h"
#include "player/DeckRig.h"
#include "player/ui/NormInfoPanel.h"
#include "player/ui/PresetPanel.h"
#include "player/ui/TrackEndsPanel.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <mutex>

namespace {

// A 16-bit stereo WAV file whose samples are a square wave of the given peak.
QString WritePeakWav(const QString& path, int peak, double seconds) {
    const int frames = int(seconds * 44100);
    QByteArray data;
    data.reserve(frames * 4);
    for (int i = 0; i < frames; ++i) {
        // Each half-wave lasts 50 frames, so the tone is 44100 / 100 = 441 Hz and begins on the
        // negative half. Peak 16384 gives samples of -16384 and 16384, which is half of full
        // scale.
        const qint16 v = qint16((i / 50) % 2 ? peak : -std::min(peak, 32767));
        // Both channels get the same sample, low byte first. Masking after the shift leaves just
        // the high byte, also for a negative v whose sign bits are shifted in.
        for (int c = 0; c < 2; ++c) {
            data.append(char(v & 0xff));
            data.append(char((v >> 8) & 0xff));
        }
    }
    // Writes the lowest bytes of v, least significant first, whatever the byte order of the
    // machine: 44100 is 0xAC44 and comes out as 44 AC 00 00.
    const auto little_endian = [](quint32 v, int bytes) {
        QByteArray b(bytes, 0);
        for (int i = 0; i < bytes; ++i)
            b[i] = char((v >> (8 * i)) & 0xff);
        return b;
    };
    const auto le32 = [&](quint32 v) { return little_endian(v, 4); };
    const auto le16 = [&](quint32 v) { return little_endian(v, 2); };
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 8 + 16 of the format chunk and 8 of
    // the data chunk's head make 36, plus the samples. The format is PCM (1), 2 channels, 44100 *
    // 4 bytes a second, 4 bytes a frame and 16 bits. A change to the sample loop must be matched
    // here.
    QByteArray file = "RIFF" + le32(quint32(36 + data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(2) +
                      le32(44100) + le32(44100 * 4) + le16(4) + le16(16) + "data" + le32(quint32(data.size())) + data;
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(file);
    // Handing the path back lets a call stand directly as the file argument of Track.
    return path;
}

class TrackSettingsRunTest : public PlayingRunFixture {
protected:
    // The tests write their library and ini file before they call this, and take the run from here
    // with its play list showing.
    std::unique_ptr<ProgramRun> StartRun() {
        auto run = StartPlayingRun();
        run->Window()->Frame().ShowPlayList();
        return run;
    }
    // The amplitude of hz in the 100 ms after at_ms of what the chain gives from now on.
    static double Measure(RecordingStage& recorder, double hz, qint64 at_ms = 300) {
        // Dropping what was recorded so far makes at_ms count from this call and keeps an earlier
        // track's sound out of the result.
        recorder.Clear();
        // The samples are interleaved, so the frame count is multiplied by the channels. With the
        // default at_ms the wait is for 400 ms of sound, of which the last 100 are measured.
        const size_t wanted = size_t(MsToFrames(at_ms + 100)) * kChannels;
        // A fatal assertion needs a void function and this one returns a number, so a timeout is
        // recorded as a failure and the measurement goes on with what has arrived.
        EXPECT_TRUE(WaitFor([&] { return recorder.Samples().size() >= wanted; })) << "the output plays";
        return ToneAmplitude(recorder.Samples(), hz, at_ms, 100);
    }
    static QString FieldOf(ProgramRun& run, const QString& key, int n) {
        LibraryDatabase& db = run.Window()->Database();
        const int row = db.FindRecordByKey(key);
        return row < 0 ? QStringLiteral("<none>") : db.Records().GetField(row, n);
    }
    // The record lines of the saved database, by key.
    QString SavedLine(const QString& key) const {
        // Unlike FieldOf this reads the file, so it shows what a power-down has left behind. A
        // file that can't be opened and a key that isn't there both give an empty string, which
        // the caller has to rule out before it reads fields.
        QFile file(UserFile("Velorand.db"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : file.readAll().split('\n'))
            if (GetField(QString::fromUtf8(line), Field::DbKey) == key)
                return QString::fromUtf8(line);
        return {};
    }
};

TEST_F(TrackSettingsRunTest, ALoadedTrackPlaysWithItsStoredPresetsAndAnEditIsAskedForAtTheNextTrack) {
    // Twice the unity power (twice the amplitude) and +6 dB on band 6 (1000-1800 Hz); then +5 % pitch.
    WriteLibrary({Track("Dew", "k0", WriteTone(scratch_.file("dew.wav"), 1342, 20, 0.2f),
                        {{Field::Volume, "65536"}, {Field::Eq6, "6"}}),
                  Track("Sun", "k1", WriteTone(scratch_.file("sun.wav"), 1000, 20, 0.2f), {{Field::Pitch, "5"}})});
    // With this pre-amplifier level the amplitude expected below has no further factor: it is made
    // of the tone, the preset volume and the band alone.
    WriteUserFile("Velorand.ini", "[Volume]\r\nPreAmpVolume=16384\r\n");
    auto run = StartRun();
    RecordingStage recorder;
    // The recorder is appended behind the existing stages before a track is loaded, so it hears
    // the volume and equaliser already applied.
    run->Player()->PlayerDecks().AppendStage(&recorder);
    TrackSettingsRun& settings = *run->TrackSettings();
    PresetPanel& panel = *settings.PresetControls();

    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    ASSERT_EQ(run->Player()->LoadedTrackKey(), "k0");
    EXPECT_EQ(panel.PresetVolSldr()->value(), 65536);
    // The sliders count from 0 while the record's fields count from 1, so slider 5 belongs to Eq6.
    EXPECT_EQ(panel.PresetEqSldr(5)->value(), 6);
    // 1342 Hz is the geometric middle of the band from 1000 to 1800 Hz, where its gain counts in
    // full. Expected are 0.2 * 2 * 1.995 = 0.798, which stays below full scale and so isn't
    // clipped.
    EXPECT_NEAR(Measure(recorder, 1342), 0.2 * 2 * std::pow(10, 6 / 20.0), 0.03);
    // Putting the stored values on the sliders must not count as an edit, or each track change
    // would ask to save.
    EXPECT_FALSE(run->Player()->Session().State.PresetsUnsaved);

    // An edit of the first band, dragged and released, lights "Save" but stays unsaved;
    // Next then asks, and Yes stores it.
    QSlider* band = panel.PresetEqSldr(0);
    // setValue doesn't emit sliderReleased, so the end of the drag is signalled by hand.
    band->setValue(3);
    emit band->sliderReleased();
    EXPECT_TRUE(run->Player()->Session().State.PresetsUnsaved);
    bool asked = false;
    // The answer has to be in place before Next is clicked, because the question comes up as a
    // result of that click. A window without a visible "Yes" is closed, so the test goes on and
    // fails on asked instead of hanging.
    ModalAnswer answer([&](QWidget* modal) {
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->isVisible() && button->text().remove('&') == "Yes") {
                asked = true;
                button->click();
                return;
            }
        modal->close();
    });
    run->Player()->Button("Next")->click();
    EXPECT_TRUE(WaitFor([&] {
        Ticks(*run, 1);
        return run->Player()->LoadedTrackKey() == "k1";
    }));
    EXPECT_TRUE(asked);
    // By now k1 is loaded, so this also shows that the edit went to the record of the track it was
    // made on.
    EXPECT_EQ(FieldOf(*run, "k0", Field::Eq1), "3");
    EXPECT_EQ(FieldOf(*run, "k0", Field::Volume), "65536") << "the presets are stored as a whole";

    // The pitch preset moves the tone.
    EXPECT_EQ(panel.PitchSldr()->value(), 5);
    // 5 % more than 1000 Hz is 1050 Hz. Comparing both frequencies shows that the tone has moved
    // and that little is left at the old place.
    EXPECT_GT(Measure(recorder, 1050), 5 * Measure(recorder, 1000));
    PowerDown(*run);
}

// Follows the marks from the digits through the player's state into the record, and from the
// record back into a later play of the same track.
TEST_F(TrackSettingsRunTest, TrackEndsEditedOnTheDigitsAreSavedAndTheNextPlayHonoursThem) {
    WriteLibrary({Track("Dew", "k0", WriteTone(scratch_.file("dew.wav"), 440, 3, 0.3f)),
                  Track("Sun", "k1", WriteTone(scratch_.file("sun.wav"), 660, 3, 0.3f))});
    auto run = StartRun();
    TrackSettingsRun& settings = *run->TrackSettings();
    TrackEndsPanel& editor = *settings.TrackEndsControls();
    // Held by reference, so the checks after each click and after the track changes read the
    // current values.
    PlayerState& state = run->Player()->Session().State;
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    ASSERT_EQ(run->Player()->LoadedTrackKey(), "k0");

    settings.PresetControls()->SetTrackEndsBtn()->click();
    ASSERT_TRUE(state.TrackEndsEditing);
    EXPECT_TRUE(editor.isVisibleTo(run->Window()));
    // Start one second on, end one second earlier, a half-second fade-out.
    QTest::mouseClick(editor.Digit(EndsEditor::Start, 4), Qt::LeftButton);
    // A left click raises a digit and a right click lowers it. Digit 4 is worth 1000 ms, so the
    // end goes from the file's 3000 to 2000; digit 6 is worth 100 ms, so five clicks make the
    // fade-out 500.
    QTest::mouseClick(editor.Digit(EndsEditor::End, 4), Qt::RightButton);
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(editor.Digit(EndsEditor::FadeOut, 6), Qt::LeftButton);
    EXPECT_EQ(state.TrackStart, 1000);
    EXPECT_EQ(state.TrackEnd, 2000);
    EXPECT_EQ(state.FadeOutLength, 500);
    EXPECT_EQ(editor.Digit(EndsEditor::End, 4)->text(), "2");
    EXPECT_TRUE(state.TrackEndsUnsaved);
    editor.Button("Close")->click();
    EXPECT_TRUE(state.TrackEndsEditing) << "unsaved edits keep the editor open";

    // Save stores all three values in milliseconds and clears the unsaved flag, which is what lets
    // the second click on Close succeed.
    editor.Button("Save")->click();
    EXPECT_EQ(FieldOf(*run, "k0", Field::StartTime), "1000");
    EXPECT_EQ(FieldOf(*run, "k0", Field::EndTime), "2000");
    EXPECT_EQ(FieldOf(*run, "k0", Field::FadeOutDur), "500");
    EXPECT_FALSE(state.TrackEndsUnsaved);
    editor.Button("Close")->click();
    EXPECT_FALSE(state.TrackEndsEditing);

    // The next play of the track, from the track list, starts and stops at the marks.
    run->Player()->Button("Next")->click();
    // Another track is loaded in between, so that k0 is loaded afresh and its marks have to come
    // from the record, not from what the editor left in the state.
    ASSERT_TRUE(WaitFor([&] {
        Ticks(*run, 1);
        return run->Player()->LoadedTrackKey() == "k1";
    }));
    run->Player()->PlayTrackNow(run->Window()->Database().FindRecordByKey("k0"));
    ASSERT_TRUE(WaitFor([&] {
        Ticks(*run, 1);
        return run->Player()->LoadedTrackKey() == "k0";
    }));
    EXPECT_EQ(state.TrackStart, 1000);
    // The fade-out runs on after the end mark: 2000 + 500 = 2500, still inside the 3000 ms file.
    EXPECT_EQ(state.StopPosition, 2500);
    // Fetched after k0 is loaded, since it has to be the source that plays k0 and not the one of
    // the track before.
    AudioFileSource& source = *run->Player()->PlayerDecks().CurrentDeck.Source;
    EXPECT_GE(source.PositionMs(), 1000);
    ASSERT_TRUE(WaitFor([&] { return source.AtEnd(); }));
    // 50 ms are allowed past the stop position. A deck that ran to the end of the file would stand
    // at 3000 and fail.
    EXPECT_LE(source.PositionMs(), 2550) << "the deck ended with its fade-out";
    PowerDown(*run);
}

// Runs one scan over a library with a record for each way a file can turn out: measured, limited,
// already set, marked for another go, unreadable, a link, or offline.
TEST_F(TrackSettingsRunTest, TheScanSetsEachTracksVolumePresetFromItsPeak) {
    QFile bad(scratch_.file("bad.wav"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("RIFF not really a wave file");
    bad.close();
    QFile link(scratch_.file("link.lnk"));
    ASSERT_TRUE(link.open(QIODevice::WriteOnly));
    link.close();
    WriteLibrary({
        Track("A", "half", WritePeakWav(scratch_.file("half.wav"), 16384, 1)),
        Track("B", "full", WritePeakWav(scratch_.file("full.wav"), 32767, 1)),
        Track("C", "quiet", WritePeakWav(scratch_.file("quiet.wav"), 4000, 1)),
        Track("D", "done", WritePeakWav(scratch_.file("done.wav"), 16384, 1), {{Field::Volume, "20000"}}),
        Track("E", "again", WritePeakWav(scratch_.file("again.wav"), 32767, 1),
              {{Field::Volume, "1000"}, {Field::NtStat, "7"}}),
        Track("F", "link", scratch_.file("link.lnk")),
        Track("G", "bad", scratch_.file("bad.wav")),
        // On a volume that is not mounted: counted, never picked.
        Track("H", "gone", scratch_.file("gone.wav"), {{Field::Online, "0"}, {Field::VolLabel, "usb"}}),
    });
    auto run = StartRun();
    TrackSettingsRun& settings = *run->TrackSettings();
    settings.ChainSettings()->ScanFilesBtn()->click();
    EXPECT_TRUE(settings.Scan().NormScanRunning);
    EXPECT_TRUE(settings.NormInfo()->isVisibleTo(run->Window()));
    ASSERT_TRUE(WaitFor([&] { return !settings.Scan().NormScanRunning; }));

    // The measured volumes fit 16384 * 32767 / peak: peak 16384 gives 32767 and full scale gives
    // 16384. Peak 4000 would give about 134000 and is held at 65536. "done" keeps its own volume,
    // while "again" with state 7 has its volume replaced. "link" and "bad" get no volume but still
    // end in state 2, so they don't hold up the scan.
    const struct {
        const char* key;
        const char* volume;
        const char* state;
    } expected[] = {
        {"half", "32767", "2"}, {"full", "16384", "2"}, {"quiet", "65536", "2"}, {"done", "20000", "2"},
        {"again", "16384", "2"}, {"link", "", "2"},     {"bad", "", "2"},        {"gone", "", ""},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(FieldOf(*run, e.key, Field::Volume), e.volume);
        EXPECT_EQ(FieldOf(*run, e.key, Field::NtStat), e.state);
    }
    // The scan ends with this message although "gone" has no state yet: an offline record doesn't
    // keep it running.
    EXPECT_EQ(TheTempMessages().Text(), "There are no files requiring to be scanned for normalization settings.");

    // The information panel hides by the housekeeping timer.
    for (int i = 0; i < NormaliseScan::kPanelSeconds; ++i)
        run->Player()->Session().Timers.OneSecondTimerTimer();
    EXPECT_FALSE(settings.NormInfo()->isVisibleTo(run->Window()));
    PowerDown(*run);
}

TEST_F(TrackSettingsRunTest, CancelEndsTheScanOnceTheCurrentFileIsDone) {
    WriteLibrary({Track("A", "a", WritePeakWav(scratch_.file("a.wav"), 16384, 1)),
                  Track("B", "b", WritePeakWav(scratch_.file("b.wav"), 16384, 1))});
    auto run = StartRun();
    TrackSettingsRun& settings = *run->TrackSettings();
    settings.ChainSettings()->ScanFilesBtn()->click();
    // The test doesn't assume which file is taken first. It reads the key right after the start
    // and derives the other one from it.
    const QString first = settings.Scan().NormScanKey;
    const QString second = first == "a" ? "b" : "a";
    settings.NormInfo()->NormInfoCancelTBtn()->click();
    EXPECT_EQ(TheTempMessages().Text(), "Scanning will terminate after current file scan completes");
    ASSERT_TRUE(WaitFor([&] { return !settings.Scan().NormScanRunning; }));
    // The file in work is finished and stored as usual, peak 16384 giving 32767, while the second
    // record stays untouched and can be picked by a later scan.
    EXPECT_EQ(FieldOf(*run, first, Field::Volume), "32767");
    EXPECT_EQ(FieldOf(*run, second, Field::Volume), "");
    EXPECT_EQ(FieldOf(*run, second, Field::NtStat), "");
    PowerDown(*run);
}

// Both files last 30 seconds and the scan is slowed down, so the power-down surely meets the scan
// in the middle of a file. The first track has a volume already, which leaves "long" as the file
// to measure.
TEST_F(TrackSettingsRunTest, ThePowerDownStopsARunningScanAndItsFileKeepsNoResult) {
    WriteLibrary({Track("A", "k0", WriteTone(scratch_.file("dew.wav"), 440, 30, 0.3f), {{Field::Volume, "20000"}}),
                  Track("B", "long", WritePeakWav(scratch_.file("long.wav"), 16384, 30))});
    // The slowest scan while the player plays: 100 ms after each buffer.
    WriteUserFile("Velorand.ini", "[Normalize]\r\nScanIntervalPos=0\r\n");
    auto run = StartRun();
    run->Window()->Pane().AddAAItemToPlaylist(0, false);
    Ticks(*run, 3);
    ASSERT_EQ(run->Player()->LoadedTrackKey(), "k0");
    NormaliseScan& scan = run->TrackSettings()->Scan();
    run->TrackSettings()->ChainSettings()->ScanFilesBtn()->click();
    ASSERT_TRUE(scan.NormScanRunning);
    ASSERT_EQ(scan.NormScanKey, "long");
    // A peak above zero proves that samples have been read; without this wait the power-down could
    // come before any work was done.
    ASSERT_TRUE(WaitFor([&] { return scan.NormPeak() > 0; })) << "the file is in work";

    PowerDown(*run);
    EXPECT_FALSE(scan.NormScanRunning);
    // Read from disk after the power-down, as the point is what the next start would find. State 1
    // instead of 2 tells a begun file from a finished one.
    const QString saved = SavedLine("long");
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(GetField(saved, Field::Volume), "") << "no result for the interrupted file";
    EXPECT_EQ(GetField(saved, Field::NtStat), "1") << "one attempt started";
}

}  // namespace
