/*
 * Calls the two timer handlers by hand, the player tick through Ticks and the housekeeping tick
 * through Seconds, and checks what each one asks of the program around it. Pretend time passes
 * only in Seconds and in the fixture's own wait, so hours and drive waits cost no real time.
 * Requests end up as texts in host.calls, while tests steer the handlers through the shared state,
 * settings, deck and output objects. A load runs host.on_load, which marks a track active with a
 * stop at 180000. Moving deck.position there lets one tick end the track and the next tick choose
 * what follows.
 */
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/LibraryVolumes.h"
#include "library/MusicScan.h"
#include "library/RecordFields.h"
#include "library/TempMessages.h"
#include "mainwindow/AppEvents.h"
#include "mainwindow/PlayerTimers.h"
#include "mainwindow/RunFolders.h"
#include "platform/Clock.h"
#include "support/FakeDriveTable.h"
#include "player/MainSettings.h"
#include "player/NextTrack.h"
#include "player/PlayListFakes.h"
#include "player/PlayerState.h"
#include "player/RandomSource.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class FakeDeck : public TimerDeck {
public:
    // The stop position that on_load sets, 180000, lies before both the fade-out start and the
    // file length. A test that moves position to 180000 therefore ends the track by its stop
    // position and not by the end of the file.
    qint64 position = 0, length = 200000, fade_out_start = 190000;
    // Clearing port makes a tick end the track wherever its position stands. Setting other_port
    // means the second deck is still in use, which holds a cross-fade back.
    bool port = true, other_port = false;
    int file_name_clears = 0;
    qint64 Position() const override { return position; }
    qint64 FileLength() const override { return length; }
    qint64 FadeOutStart() const override { return fade_out_start; }
    bool PortActive() const override { return port; }
    bool OtherPortActive() const override { return other_port; }
    void ClearFileName() override { ++file_name_clears; }
};

// Stands for the sound output. Loading a track sets started, and a test sets paused on top of it;
// the overshoot count and the volume check during playback both depend on this pair.
class FakeOutput : public TimerOutput {
public:
    bool started = false, paused = false;
    qint64 position = 0;
    bool Started() const override { return started; }
    bool Paused() const override { return paused; }
    qint64 Position() const override { return position; }
};

