/*
 * Runs playback and housekeeping as two polled ticks that share PlayerState. The player tick
 * watches the deck position while TrackActive is set. When the track is over it clears that flag,
 * and the next tick picks and loads a new row or shows why nothing plays. The one-second tick
 * counts down delays, watches for user activity and the time switch, then checks volumes,
 * statistics and the cache. The two busy flags matter because a step that runs a nested event loop
 * can let either timer fire again.
 */
#include "mainwindow/PlayerTimers.h"

#include "mainwindow/AppEvents.h"
#include "mainwindow/MarkerFiles.h"
#include "mainwindow/RunFolders.h"

#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/LibraryViews.h"
#include "library/LibraryVolumes.h"
#include "library/MusicScan.h"
#include "library/TempMessages.h"
#include "platform/Clock.h"
#include "player/MainSettings.h"
#include "player/NextTrack.h"
#include "player/PlayList.h"
#include "player/PlayerState.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace {

constexpr int MaintCoverHoldSeconds = 15;
constexpr int MinutesPerDay = 1440;

// Counts a countdown down; true on the step from 1 to 0.
bool CountDown(int& seconds) {
    // The first test leaves zero and negative values alone, so a finished countdown does not fire
    // again until it is set anew.
    return seconds > 0 && --seconds == 0;
}

// Minutes of the day as hours and minutes of two digits: 485 gives 08:05.
QString ClockText(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QChar('0'))
        .arg(minutes % 60, 2, 10, QChar('0'));
}

int MinuteOfDay(const QDateTime& now) {
    const QTime time = now.time();
    return time.hour() * 60 + time.minute();
}

}  // namespace

PlayerTimers::PlayerTimers(PlayerState& state, LibraryDatabase& db, LibraryVolumes& volumes,
                           PlayList& play_list, PlayListPlayer& player, NextTrackChoice& choice,
                           const MainSettings& settings, TimerDeck& deck, TimerOutput& output,
                           TimerPlayer& session, TimerRun& run)
    : state_(state), db_(db), volumes_(volumes), play_list_(play_list), player_(player),
      choice_(choice), settings_(settings), deck_(deck), output_(output), session_(session), run_(run) {
    // Neither timer is started here. The connections capture this and end with the member timers.
    hi_timer_.setInterval(HiTimerMs);
    one_second_timer_.setInterval(OneSecondTimerMs);
    QObject::connect(&hi_timer_, &QTimer::timeout, [this] { HiTimerTimer(); });
    QObject::connect(&one_second_timer_, &QTimer::timeout, [this] { OneSecondTimerTimer(); });
}

// Setting the interval of a running QTimer restarts it, so the longer wait counts from this call.
// The next HiTimerTimer that is not held by a scan puts the normal interval back.
void PlayerTimers::TrackStarted() {
    hi_timer_.setInterval(HiTimerAfterStartMs);
}

void PlayerTimers::HiTimerTimer() {
    if (ScanRunning) return;
    if (hi_timer_.interval() != HiTimerMs) hi_timer_.setInterval(HiTimerMs);
    // Stands before the busy test, so marquee delays and the album highlight keep counting while a
    // player or housekeeping tick is still at work.
    DoEveryTSec();
    if (HousekeepingBusy || PlayerTickBusy) return;
    const QScopedValueRollback<bool> busy(PlayerTickBusy, true);
    PlayerTickMain();
}

void PlayerTimers::PlayerTickMain() {
    ++tick_count_;
    // The lower bound keeps the modulo below from dividing by zero. A setting of 5 checks for a
    // command on each fifth tick.
    const int interval = std::clamp(settings_.Remote.CmdCheckInterval, 1, 50);
    TimerRemoteInput* remote = parts_.remote;
    if (remote && settings_.Remote.EnableCmdCheck && tick_count_ % interval == 0 && remote->CheckCmdIn())
        remote->ExecuteCmd();
    if (parts_.list_scroll)
        parts_.list_scroll->SyncListScrollBars();
    // The test play hears the start, then jumps to the last six seconds. With TrackStart 10000 and
    // FadeInLength 2000 the jump comes after 15000 ms; a TrackEnd of 200000 then resumes at
    // 194000. The flag is cleared first so that the jump is made once.
    if (state_.TestPlayJumpPending) {
        const qint64 played = output_.Position() + qint64(state_.SeekOffset) - state_.OutputLatency;
        if (played > qint64(state_.TrackStart) + state_.FadeInLength + 3000) {
            state_.TestPlayJumpPending = false;
            session_.StartAudioPlayer(qint64(state_.TrackEnd) - 6000);
        }
    }
    UpdateClock();
    AutoRepeat();
    // A requested power-down closes the program only when no track is active, either here or as
    // TrackTick finishes the track.
    if (state_.TrackActive)
        TrackTick();
    else if (run_.PowerDownRequested())
        run_.CloseProgram();
    else
        IdleTick();
}

