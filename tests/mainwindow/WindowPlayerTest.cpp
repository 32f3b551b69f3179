// The main window's player on the null device: the library pane fills its play list,
// the transport buttons drive it, and the maintenance panel plays it into WAV files.
#include "library/EventLog.h"
#include "library/ModalAnswer.h"
#include "library/TempMessages.h"
#include "library/ui/WidgetHelpers.h"
#include "mainwindow/AppEvents.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "platform/audio/AudioClock.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/NullWaveOut.h"
#include "platform/audio/WavReader.h"
#include "player/DeckRig.h"
#include "player/MainSettings.h"
#include "player/ui/TMp3ToWavForm.h"
#include "support/RecordLine.h"
#include "mainwindow/WindowFixtures.h"
#include "support/QuietRun.h"
#include "support/ScratchDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {


// Drives the main window's player with no sound card: a null output device runs on a clock that
// moves only when a test advances it. The fixture writes a library of two three-second tones, Dew
// (k0) and Sun (k1), into a scratch directory, and each test then builds the form, the run and the
// player over it. Presses on the buttons only take effect as the player timer is ticked, by Play
// or by the test itself. The event log path and the wait hook are global, so TearDown puts both
// back.
class WindowPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is sent to the scratch directory, where tests can read it back as EventLog.txt.
        EventLogPath = scratch.file("EventLog.txt");
        // Wait steps do nothing during a test, so no real time passes in them.
        SetWaitStepHook([](int) {});
        const QStringList lines = {
            "DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t",
            TrackLine("Dew", "k0", WriteTone(scratch.file("dew.wav"), 440, 3, 0.3f)),
            TrackLine("Sun", "k1", WriteTone(scratch.file("sun.wav"), 440, 3, 0.3f)),
        };
        // join puts line ends only between the lines, so the last one is added by hand.
        scratch.write("User Files/Velorand.db", (lines.join("\r\n") + "\r\n").toUtf8());
    }
    void TearDown() override {
        SetWaitStepHook({});
        EventLogPath.clear();
    }
    // Plays ms of output with a player tick every 100 ms.
    void Play(WindowPlayer& player, int ms) {
        // A part of 100 ms counts as a whole round: 300 gives three rounds, 250 would give three
        // as well.
        for (int t = 0; t < ms; t += 100) {
            // The order matters: the clock moves first so that the pump sees the time as passed,
            // and what the device queued is delivered before the player's tick looks at it.
            clock.Advance(std::chrono::milliseconds(100));
            device.Pump();
            QCoreApplication::processEvents();
            player.Session().Timers.HiTimerTimer();
        }
    }

    ScratchDir scratch;
    ManualAudioClock clock;
    // Built from clock, so it must stay declared after it.
    NullWaveOut device{clock};
    MainSettings settings;
};

TEST_F(WindowPlayerTest, TreeNodeAddedThenPlayButtonStartsItsFirstTrack) {
    TMainForm form(scratch.path());
    QuietRun run;
    // The player takes the form and the run in its constructor, so the run can be given the player
    // only afterwards, through Attach.
    WindowPlayer player(form, settings, run);
    run.Attach(form, player);
    player.AttachOutput(&device);
    ASSERT_TRUE(form.LoadView());

    // Item 0 of the tree holds both tracks, hence the count of 2.
    form.Pane().AddAAItemToPlaylist(0, false);
    ASSERT_EQ(player.Session().List.Count(), 2);
    player.Button("Play")->click();
    // Ten ticks of 100 ms, well inside the three seconds of the first tone, so k0 must still be
    // loaded.
    Play(player, 1000);
    EXPECT_EQ(player.LoadedTrackKey(), "k0");
    EXPECT_TRUE(player.Output().IsInWaveDev(DeckOutput::Started));
    EXPECT_GT(device.PositionMs(), 0);

    player.Button("Stop")->click();
    Play(player, 500);
    EXPECT_TRUE(player.LoadedTrackKey().isEmpty());
    player.Button("Play")->click();
    Play(player, 500);
    EXPECT_EQ(player.LoadedTrackKey(), "k1") << "the list goes on after the stopped track";

    player.Button("Repeat")->click();
    // Comparing button and session alone would also pass with both off; the next check rules that
    // out.
    EXPECT_EQ(player.Button("Repeat")->isChecked(), player.Session().RepeatOn());
    EXPECT_TRUE(player.Session().RepeatOn());
}

TEST_F(WindowPlayerTest, ThePlayerTimerCountsTheAlbumHighlightDown) {
    TMainForm form(scratch.path());
    QuietRun run;
    WindowPlayer player(form, settings, run);
    run.Attach(form, player);
    ASSERT_TRUE(form.LoadView());
    form.Pane().TrackListSelectItem(1);
    ASSERT_TRUE(form.Pane().HighlightPending());
    // Runs one tick fewer than the delay. With a delay of 5 it would tick four times with the
    // highlight still pending, and the fifth tick below would end it.
    for (int tick = 1; tick < HighlightDelayTicks; ++tick)
        player.Session().Timers.HiTimerTimer();
    EXPECT_TRUE(form.Pane().HighlightPending());
    player.Session().Timers.HiTimerTimer();
    EXPECT_FALSE(form.Pane().HighlightPending());
}