// Records the calls that matter as short texts; it stands for every part of the run.
class RecordingHost : public TimerPlayer,
                      public TimerRun,
                      public TimerDisplay,
                      public TimerListScroll,
                      public TimerClock,
                      public TimerRemoteInput,
                      public TimerTrackEdits,
                      public TimerCache,
                      public TimerScreenSaver {
public:
    // Arguments are part of the text, so a test can tell "LoadPlayer 0" from "LoadPlayer 1" and
    // can also check the order of calls.
    QStringList calls;
    // Kept out of calls because only the last text matters: an idle player may set it again on a
    // later tick.
    QString marquee;
    bool cmd_waiting = false, playing_from_cache = false, answer_yes = false, maint_open = false;
    bool time_switch_on = false, active = true, power_down = false;
    ActivitySnapshot activity;
    // Runs inside LoadPlayer after the call is logged. The fixture uses it to make a track active,
    // and one test replaces it to throw out of the middle of a tick.
    std::function<void(int row)> on_load;

    void Add(const QString& call) { calls.append(call); }
    // Compares whole texts, not beginnings, so the row, list number or delay must be spelled out
    // exactly as Add wrote it.
    int Count(const QString& call) const { return int(calls.count(call)); }

    bool CheckCmdIn() override { Add("CheckCmdIn"); return cmd_waiting; }
    void ExecuteCmd() override { Add("ExecuteCmd"); }
    void StartAudioPlayer(qint64 position) override { Add(QString("StartAudioPlayer %1").arg(position)); }
    bool ClockPanelVisible() const override { return true; }
    void ShowTime(int minutes) override { Add(QString("ShowTime %1").arg(minutes)); }
    void PromoteBtnClick() override { Add("Promote"); }
    void ScrollListStep(ScrolledList list, bool up, bool page) override {
        // The list appears as its enum number: list 2, down, by line gives "Scroll 2 down line".
        Add(QString("Scroll %1 %2 %3").arg(int(list)).arg(up ? "up" : "down").arg(page ? "page" : "line"));
    }
    void BringPanelToFront(TimerPanel panel) override {
        Add(panel == TimerPanel::FadeOut ? "FadeOut" : "Ready");
    }
    void StartXFade() override { Add("StartXFade"); }
    void SleepMs(int ms) override { Add(QString("Sleep %1").arg(ms)); }
    bool PlayingFromCache() const override { return playing_from_cache; }
    void TouchCachedCopy() override { Add("TouchCachedCopy"); }
    void ShowTrackEnded() override { Add("TrackEnded"); }
    bool AskSaveTrackSettings() override { Add("Ask"); return answer_yes; }
    void SaveTrackAudioSettingsBtnClick() override { Add("SavePresets"); }
    void TSSaveClick() override { Add("SaveTrackEnds"); }
    bool PowerDownRequested() const override { return power_down; }
    void CloseProgram() override { Add("CloseProgram"); }
    void LoadView() override { Add("LoadView"); }
    void LoadPlayer(int row) override {
        Add(QString("LoadPlayer %1").arg(row));
        if (on_load) on_load(row);
    }
    void UnloadPlayer() override { Add("UnloadPlayer"); }
    void SetArtistMarquee(const QString& text) override { marquee = text; }
    void StartMarqueeScrolling(int marquee_index) override { Add(QString("Scroll marquee %1").arg(marquee_index)); }

    ActivitySnapshot Activity() const override { return activity; }
    void ClearODIs() override { Add("ClearODIs"); }
    void ClearRemoteDigits() override { Add("ClearRemoteDigits"); }
    void ShowCDCover() override { Add("ShowCDCover"); }
    void CloseTimePanel() override { Add("CloseTimePanel"); }
    bool AnyMaintPanelsOpen() const override { return maint_open; }
    void CloseMaintCover() override { Add("CloseMaintCover"); }
    void ClosePresetCover() override { Add("ClosePresetCover"); }
    void HideNormPanel() override { Add("HideNormPanel"); }
    bool TimeSwitchOn() const override { return time_switch_on; }
    void StopMarkerFound() override { Add("PowerBtnClick"); }
    bool ApplicationActive() const override { return active; }
    void BringToFront() override { Add("BringToFront"); }
    void StartScreenSaver(int type) override { Add(QString("StartScreenSaver %1").arg(type)); }
    void SaveDatabase() override { Add("SaveDatabase"); }

    // The rest of the parts, of no interest to these tests.
    bool PositionSliderDragged() const override { return false; }
    void ShowTrackPosition(qint64) override {}
    int LoadedTrackRecord() const override { return -1; }
    void LoadPlayerTitles(int) override {}
    void PauseBtnClick() override {}
    void ClearPositionSliderMax() override {}
    void SelectWaveOutDev() override {}
    bool EditorShowing() const override { return false; }
    bool ViewEditMode() const override { return false; }
    void AlbumHighlightTick() override {}
    void SendFadeOutPanelBack() override {}
    void SyncListScrollBars() override {}
    void ScrollViewsRightBtnClick() override {}
    void ScrollViewsLeftBtnClick() override {}
    void DemoteBtnClick() override {}
    bool ClockBeingSet() const override { return false; }
    void SetTimeSwitchModeLED(bool) override {}
    void RecordTrackEnds() override {}
    void ResetTrackSettingsButtons() override {}
    void RecordFinishedCacheCopy() override {}
    bool PreCacheAllowed() const override { return false; }
    void CacheNextPlaylistTrack() override {}
    void ClearVisSaverFlag() override {}
    void ScreenSaverListScroll(bool) override {}

    // The host implements nine interfaces. Two reach PlayerTimers through its constructor and
    // these seven through SetParts, so SetParts({}) takes away just the seven and leaves loading
    // and ending tracks in place.
    TimerParts AllParts() { return {this, this, this, this, this, this, this}; }
};

class PlayerTimersTest : public ::testing::Test, public NextTrackHost {
protected:
    PlayerTimersTest()
        : scoped_drives(drives), clock(QDateTime(QDate(2026, 12, 16), QTime(7, 0))), db(status_view),
          volumes(db), tracks(db), list(db, tracks, player, scratch.path()), random(3),
          choice(db, volumes, list, player, state, settings, *this, random),
          timers(state, db, volumes, list, player, choice, settings, deck, output, host, host) {
        timers.SetParts(host.AllParts());
        // The current clock is a global pointer to a member of this fixture, so the destructor has
        // to clear it before the member goes.
        SetCurrentClock(&clock);
        db.State().DatabaseOpen = true;
        // Folders under the scratch directory act as drives. The labels "disk" and "jazz" must
        // stay equal to those AddTracks writes, because records are matched to a mounted volume
        // through them.
        drives.Add(scratch.file("user"), DriveType::Fixed, "home");
        drives.Add(scratch.file("hd"), DriveType::Fixed, "disk");
        UserFolder = scratch.file("user");
        ErrorCount = 0;
        drives.Add(scratch.file("cd"), DriveType::CdRom, "jazz");
        // Only the CD starts out as polled, which lets a test see another drive being added to the
        // list by a volume check.
        volumes.PolledDrives = {scratch.file("cd")};
        // A loaded track plays until the test ends it.
        host.on_load = [this](int) {
            state.TrackActive = true;
            state.StopPosition = 180000;
            output.started = true;
            deck.position = 0;
        };
    }
    ~PlayerTimersTest() override {
        // The destructor body runs while the members still exist, so no global is left pointing at
        // a dead clock. ScanRunning is reset here too, since a test that stops early would
        // otherwise freeze the timers of the following tests.
        SetCurrentClock(nullptr);
        ScanRunning = false;
        UserFolder.clear();
        ErrorCount = 0;
    }