void PlayerTimers::TrackTick() {
    if (parts_.track_edits)
        parts_.track_edits->RecordTrackEnds();
    const qint64 p = deck_.Position();
    // Within the last 500 ms of the file, each tick with running output adds 100 ms to the shown
    // time, which makes up for the latency taken off below. With a latency of 300, a deck resting
    // at 200000 shows 200000 on the third such tick.
    if (p < deck_.FileLength() - 500)
        state_.EndOvershoot = 0;
    else if (output_.Started() && !output_.Paused())
        state_.EndOvershoot += 100;
    if (!session_.PositionSliderDragged() && output_.Started())
        session_.ShowTrackPosition(p - state_.OutputLatency + state_.EndOvershoot);
    if (p > deck_.FadeOutStart() && parts_.display) parts_.display->BringPanelToFront(TimerPanel::FadeOut);
    // The last track plays to its own end and fade-out: a cross-fade needs a track to follow.
    const bool cross_fade = player_.CrossFadeOn() && choice_.NextTrackFollows();
    // With StopPosition 200000 and BeforeEnd 5000 the fade may start past 195000. The port test
    // holds it back while the other deck still sounds.
    if (cross_fade && p > qint64(state_.StopPosition) - settings_.CrossFade.BeforeEnd &&
        !deck_.OtherPortActive())
        session_.StartXFade();
    // Reaching the stop position, a closed port or a stopped output each count as the track's end;
    // everything below handles that end.
    if (p < state_.StopPosition && deck_.PortActive() && output_.Started()) return;

    // Gives sound still in the output time to be heard: half the latency, at most 1500 ms. A
    // latency of 800 rests 400 ms.
    if (!cross_fade && p >= state_.StopPosition && output_.Started()) {
        const int rest = std::min(1500, state_.OutputLatency / 2);
        if (rest > 0) session_.SleepMs(rest);
    }
    // Once per track end, however many ticks the end takes.
    if (!cached_copy_touched_ && parts_.cache && parts_.cache->PlayingFromCache()) {
        parts_.cache->TouchCachedCopy();
        // Unsaved edits can bring later ticks here again, so the flag stays set until the track is
        // finished or another row is loaded.
        cached_copy_touched_ = true;
    }
    if (!state_.TrackEndsUnsaved && !state_.PresetsUnsaved) {
        if (parts_.display)
            parts_.display->SendFadeOutPanelBack();
        // Hands control to IdleTick from the next tick on.
        state_.TrackActive = false;
        cached_copy_touched_ = false;
        session_.ShowTrackEnded();
        if (run_.PowerDownRequested()) run_.CloseProgram();
        return;
    }
    // Unsaved edits keep TrackActive set, so no other track is loaded until the user changes
    // track. Settling clears both edit flags, and a later tick then takes the finishing branch
    // above.
    if (!state_.UserTrackChange) return;
    SettleUnsavedTrackSettings();
}

void PlayerTimers::SettleUnsavedTrackSettings() {
    if (!state_.TrackEndsUnsaved && !state_.PresetsUnsaved) return;
    if (TimerTrackEdits* edits = parts_.track_edits) {
        if (edits->AskSaveTrackSettings()) {
            if (state_.PresetsUnsaved) edits->SaveTrackAudioSettingsBtnClick();
            if (state_.TrackEndsUnsaved) edits->TSSaveClick();
        }
        edits->ResetTrackSettingsButtons();
    }
    // Cleared after a No, and also without an editor part, because TrackTick finishes a track only
    // when both flags are false.
    state_.TrackEndsUnsaved = false;
    state_.PresetsUnsaved = false;
}