TEST_F(WindowPlayerTest, PlayToWavRendersThePlayListAndLeavesAtItsEnd) {
    TMainForm form(scratch.path());
    QuietRun run;
    WindowPlayer player(form, settings, run);
    run.Attach(form, player);
    player.AttachOutput(&device);
    ASSERT_TRUE(form.LoadView());
    form.Pane().AddAAItemToPlaylist(0, false);
    ASSERT_EQ(player.Session().List.Count(), 2);
    // Both are on beforehand, so that the checks after entering the mode can see them go off.
    settings.Buttons.ShuffleOn = true;
    settings.Buttons.RepeatOn = true;
    const QString out = scratch.file("Burn");
    QDir().mkpath(out);
    settings.MP3ToWave.WavePath = out;
    settings.MP3ToWave.PrefixWave = true;

    // Set up before the click that opens the window. A failed ASSERT in here leaves only the
    // lambda, so the test itself checks Seen() and WavMode() afterwards.
    ModalAnswer make_files([](QWidget* window) {
        auto* options = qobject_cast<TMp3ToWavForm*>(window);
        ASSERT_NE(options, nullptr);
        options->MakeWavBtn->click();
    });
    form.MaintBtnsPnl()->Button("Mp3ToWavBtn")->click();
    ASSERT_TRUE(make_files.Seen());
    ASSERT_TRUE(player.WavMode());
    EXPECT_TRUE(scratch.read("EventLog.txt").contains("Creating Mp3ToWavForm"));
    EXPECT_FALSE(player.Session().ShuffleOn());
    EXPECT_FALSE(player.Session().RepeatOn());
    // Reads the six controls anew at each call, so the same helper serves before, during and after
    // the run.
    const auto controls_enabled = [&] {
        return std::vector<bool>{player.Button("Play")->isEnabled(), player.Button("Next")->isEnabled(),
                                 player.Button("Previous")->isEnabled(), player.Button("Repeat")->isEnabled(),
                                 player.Button("Shuffle")->isEnabled(), form.MaintBtnsPnl()->isEnabled()};
    };
    EXPECT_EQ(controls_enabled(), std::vector<bool>(6, false));
    // Stop is left out of the six because it stays usable: it is the way out of the mode, as the
    // second run shows.
    EXPECT_TRUE(player.Button("Stop")->isEnabled());

    // The writer's driver runs as fast as it can; each end of a file reaches the window queued.
    const QDeadlineTimer deadline(30000);
    while (player.WavMode() && !deadline.hasExpired()) {
        player.Session().Timers.HiTimerTimer();
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(player.WavMode()) << "the end of the play list leaves the mode";
    EXPECT_EQ(controls_enabled(), std::vector<bool>(6, true));
    EXPECT_FALSE(player.Session().ShuffleOn()) << "switched off for the run, and left off";
    EXPECT_FALSE(player.Button("Shuffle")->isChecked());

    // The prefix is the track's place in the play list. Unshuffled, Dew comes first and Sun
    // second.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"01 Dew.wav", "02 Sun.wav"}));
    for (const QString& name : QDir(out).entryList(QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        WavReader reader;
        reader.Open(QDir(out).filePath(name));
        // Each file holds the whole three-second tone, neither cut nor padded; at 44100 frames a
        // second that would be 132300 frames.
        EXPECT_EQ(reader.FrameCount(), 3 * kSampleRate);
    }
    EXPECT_FALSE(device.IsStarted()) << "the sound device played nothing meanwhile";

    // Again from a playing player, which stops first; left by the Stop key while the first
    // track renders, never over the earlier files.
    player.Button("Play")->click();
    Play(player, 300);
    // Makes sure sound is really playing, or the closed device below would prove nothing.
    ASSERT_TRUE(device.IsStarted());
    ModalAnswer again([](QWidget* window) { qobject_cast<TMp3ToWavForm*>(window)->MakeWavBtn->click(); });
    form.MaintBtnsPnl()->Button("Mp3ToWavBtn")->click();
    ASSERT_TRUE(player.WavMode());
    EXPECT_FALSE(device.IsOpen());
    EXPECT_TRUE(player.LoadedTrackKey().isEmpty()) << "unloaded";
    // A single tick loads the first track, so the run starts again at the head of the list.
    player.Session().Timers.HiTimerTimer();
    EXPECT_EQ(player.LoadedTrackKey(), "k0");
    player.Button("Stop")->click();
    EXPECT_FALSE(player.WavMode());
    EXPECT_EQ(controls_enabled(), std::vector<bool>(6, true));
    // The new Dew gets a number because its name is taken, and it stays although its rendering was
    // cut short. Sun was not reached, so it has no second file. The listing is sorted by name, and
    // a space sorts before a dot.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"01 Dew (2).wav", "01 Dew.wav", "02 Sun.wav"}));
}

TEST_F(WindowPlayerTest, AWaveOutErrorIsReportedAsAnUnexpectedErrorAndTheRunGoesOn) {
    TMainForm form(scratch.path());
    QuietRun run;
    WindowPlayer player(form, settings, run);
    // The log line checked below begins with this object name, so it is set before the error is
    // raised.
    device.setObjectName("WaveOut");
    player.AttachOutput(&device);

    // No events are processed after this, so the report must be made within the signal itself.
    emit device.Error("underrun");
    EXPECT_TRUE(scratch.read("EventLog.txt")
                    .contains("WaveOut : AudioError : WaveOut device \"No sound device\" reported an error."));
    EXPECT_EQ(ErrorCount, 1);
    EXPECT_EQ(TheTempMessages().Text(), "Error recorded - check Event Log");
    EXPECT_EQ(run.fatal_stops, 0);
    // The error count and the message are global; left as they are, they would carry over into the
    // next test. The checks above do not end the test when they fail, so this point is still
    // reached.
    ErrorCount = 0;
    ClearTempMessage();
}

}  // namespace