    void ShowShortMessage(ShortMessage) override {}
    bool PlayListEnabled() const override { return true; }
    bool OkToCache(int) const override { return false; }
    void CacheFileWaiting(int) override {}
    // The wait for a volume goes on with the housekeeping timer ticking each second.
    void WaitWithMessages(int milliseconds) override {
        // Ten pretended minutes count as endless. The longest wait a test here asks for is 60
        // seconds, so the bound is reached only when a wait fails to finish.
        ASSERT_LT(waited_ms, 600000) << "the wait does not end";
        waited_ms += milliseconds;
        clock.AdvanceMSecs(milliseconds);
        // This runs the housekeeping handler from inside the player tick that is waiting. It fires
        // when the total is a whole second, so the wait steps must add up to one: steps of 250
        // fire at 1000 and 2000, while steps of 300 would first fire at 3000.
        if (waited_ms % 1000 == 0) timers.OneSecondTimerTimer();
    }

    // Records in view on the fixed disk ("hd") or the CD ("cd"), their files there.
    void AddTracks(const QStringList& keys, const QString& where = "hd") {
        for (const QString& key : keys) {
            scratch.write(where + "/" + key + ".mp3", "mp3");
            // Drive type and label go together: "3" with the fixed drive "disk", "5" with the CD
            // "jazz". Records start as online, so a test that wants an offline track must take the
            // drive away and let a volume check notice it.
            db.Records().Append(RecordLine({{Field::DbKey, key},
                                            {Field::ViewMark, "1"},
                                            {Field::FileName, scratch.file(where + "/" + key + ".mp3")},
                                            {Field::PlayTime, "1000"},
                                            {Field::Online, "1"},
                                            {Field::DrvType, where == "hd" ? "3" : "5"},
                                            {Field::VolLabel, where == "hd" ? "disk" : "jazz"}}));
        }
        // Both are built from all the records, so they follow the loop; a second AddTracks call
        // rebuilds them with the earlier tracks included.
        db.RebuildKeyIndex();
        volumes.MakeVolumeList();
    }
    void Ticks(int n) {
        // Leaves the clock alone: ten player ticks do not count as a second for the housekeeping
        // countdowns.
        for (int i = 0; i < n; ++i)
            timers.HiTimerTimer();
    }
    void Seconds(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves first, so the handler sees the new second. Sixty calls from 07:00:00
            // end with a tick at exactly 07:01:00.
            clock.AdvanceSecs(1);
            timers.OneSecondTimerTimer();
        }
    }

    // Members are built in this order and destroyed in reverse, and many keep references to ones
    // above them. The drive table must come before the object that installs it, and timers stays
    // last because it uses nearly everything else.
    ScratchDir scratch;
    FakeDriveTable drives;
    ScopedDriveTable scoped_drives;
    FakeClock clock;
    TempMessageStatusView status_view;
    LibraryDatabase db;
    LibraryVolumes volumes;
    FakeTracks tracks;
    FakePlayer player;
    PlayList list;
    PlayerState state;
    MainSettings settings;
    TwisterRandom random;
    NextTrackChoice choice;
    FakeDeck deck;
    FakeOutput output;
    RecordingHost host;
    PlayerTimers timers;
    // Total pretended wait in milliseconds. A test that measures a second wait sets it back to 0
    // first.
    int waited_ms = 0;
};

TEST_F(PlayerTimersTest, NothingAtAllWhileALibraryScanRuns) {
    AddTracks({"A"});
    list.AddItemsToPlayList("A", 0, 0, 1);
    // Each value here would change within the ticks below if the scan did not stop them: the
    // marquee delay at the first player tick, the save countdown within two seconds, and the error
    // count by one each second.
    db.State().SaveCountdown = 2;
    timers.MarqueeScrollDelay[0] = 1;
    ErrorCount = 3;
    ScanRunning = true;
    Ticks(10);
    Seconds(5);
    EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(", ").toStdString();
    EXPECT_EQ(ErrorCount, 3);
    EXPECT_EQ(timers.TickCount(), 0);
    EXPECT_EQ(db.State().SaveCountdown, 2);
    ScanRunning = false;
    // One tick is enough for both results, because the marquee countdown was held at 1 and not
    // lost during the scan.
    Ticks(1);
    EXPECT_EQ(host.Count("LoadPlayer 0"), 1) << "adding tracks to an idle player starts one at the next tick";
    EXPECT_EQ(host.Count("Scroll marquee 0"), 1);
}