// Runs on each player tick without an active track. A row of -1 means nothing to play; the choice
// is made afresh next tick, so a row that becomes available later is still picked up.
void PlayerTimers::IdleTick() {
    DoInterTrackTasks();
    int row = -1;
    if (!state_.StoppedByUser) {
        // While track ends are being edited the loaded track is taken again, unless the user asked
        // for a change.
        if (state_.TrackEndsEditing && !state_.UserTrackChange)
            row = session_.LoadedTrackRecord();
        else
            row = choice_.GetNextTrackToPlay();
    }
    session_.LoadPlayerTitles(row);
    if (row >= 0) {
        // Makes the next idle period check the volumes once, through DoInterTrackTasks.
        state_.VolumeCheckDue = true;
        cached_copy_touched_ = false;
        session_.LoadPlayer(row);
        // The track being edited waits paused; the test avoids pressing Pause on an output that is
        // paused already.
        if (state_.TrackEndsEditing && !output_.Paused()) session_.PauseBtnClick();
        return;
    }
    session_.UnloadPlayer();
    if (state_.TimeSwitchAllows) {
        if (state_.StoppedByUser) {
            session_.SetArtistMarquee(QStringLiteral("  Player Stopped"));
        } else {
            session_.SetArtistMarquee(play_list_.Count() == 0 ? QStringLiteral("  Playlist Empty")
                                                           : QStringLiteral("  End of Playlist"));
            if (parts_.display)
                parts_.display->BringPanelToFront(TimerPanel::Ready);
            run_.SelectWaveOutDev();
        }
        deck_.ClearFileName();
        session_.ClearPositionSliderMax();
        session_.LoadPlayerTitles(-1);
    } else {
        session_.SetArtistMarquee("Velorand set to play from  " + ClockText(settings_.Clock.ClockStartTime) +
                               "  to  " + ClockText(settings_.Clock.ClockStopTime));
        if (parts_.clock)
            parts_.clock->SetTimeSwitchModeLED(true);
    }
}

void PlayerTimers::DoEveryTSec() {
    // CountDown stands first, so a delay runs out even when there is no display.
    for (int i = 0; i < int(MarqueeScrollDelay.size()); ++i)
        if (CountDown(MarqueeScrollDelay[i]) && parts_.display) parts_.display->StartMarqueeScrolling(i);
    run_.AlbumHighlightTick();
}

void PlayerTimers::DoInterTrackTasks() {
    if (!state_.VolumeCheckDue) return;
    state_.VolumeCheckDue = false;
    if (volumes_.UpdateDBVolumeStatus()) {
        run_.LoadView();
        // Zero lets HousekeepingMain turn to the cache at once instead of waiting out the
        // countdown.
        state_.CacheIdleCountdown = 0;
    }
}

void PlayerTimers::UpdateClock() {
    TimerClock* clock = parts_.clock;
    if (!clock || !clock->ClockPanelVisible() || clock->ClockBeingSet()) return;
    const int minute = MinuteOfDay(CurrentClock().Now());
    // The initial -1 matches no minute of the day, so the first visible tick draws the time.
    if (minute == shown_minute_) return;
    shown_minute_ = minute;
    clock->ShowTime(minute);
}

void PlayerTimers::HeldButtonDown(int code, int delay, bool page) {
    repeat_code_ = code;
    repeat_delay_ = delay;
    repeat_page_ = page;
    if (code == RepeatPromote || code == RepeatDemote)
        repeat_interval_ = page ? 4 : 2;
    else
        repeat_interval_ = page ? 4 : 1;
    // A full phase makes AutoRepeat act as soon as the delay is used up. Promote with delay 4 and
    // no paging waits four ticks, acts on the fifth, skips the sixth and acts on the seventh.
    repeat_phase_ = repeat_interval_;
}

void PlayerTimers::HeldButtonUp() {
    if (repeat_code_ != RepeatNone && repeat_delay_ > 0) RunRepeatAction();
    repeat_code_ = RepeatNone;
}

void PlayerTimers::AutoRepeat() {
    if (repeat_code_ == RepeatNone) return;
    if (repeat_delay_ > 0) {
        --repeat_delay_;
        repeat_phase_ = repeat_interval_;
        return;
    }
    if (repeat_phase_ == repeat_interval_) RunRepeatAction();
    if (--repeat_phase_ <= 0) repeat_phase_ = repeat_interval_;
}

void PlayerTimers::RunRepeatAction() {
    TimerListScroll* lists = parts_.list_scroll;
    TimerScreenSaver* saver = parts_.screen_saver;
    switch (repeat_code_) {
    case RepeatViewsBack: if (lists) lists->ScrollViewsRightBtnClick(); break;
    case RepeatViewsOn: if (lists) lists->ScrollViewsLeftBtnClick(); break;
    case RepeatPromote: if (lists) lists->PromoteBtnClick(); break;
    case RepeatDemote: if (lists) lists->DemoteBtnClick(); break;
    case RepeatSaverListDown: if (saver) saver->ScreenSaverListScroll(false); break;
    case RepeatSaverListUp: if (saver) saver->ScreenSaverListScroll(true); break;
    default:
        if (repeat_code_ >= RepeatTreeUp && repeat_code_ <= RepeatSavedListsDown)
            ScrollList(repeat_code_, repeat_page_);
        break;
    }
}

// Codes come in pairs per list, odd for up and even for down. Code 13 gives (13 - 11) / 2 = 1, the
// track list, upwards; code 18 gives 3, the saved lists, downwards.
void PlayerTimers::ScrollList(int code, bool page) {
    if (code < RepeatTreeUp || code > RepeatSavedListsDown) return;
    repeat_interval_ = page ? 4 : 1;
    if (parts_.list_scroll)
        parts_.list_scroll->ScrollListStep(ScrolledList((code - RepeatTreeUp) / 2), code % 2 == 1, page);
}

void PlayerTimers::ResetIdleSeconds() {
    BringToFrontIdle = 0;
    // Also ends the -1 hold, so the screen-saver count runs again.
    saver_idle_ = 0;
}

void PlayerTimers::OneSecondTimerTimer() {
    if (ScanRunning) return;
    // Countdowns go on even while an earlier housekeeping pass is unfinished.
    DoEverySec();
    if (HousekeepingBusy) return;
    const QScopedValueRollback<bool> busy(HousekeepingBusy, true);
    HousekeepingMain();
}

void PlayerTimers::HousekeepingMain() {
    // Six calls count up and the seventh may check. During play without polling the count rests at
    // 6, so the check comes on the first pass after play stops or pauses.
    if (volume_seconds_ < 6) {
        ++volume_seconds_;
    } else if (!output_.Started() || output_.Paused() || settings_.OfflineTracks.PollCDRoms ||
               settings_.OfflineTracks.PollNetworkDrives) {
        // A drive mounted in a new place joins the polled drives before the check.
        volumes_.RebuildIfDrivesChanged();
        if (volumes_.UpdateDBVolumeStatus()) {
            run_.LoadView();
            state_.CacheIdleCountdown = 0;
        }
        volume_seconds_ = 0;
    }
    // The due flags below are not yet taken here, so that work is kept for a later second.
    if (PlayerTickBusy) return;
    // Lines inserted or deleted since the last tick also call for new statistics.
    const bool lines_changed = std::exchange(play_list_.PlayListChanged, false);
    if (std::exchange(state_.PlayListStatsDue, false) || lines_changed) play_list_.GetPlayListStats();
    if (state_.CacheIdleCountdown > 0) --state_.CacheIdleCountdown;
    // Only exactly zero opens caching; a negative value is not counted and holds it off.
    if (state_.CacheIdleCountdown == 0 && settings_.Cache.CachingOn()) {
        if (TimerCache* cache = parts_.cache) {
            cache->RecordFinishedCacheCopy();
            if (settings_.Cache.PreCache && cache->PreCacheAllowed()) cache->CacheNextPlaylistTrack();
        }
    }
    if (db_.State().ViewReloadPending && !run_.ViewEditMode() && !run_.EditorShowing()) run_.LoadView();
}