TEST_F(PlayerTimersTest, CommandFileIsTestedEveryIntervalTicksWhenEnabled) {
    struct Case {
        bool enabled;
        int interval;
        int checks_in_20_ticks;
    };
    // With an interval of 5, 20 ticks make 4 checks, 2 in each ten. An interval of 0 acts like 1
    // and checks on every tick, while 99 is not reached in the 20 ticks.
    const Case cases[] = {{true, 5, 4}, {false, 5, 0}, {true, 1, 20}, {true, 0, 20}, {true, 99, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << " " << c.interval);
        settings.Remote.EnableCmdCheck = c.enabled;
        settings.Remote.CmdCheckInterval = c.interval;
        host.calls.clear();
        ASSERT_EQ(timers.TickCount() % 100, 0);
        host.cmd_waiting = false;
        Ticks(10);
        EXPECT_EQ(host.Count("ExecuteCmd"), 0) << "a file without new lines is not run";
        host.cmd_waiting = true;
        Ticks(10);
        EXPECT_EQ(host.Count("CheckCmdIn"), c.checks_in_20_ticks);
        // Lines wait only during the second ten ticks, so half of the checks lead to a run.
        EXPECT_EQ(host.Count("ExecuteCmd"), c.checks_in_20_ticks / 2);
        // Brings the case to 10 + 10 + 80 = 100 ticks, so each case begins at the same point of
        // the count. The checks made here do not disturb the results, as calls is cleared at the
        // next case.
        Ticks(80);
    }
}

TEST_F(PlayerTimersTest, IdlePlayerSaysWhyNothingPlays) {
    Ticks(1);
    EXPECT_EQ(host.marquee, "  Playlist Empty");
    EXPECT_EQ(host.Count("Ready"), 1);

    AddTracks({"A"});
    list.AddItemsToPlayList("A", 0, 0, 1);
    Ticks(1);
    ASSERT_TRUE(state.TrackActive);
    deck.position = 180000;  // played to its stop position
    // The first tick ends the track; the second finds no further line and changes the marquee.
    Ticks(2);
    EXPECT_FALSE(state.TrackActive);
    EXPECT_EQ(host.marquee, "  End of Playlist");

    state.StoppedByUser = true;
    Ticks(1);
    EXPECT_EQ(host.marquee, "  Player Stopped");

    state.StoppedByUser = false;
    state.TimeSwitchAllows = false;
    // Minutes since midnight: 425 = 7 * 60 + 5 is shown as 07:05 and 1380 = 23 * 60 as 23:00. The
    // user stop is cleared above, so that the time switch is what holds the player.
    settings.Clock.ClockStartTime = 425;
    settings.Clock.ClockStopTime = 1380;
    Ticks(1);
    EXPECT_EQ(host.marquee, "Velorand set to play from  07:05  to  23:00");
}

TEST_F(PlayerTimersTest, ADriveMountedDuringTheRunIsPolledAtTheNextVolumeCheck) {
    scratch.write("usb/x.mp3", "mp3");
    // The record names a volume that no drive carries yet, and starts offline. Its type "2" goes
    // with the removable drive added later under the same label.
    db.Records().Append(RecordLine({{Field::DbKey, "X"},
                                    {Field::ViewMark, "1"},
                                    {Field::FileName, scratch.file("usb/x.mp3")},
                                    {Field::PlayTime, "1000"},
                                    {Field::Online, ""},
                                    {Field::DrvType, "2"},
                                    {Field::VolLabel, "stick"}}));
    db.RebuildKeyIndex();
    volumes.MakeVolumeList();
    // Seven seconds bring one volume check. It finds no drive labelled "stick" and leaves the
    // record offline.
    Seconds(7);
    ASSERT_NE(db.Records().GetField(0, Field::Online), "1") << "not mounted yet";

    drives.Add(scratch.file("usb"), DriveType::Removable, "stick");
    Seconds(7);
    EXPECT_TRUE(volumes.PolledDrives.contains(scratch.file("usb")));
    EXPECT_EQ(db.Records().GetField(0, Field::Online), "1");
    // The first check changed nothing and so asked for no reload; the second put the record online
    // and asked for one.
    EXPECT_EQ(host.Count("LoadView"), 1);
}

TEST_F(PlayerTimersTest, PartsNotBuiltAreSkippedAndThePlayerGoesOn) {
    // Empties all seven optional parts at once. Loading still works, as it goes through the two
    // interfaces given to the constructor.
    timers.SetParts({});
    AddTracks({"A", "B"});
    list.AddItemsToPlayList("View", 0, 1, 0);
    // A press makes its first scroll step without waiting for a tick, so this call itself already
    // meets the empty scroll part.
    timers.HeldButtonDown(RepeatTreeUp, 0, false);
    Ticks(1);
    ASSERT_EQ(host.Count("LoadPlayer 0"), 1);
    deck.position = 200000;
    Ticks(2);
    EXPECT_EQ(host.Count("LoadPlayer 1"), 1);
    // Eight seconds include a volume check at the seventh, so that path also runs without the
    // parts.
    Seconds(8);
    EXPECT_EQ(host.Count("Scroll 0 up line"), 0);
    EXPECT_EQ(host.Count("ClearODIs") + host.Count("StartScreenSaver 0") + host.Count("CheckCmdIn"), 0);
}

TEST_F(PlayerTimersTest, PlayingTrackEndsAtItsStopPositionOrWhenItsPortCloses) {
    AddTracks({"A", "B", "C"});
    list.AddItemsToPlayList("View", 0, 2, 0);
    state.OutputLatency = 600;
    Ticks(1);
    ASSERT_EQ(host.Count("LoadPlayer 0"), 1);
    EXPECT_TRUE(state.VolumeCheckDue);

    // This is past the fade-out start of 190000, so the fade-out panel comes forward on each of
    // the three ticks below.
    deck.position = 195000;
    deck.length = 195200;  // the decoder stands at the end
    // Moved behind the file length of 195200: the track must stay active although the decoder has
    // nothing more to give.
    state.StopPosition = 200000;
    Ticks(3);
    EXPECT_TRUE(state.TrackActive) << "plays on before its stop position";
    // Three ticks add 100 each. The two ticks made while paused add nothing, so the count is still
    // 300 when the track ends.
    EXPECT_EQ(state.EndOvershoot, 300);
    EXPECT_EQ(host.Count("FadeOut"), 3);
    output.paused = true;
    Ticks(2);
    EXPECT_EQ(state.EndOvershoot, 300) << "no overshoot while paused";
    output.paused = false;

    host.calls.clear();
    deck.position = 200000;
    Ticks(1);
    EXPECT_FALSE(state.TrackActive);
    // The sleep has to come before the track is reported as ended, so that sound still in the
    // output is heard. Only the last two calls are compared, because the tick may make others
    // before them.
    EXPECT_EQ(host.calls.mid(host.calls.size() - 2), (QStringList{"Sleep 300", "TrackEnded"}));
    Ticks(1);
    EXPECT_EQ(host.Count("LoadPlayer 1"), 1);

    // The port closing ends it early, without a play-out sleep.
    host.calls.clear();
    deck.port = false;
    // Far from the stop position, so that the closed port is the only reason for the end. The
    // first tick ends the track and the second loads the next row.
    deck.position = 1000;
    deck.length = 200000;
    Ticks(2);
    EXPECT_EQ(host.Count("TrackEnded"), 1);
    EXPECT_EQ(host.Count("Sleep 300"), 0);
    EXPECT_EQ(host.Count("LoadPlayer 2"), 1);

    // Cross-fade starts at the lead time before the stop, once the other deck is free, and
    // only into a track that follows: the last line plays to its end unless repeat is on.
    deck.port = true;
    player.cross_fade = true;
    // The stop is at 180000 and the lead time 10000, so a fade may start from 170000. The position
    // set next, 170500, is past that, which leaves the playlist and the other deck to decide.
    settings.CrossFade.BeforeEnd = 10000;
    deck.position = 170500;
    Ticks(1);
    EXPECT_EQ(host.Count("StartXFade"), 0) << "no line follows the last";
    player.repeat = true;
    deck.other_port = true;
    Ticks(1);
    EXPECT_EQ(host.Count("StartXFade"), 0);
    deck.other_port = false;
    Ticks(1);
    // One start in total, although the position was already inside the lead time on the two
    // earlier ticks.
    EXPECT_EQ(host.Count("StartXFade"), 1);
}

TEST_F(PlayerTimersTest, UnsavedEditsHoldTheEndUntilTheUserMovesOn) {
    AddTracks({"A", "B"});
    list.AddItemsToPlayList("View", 0, 1, 0);
    Ticks(1);
    host.playing_from_cache = true;
    struct Case {
        bool presets, ends, yes;
        QStringList saves;
    };
    // A single question covers both kinds of edit: yes saves those that are unsaved, and no drops
    // them without a save. Either answer clears both flags, and the track can then end.
    const Case cases[] = {
        {true, false, true, {"SavePresets"}},
        {true, true, true, {"SavePresets", "SaveTrackEnds"}},
        {false, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saves.join(" ").toStdString());
        // Called directly to make the track active again without logging a load. The previous case
        // ended its track on its very last tick, so no tick has come in between to load the next
        // line.
        host.on_load(0);
        host.calls.clear();
        state.PresetsUnsaved = c.presets;
        state.TrackEndsUnsaved = c.ends;
        host.answer_yes = c.yes;
        deck.position = 180000;
        Ticks(10);
        EXPECT_TRUE(state.TrackActive) << "holds at the end with its edits";
        EXPECT_EQ(host.Count("Ask"), 0);
        EXPECT_EQ(host.Count("TouchCachedCopy"), 1) << "once per track end";
        // This stands for the user moving on, and it is what releases the hold. The first tick
        // asks and settles the edits, and only the following one ends the track.
        state.UserTrackChange = true;
        Ticks(1);
        EXPECT_EQ(host.Count("Ask"), 1);
        // The sum shows that no unexpected save was made, and the loop below shows that each
        // expected one was made once.
        EXPECT_EQ(host.Count("SavePresets") + host.Count("SaveTrackEnds"), c.saves.size());
        for (const QString& save : c.saves)
            EXPECT_EQ(host.Count(save), 1);
        EXPECT_FALSE(state.PresetsUnsaved || state.TrackEndsUnsaved);
        Ticks(1);
        EXPECT_FALSE(state.TrackActive);
        EXPECT_EQ(host.Count("TouchCachedCopy"), 1);
        state.UserTrackChange = false;
    }
}