void PlayerTimers::DoEverySec() {
    choice_.CountInsertMessage();
    const ActivitySnapshot activity = run_.Activity();
    const bool active_user = activity != last_activity_;
    last_activity_ = activity;
    DecayErrorCount();

    TimerDisplay* display = parts_.display;
    if (CountDown(OverloadCountdown) && display) display->ClearODIs();
    if (CountDown(RemoteDigitCountdown) && parts_.remote) parts_.remote->ClearRemoteDigits();
    if (CountDown(CoverCountdown) && display) display->ShowCDCover();
    TempMessageTick();
    if (CountDown(TimePanelCountdown) && parts_.clock) parts_.clock->CloseTimePanel();
    // Open panels refill the countdown, so the cover closes 15 seconds after the last one was seen
    // open.
    if (display && display->AnyMaintPanelsOpen())
        MaintCoverCountdown = MaintCoverHoldSeconds;
    else if (CountDown(MaintCoverCountdown) && display)
        display->CloseMaintCover();
    TimerTrackEdits* edits = parts_.track_edits;
    // Here the flag is tested before CountDown, so unsaved presets freeze the countdown and keep
    // the cover open.
    if (!state_.PresetsUnsaved && CountDown(PresetCoverCountdown) && edits) edits->ClosePresetCover();
    choice_.CountWaitLimit();
    if (CountDown(NormPanelCountdown) && edits) edits->HideNormPanel();

    TimeSwitch();
    if (CheckMarkerFiles(UserFolder)) run_.StopMarkerFound();

    if (db_.State().ViewReloadPending) {
        led_yellow_ = !led_yellow_;
        db_.StatusView().SetLibraryStatusLED(led_yellow_ ? LibraryLedYellow : LibraryLedRed);
    }

    const auto& screen = settings_.Screen;
    if (screen.BringToFrontEnabled && !run_.ApplicationActive()) {
        if (active_user) {
            // Activity restarts the count. With a delay of 10 the window comes forward on the
            // eleventh quiet second.
            BringToFrontIdle = 0;
        } else if (++BringToFrontIdle > screen.BringToFrontDelay) {
            run_.BringToFront();
            BringToFrontIdle = 0;
        }
    }
    if (screen.ScreenSaveEnabled) {
        if (active_user) {
            saver_idle_ = 0;
            if (parts_.screen_saver) parts_.screen_saver->ClearVisSaverFlag();
        } else if (saver_idle_ > screen.ScreenSaveDelay && run_.ApplicationActive() && parts_.screen_saver) {
            saver_idle_ = -1;
            parts_.screen_saver->StartScreenSaver(screen.SSType);
        } else if (saver_idle_ != -1) {
            ++saver_idle_;
        }
    }

    if (CountDown(db_.State().SaveCountdown)) run_.SaveDatabase();
}

// The switch acts when its start or stop minute was passed since the last
// second, so a slow tick or a clock that is not shown misses neither.
void PlayerTimers::TimeSwitch() {
    const int now = MinuteOfDay(CurrentClock().Now());
    // Kept up to date even with the switch off, so turning it on does not act on minutes long
    // past.
    const int last = std::exchange(switch_minute_, now);
    if (!parts_.clock || !parts_.clock->TimeSwitchOn()) return;
    // The first call has no earlier minute and uses the one before now, so a start or stop in the
    // current minute still counts. At midnight that is 1439.
    const int from = last < 0 ? (now + MinutesPerDay - 1) % MinutesPerDay : last;
    // Minutes forward from the last look, across midnight: from 1439 to 1 is 2.
    const auto since = [from](int minute) { return (minute - from + MinutesPerDay) % MinutesPerDay; };
    // A clock set back from 600 to 599 gives a span of 1439, which the half-day limit rejects.
    const int span = since(now);
    // Nothing passed, or the clock went back (no day is skipped by a one-second tick).
    if (span == 0 || span > MinutesPerDay / 2) return;
    const int start = since(settings_.Clock.ClockStartTime);
    const int stop = since(settings_.Clock.ClockStopTime);
    // Zero is left out because that minute was dealt with at the last look.
    const bool start_passed = start >= 1 && start <= span;
    const bool stop_passed = stop >= 1 && stop <= span;
    // With both passed, the later one decides: from 100 to 110, a stop at 105 and a start at 108
    // leave play allowed. Equal times leave it off.
    if (start_passed && stop_passed)
        state_.TimeSwitchAllows = start > stop;
    else if (start_passed)
        state_.TimeSwitchAllows = true;
    else if (stop_passed)
        state_.TimeSwitchAllows = false;
}