TEST_F(PlayerTimersTest, PowerDownWaitsForThePlayingTrack) {
    AddTracks({"A", "B"});
    list.AddItemsToPlayList("View", 0, 1, 0);
    Ticks(1);
    host.power_down = true;
    Ticks(5);
    EXPECT_EQ(host.Count("CloseProgram"), 0);
    // The tick that ends the track also closes the program, without another tick in between. This
    // host does not stop the timers, so the next tick asks again.
    deck.position = 180000;
    Ticks(1);
    EXPECT_EQ(host.Count("CloseProgram"), 1);
    Ticks(1);
    EXPECT_EQ(host.Count("CloseProgram"), 2) << "idle: again at the next tick";
    EXPECT_EQ(host.Count("LoadPlayer 1"), 0);
}

TEST_F(PlayerTimersTest, GuardsKeepTheTicksOutOfEachOther) {
    AddTracks({"A"});
    list.AddItemsToPlayList("A", 0, 0, 1);
    // With housekeeping at work the player tick neither counts nor loads the track. It still runs
    // the short countdowns, so the delay of 2 is used up after two ticks.
    timers.HousekeepingBusy = true;
    timers.MarqueeScrollDelay[1] = 2;
    Ticks(2);
    EXPECT_EQ(timers.TickCount(), 0);
    EXPECT_EQ(host.Count("Scroll marquee 1"), 1) << "the tenth-second countdowns run on every tick";
    timers.HousekeepingBusy = false;

    // Inside the player tick the housekeeping tick counts and checks volumes,
    // but leaves the statistics and the view alone.
    timers.PlayerTickBusy = true;
    state.PlayListStatsDue = true;
    db.State().ViewReloadPending = true;
    db.State().SaveCountdown = 1;
    ErrorCount = 10;
    // Seven seconds take the error count from 10 to 3 and let the save countdown run out at the
    // first of them. The statistics and the view reload stay pending until the player tick is
    // over.
    Seconds(7);
    EXPECT_TRUE(state.PlayListStatsDue);
    EXPECT_EQ(host.Count("LoadView"), 0);
    EXPECT_EQ(host.Count("SaveDatabase"), 1);
    EXPECT_EQ(ErrorCount, 3);
    timers.PlayerTickBusy = false;
    Seconds(1);
    EXPECT_FALSE(state.PlayListStatsDue);
    EXPECT_EQ(host.Count("LoadView"), 1);

    // An exception in a tick leaves the guard free for the next one.
    host.on_load = [](int) { throw std::runtime_error("deck failed"); };
    EXPECT_THROW(timers.HiTimerTimer(), std::runtime_error);
    EXPECT_FALSE(timers.PlayerTickBusy);
}

TEST_F(PlayerTimersTest, OneLongTickFollowsEachTrackStart) {
    // Creating PlayerTimers starts neither timer, which is why these tests can call the handlers
    // themselves without stray ticks.
    EXPECT_FALSE(timers.HiTimer().isActive());
    EXPECT_FALSE(timers.OneSecondTimer().isActive());
    EXPECT_EQ(timers.HiTimer().interval(), HiTimerMs);
    // Only the next interval is lengthened; the tick that follows sets the usual one again.
    timers.TrackStarted();
    EXPECT_EQ(timers.HiTimer().interval(), HiTimerAfterStartMs);
    Ticks(1);
    EXPECT_EQ(timers.HiTimer().interval(), HiTimerMs);
}

TEST_F(PlayerTimersTest, HeldButtonsRepeatAfterTheirDelay) {
    struct Case {
        const char* name;
        int code;
        bool page;
        int ticks;
        QStringList steps;
    };
    const QString line_down = "Scroll 2 down line";
    const QString page_down = "Scroll 2 down page";
    // Counts include the step made without any tick, as the last case shows. For "lines" that
    // leaves three repeats in eight ticks, while "pages" repeats more slowly and makes two in
    // thirteen.
    const Case cases[] = {
        {"lines", 16, false, 8, {line_down, line_down, line_down, line_down}},
        {"pages", 16, true, 13, {page_down, page_down, page_down}},
        {"promote", RepeatPromote, false, 9, {"Promote", "Promote", "Promote"}},
        {"released at once", 11, false, 0, {"Scroll 0 up line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        timers.HeldButtonDown(c.code, 4, c.page);
        Ticks(c.ticks);
        timers.HeldButtonUp();
        // Four more ticks after the release must add no step.
        Ticks(4);
        QStringList steps;
        // Marquee texts begin with "Scroll " too and have to be left out, or a marquee starting
        // during the ticks would count as a list step.
        for (const QString& call : host.calls)
            if ((call.startsWith("Scroll ") && !call.startsWith("Scroll marquee")) || call == "Promote")
                steps.append(call);
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(PlayerTimersTest, CountdownsActOnceWhenTheyRunOut) {
    timers.OverloadCountdown = 3;
    timers.RemoteDigitCountdown = 5;
    timers.CoverCountdown = 1;
    timers.TimePanelCountdown = 2;
    timers.MaintCoverCountdown = 15;
    timers.PresetCoverCountdown = 2;
    timers.NormPanelCountdown = 4;
    db.State().SaveCountdown = SaveDelaySeconds;
    ShowTempMessage("Hello", 3, 0, MsgAlign::Centre, InfoMsg);
    state.PresetsUnsaved = true;
    // The maintenance cover does not count down while a maintenance window is open, so its 15
    // seconds begin only after the ten seconds below.
    host.maint_open = true;
    Seconds(10);
    host.maint_open = false;
    state.PresetsUnsaved = false;
    Seconds(9);
    // State after 10 + 9 = 19 seconds. The save is due at 20, and the maintenance cover at 10 + 15
    // = 25, so both are still at 0.
    const std::pair<const char*, int> actions[] = {
        {"ClearODIs", 1},     {"ClearRemoteDigits", 1}, {"ShowCDCover", 1},     {"CloseTimePanel", 1},
        {"HideNormPanel", 1}, {"ClosePresetCover", 1},  {"CloseMaintCover", 0}, {"SaveDatabase", 0},
    };
    for (const auto& [action, count] : actions) {
        SCOPED_TRACE(action);
        EXPECT_EQ(host.Count(action), count);
    }
    EXPECT_TRUE(TheTempMessages().Text().isEmpty());
    Seconds(1);
    EXPECT_EQ(host.Count("SaveDatabase"), 1) << "20 seconds after the change";
    Seconds(4);
    EXPECT_EQ(host.Count("CloseMaintCover"), 0);
    Seconds(1);
    EXPECT_EQ(host.Count("CloseMaintCover"), 1) << "15 seconds after the last window closed";
    Seconds(30);
    // One call of each of the three, and none added in 30 further seconds: a countdown that has
    // run out stays at rest.
    EXPECT_EQ(host.Count("SaveDatabase") + host.Count("CloseMaintCover") + host.Count("ClearODIs"), 3);
}

TEST_F(PlayerTimersTest, VolumeCheckEverySeventhSecondAndNotDuringPlaybackWithoutPolling) {
    AddTracks({"T"}, "cd");
    drives.TakeOffline(scratch.file("cd"));
    Seconds(6);
    EXPECT_EQ(db.Records().GetField(0, Field::Online), "1");
    Seconds(1);
    EXPECT_EQ(db.Records().GetField(0, Field::Online), "");
    EXPECT_EQ(host.Count("LoadView"), 1);
    EXPECT_EQ(state.CacheIdleCountdown, 0);

    settings.OfflineTracks.PollCDRoms = false;
    settings.OfflineTracks.PollNetworkDrives = false;
    output.started = true;
    drives.BringBack(scratch.file("cd"));
    // This runs from second 8 to second 27. The checks due at 14 and 21 are passed over because a
    // track plays and polling is off.
    Seconds(20);
    EXPECT_EQ(db.Records().GetField(0, Field::Online), "") << "no drive is spun up while a track plays";
    output.paused = true;
    // This is second 28, the next multiple of seven. The pause lets the check run, and it finds
    // the returned disc.
    Seconds(1);
    EXPECT_EQ(db.Records().GetField(0, Field::Online), "1");
}

TEST_F(PlayerTimersTest, TimeSwitchActsOnTheMinutesPassedWhateverTheClockShows) {
    host.time_switch_on = true;
    settings.Clock.ClockStartTime = 7 * 60 + 2;
    settings.Clock.ClockStopTime = 7 * 60 + 5;
    state.TimeSwitchAllows = false;
    Seconds(60);
    EXPECT_FALSE(state.TimeSwitchAllows);
    Seconds(60);  // 07:02 is passed
    EXPECT_TRUE(state.TimeSwitchAllows);
    // From 07:02:00 the clock jumps to 07:06:00 and the tick sees 07:06:01. The stop minute 07:05
    // was never shown but lies between the two ticks, and that is enough to act on it.
    clock.AdvanceSecs(4 * 60);  // a slow second steps over 07:05
    Seconds(1);
    EXPECT_FALSE(state.TimeSwitchAllows);
    // The tick now sees 07:03:02, between the start and stop times, yet playing stays off: the
    // switch acts on minutes passed going forward, not on where the clock stands.
    clock.AdvanceSecs(-3 * 60);  // the clock is set back over the start minute
    Seconds(1);
    EXPECT_FALSE(state.TimeSwitchAllows);
    host.time_switch_on = false;
    // The following tick lands on 07:02:00, the start minute, and would allow playing if the
    // switch were on.
    clock.Set(QDateTime(QDate(2026, 12, 17), QTime(7, 1, 59)));
    Seconds(1);
    EXPECT_FALSE(state.TimeSwitchAllows) << "switched off";
}

TEST_F(PlayerTimersTest, MarkerFileAndIdleWatchers) {
    scratch.write("user/Started", "");
    scratch.write("user/Stop", "");
    Seconds(1);
    EXPECT_EQ(host.Count("PowerBtnClick"), 1);
    EXPECT_FALSE(QFile::exists(scratch.file("user/Started")));
    // The Stop file was renamed when it was acted on, so the next second finds nothing and does
    // not click again.
    EXPECT_TRUE(QFile::exists(scratch.file("user/Stopped")));
    Seconds(1);
    EXPECT_EQ(host.Count("PowerBtnClick"), 1);

    settings.Screen.ScreenSaveEnabled = true;
    settings.Screen.ScreenSaveDelay = 5;
    settings.Screen.SSType = 2;
    settings.Screen.BringToFrontEnabled = true;
    settings.Screen.BringToFrontDelay = 10;
    Seconds(4);
    // The mouse differs from the snapshot of the second before, which counts as activity and sets
    // the idle count back to 0, one second before the saver was due.
    host.activity.mouse = QPoint(3, 4);
    Seconds(1);
    EXPECT_EQ(timers.ScreenSaverIdle(), 0);
    Seconds(7);
    EXPECT_EQ(host.Count("StartScreenSaver 2"), 1);
    // -1 marks a saver already started. Counting does not go on from there, so ten more idle
    // seconds start no second one.
    EXPECT_EQ(timers.ScreenSaverIdle(), -1);
    Seconds(10);
    EXPECT_EQ(host.Count("StartScreenSaver 2"), 1) << "waits for activity";

    host.active = false;
    Seconds(11);
    EXPECT_EQ(host.Count("BringToFront"), 1);
    host.activity.shift = true;
    // The second that notices the shift key restarts the count, and at most nine idle seconds
    // follow it, short of the delay of 10.
    Seconds(10);
    EXPECT_EQ(host.Count("BringToFront"), 1);
}

TEST_F(PlayerTimersTest, MissingDiscIsAskedForEveryFourSecondsThenSkipped) {
    // Notes how much pretended time had passed at each "Insert" request, so that the rhythm of the
    // requests can be checked.
    struct Shown : TempMessageView {
        const int* waited;
        QList<int> at_ms;
        int Tag() const override { return 8; }
        void SetFontIndex(int) override {}
        int LineHeight() const override { return 1; }
        int LabelHeight() const override { return 100; }
        void ShowMessage(const QString& text, Rgb, MsgAlign) override {
            if (text.startsWith("Insert")) at_ms.append(*waited);
        }
        void HideMessage() override {}
        void RepaintNow() override {}
    } shown;
    shown.waited = &waited_ms;
    TheTempMessages().SetView(&shown);
    AddTracks({"T"}, "cd");
    AddTracks({"U"});
    list.AddItemsToPlayList("View", 0, 1, 0);
    drives.TakeOffline(scratch.file("cd"));
    // Marks the CD track offline now. Otherwise its record would still say online when the player
    // reaches it.
    volumes.UpdateDBVolumeStatus();
    settings.OfflineTracks.WaitForOfflineTrack = 9;

    Ticks(1);
    // With a limit of 9 seconds the requests come at 0, 4 and 8 seconds, and the wait is given up
    // at 9. The whole wait happens inside the single tick above.
    EXPECT_EQ(shown.at_ms, (QList<int>{0, 4000, 8000}));
    EXPECT_EQ(waited_ms, 9000);
    EXPECT_EQ(host.Count("LoadPlayer 0"), 0);
    Ticks(1);
    EXPECT_EQ(host.Count("LoadPlayer 1"), 1) << "the next line plays";

    // A disc put in during the wait is found by the volume check and played.
    TheTempMessages().SetView(nullptr);
    list.ClearPlayListBtnClick();
    list.AddItemsToPlayList("T", 0, 0, 1);
    state.TrackActive = false;
    settings.OfflineTracks.WaitForOfflineTrack = 60;
    waited_ms = 0;
    // The disc is in, but the record still says offline, so the player starts to wait. The
    // housekeeping ticks within that wait reach a volume check after seven seconds at the latest,
    // whatever their count was before.
    drives.BringBack(scratch.file("cd"));
    Ticks(1);
    EXPECT_LE(waited_ms, 7000);
    EXPECT_EQ(host.Count("LoadPlayer 0"), 1);
}

}  // namespace
