#pragma once
// The two timers that drive the run: the player timer (100 ms, one 500 ms
// tick after each track start) runs the player's state machine, the remote
// command file, held buttons and the clock; the housekeeping timer (1 s) runs
// the countdowns, the marker files, the idle watchers, the automatic save,
// the volume check and the background caching. The tick functions are called
// by the timers and, in tests, directly. User-interface thread only.
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <array>

class LibraryDatabase;
class LibraryVolumes;
class MainSettings;
class NextTrackChoice;
class PlayList;
class PlayListPlayer;
struct PlayerState;

// The current deck as the player timer reads it (positions in ms).
class TimerDeck {
public:
    virtual ~TimerDeck() = default;
    virtual qint64 Position() const = 0;
    virtual qint64 FileLength() const = 0;
    // Where the deck's fade-out begins.
    virtual qint64 FadeOutStart() const = 0;
    // The deck's mixer port still delivers sound (it closes when the file ends).
    virtual bool PortActive() const = 0;
    // The other deck's port is active (it still fades out).
    virtual bool OtherPortActive() const = 0;
    virtual void ClearFileName() = 0;
};

// The output device as the player timer reads it.
class TimerOutput {
public:
    virtual ~TimerOutput() = default;
    // Started stays set while paused.
    virtual bool Started() const = 0;
    virtual bool Paused() const = 0;
    virtual qint64 Position() const = 0;
};

// Input state the idle watchers compare from second to second.
struct ActivitySnapshot {
    QPoint mouse;
    bool shift = false, up = false, down = false, left = false, right = false;
    bool operator==(const ActivitySnapshot&) const = default;
};

// The panels of the short message area the timers bring to the front.
enum class TimerPanel { FadeOut, Ready };

// Lists that held scroll buttons move.
enum class ScrolledList { ArtistAlbumTree, TrackList, PlayList, SavedLists };

// What the timers ask of the parts of the run, one small interface per duty. The
// player and the run are always there; a part whose subsystem is not built yet is
// given as null, and the timers skip its steps.

// The player session: its deck, transport and titles.
class TimerPlayer {
public:
    virtual ~TimerPlayer() = default;
    virtual void StartAudioPlayer(qint64 ms) = 0;
    virtual bool PositionSliderDragged() const = 0;
    virtual void ShowTrackPosition(qint64 ms) = 0;
    virtual void ShowTrackEnded() = 0;
    virtual void StartXFade() = 0;
    virtual void SleepMs(int ms) = 0;
    virtual int LoadedTrackRecord() const = 0;
    virtual void LoadPlayerTitles(int row) = 0;
    virtual void LoadPlayer(int row) = 0;
    virtual void PauseBtnClick() = 0;
    virtual void UnloadPlayer() = 0;
    virtual void SetArtistMarquee(const QString& text) = 0;
    virtual void ClearPositionSliderMax() = 0;
};

// The run and its main window.
class TimerRun {
public:
    virtual ~TimerRun() = default;
    // A power-down waits for the player timer to close the program.
    virtual bool PowerDownRequested() const = 0;
    virtual void CloseProgram() = 0;
    // A "Stop" file in the user folder: the unattended power-down.
    virtual void StopMarkerFound() = 0;
    virtual void LoadView() = 0;
    virtual void SaveDatabase() = 0;
    // Leaves play to WAV (nothing when off): the end of the play list.
    virtual void SelectWaveOutDev() = 0;
    // A secondary window shows, so a pending view reload waits.
    virtual bool EditorShowing() const = 0;
    // The library pane's view-edit mode is on, so a pending view reload waits.
    virtual bool ViewEditMode() const = 0;
    // One tenth-second tick of the delayed album highlight; the library pane counts it.
    virtual void AlbumHighlightTick() = 0;
    // Input state the idle watchers compare from second to second.
    virtual ActivitySnapshot Activity() const = 0;
    virtual bool ApplicationActive() const = 0;
    virtual void BringToFront() = 0;
};

// The panels of the player display and the covers of the main window.
class TimerDisplay {
public:
    virtual ~TimerDisplay() = default;
    virtual void BringPanelToFront(TimerPanel panel) = 0;
    virtual void SendFadeOutPanelBack() = 0;
    virtual void StartMarqueeScrolling(int marquee) = 0;
    virtual void ClearODIs() = 0;
    virtual void ShowCDCover() = 0;
    virtual bool AnyMaintPanelsOpen() const = 0;
    virtual void CloseMaintCover() = 0;
};

// The lists that held buttons scroll, and the play-list promote and demote.
class TimerListScroll {
public:
    virtual ~TimerListScroll() = default;
    virtual void SyncListScrollBars() = 0;
    virtual void ScrollViewsRightBtnClick() = 0;
    virtual void ScrollViewsLeftBtnClick() = 0;
    virtual void PromoteBtnClick() = 0;
    virtual void DemoteBtnClick() = 0;
    virtual void ScrollListStep(ScrolledList list, bool up, bool page) = 0;
};

// The clock display and the time switch.
class TimerClock {
public:
    virtual ~TimerClock() = default;
    virtual bool ClockPanelVisible() const = 0;
    virtual bool ClockBeingSet() const = 0;
    virtual void ShowTime(int minute_of_day) = 0;
    virtual bool TimeSwitchOn() const = 0;
    virtual void SetTimeSwitchModeLED(bool on) = 0;
    virtual void CloseTimePanel() = 0;
};

// The remote command file and the remote's play-list digits.
class TimerRemoteInput {
public:
    virtual ~TimerRemoteInput() = default;
    virtual bool CheckCmdIn() = 0;
    virtual void ExecuteCmd() = 0;
    virtual void ClearRemoteDigits() = 0;
};

// The track-ends and preset editors at a track's end, and the countdowns of the preset
// cover and of the normalisation panel.
class TimerTrackEdits {
public:
    virtual ~TimerTrackEdits() = default;
    virtual void ClosePresetCover() = 0;
    virtual void HideNormPanel() = 0;
    virtual void RecordTrackEnds() = 0;
    virtual bool AskSaveTrackSettings() = 0;
    virtual void SaveTrackAudioSettingsBtnClick() = 0;
    virtual void TSSaveClick() = 0;
    virtual void ResetTrackSettingsButtons() = 0;
};

// The track cache.
class TimerCache {
public:
    virtual ~TimerCache() = default;
    virtual bool PlayingFromCache() const = 0;
    virtual void TouchCachedCopy() = 0;
    virtual void RecordFinishedCacheCopy() = 0;
    virtual bool PreCacheAllowed() const = 0;
    virtual void CacheNextPlaylistTrack() = 0;
};

// The screen saver.
class TimerScreenSaver {
public:
    virtual ~TimerScreenSaver() = default;
    virtual void ClearVisSaverFlag() = 0;
    virtual void StartScreenSaver(int type) = 0;
    virtual void ScreenSaverListScroll(bool up) = 0;
};

// The optional parts; null: not built.
struct TimerParts {
    TimerDisplay* display = nullptr;
    TimerListScroll* list_scroll = nullptr;
    TimerClock* clock = nullptr;
    TimerRemoteInput* remote = nullptr;
    TimerTrackEdits* track_edits = nullptr;
    TimerCache* cache = nullptr;
    TimerScreenSaver* screen_saver = nullptr;
};

inline constexpr int HiTimerMs = 100;
inline constexpr int HiTimerAfterStartMs = 500;
inline constexpr int OneSecondTimerMs = 1000;

// Held-button codes of the auto-repeat.
enum RepeatCode : int {
    RepeatNone = 0,
    RepeatViewsBack = 1,
    RepeatViewsOn = 2,
    RepeatPromote = 3,
    RepeatDemote = 4,
    RepeatTreeUp = 11,
    RepeatSavedListsDown = 18,
    RepeatSaverListDown = 21,
    RepeatSaverListUp = 22,
};

class PlayerTimers {
public:
    // Everything must outlive the timers. Both timers are made disabled. The
    // marker files are looked for in UserFolder.
    PlayerTimers(PlayerState& state, LibraryDatabase& db, LibraryVolumes& volumes, PlayList& play_list,
                 PlayListPlayer& player, NextTrackChoice& choice, const MainSettings& settings,
                 TimerDeck& deck, TimerOutput& output, TimerPlayer& session, TimerRun& run);

    // The optional parts, set once they exist (each must outlive the timers or be unset first).
    void SetParts(const TimerParts& parts) { parts_ = parts; }
    const TimerParts& Parts() const { return parts_; }

    QTimer& HiTimer() { return hi_timer_; }
    QTimer& OneSecondTimer() { return one_second_timer_; }

    void HiTimerTimer();
    void OneSecondTimerTimer();
    void DoEveryTSec();
    void DoEverySec();
    void DoInterTrackTasks();
    void UpdateClock();

    // A track start: the next player tick comes after 500 ms.
    void TrackStarted();

    // A held button: code, the ticks before the first repeat (4, 8 after a
    // skinned-slider drag) and whether it steps by pages (Shift or the right button).
    void HeldButtonDown(int code, int delay, bool page);
    // The release; before the delay ran out it makes one single step.
    void HeldButtonUp();
    // One step of codes 11 to 18.
    void ScrollList(int code, bool page);

    // Unsaved edits of the loaded track's presets or track ends, as at a track change by the
    // user: asked about, saved on Yes, and cleared either way. Nothing when none is unsaved.
    void SettleUnsavedTrackSettings();

    // Key presses, activation and the end of a screen saver restart the inactivity count.
    void ResetIdleSeconds();
    // Deactivation stops the screen-saver count.
    void StopScreenSaverCount() { saver_idle_ = -1; }

    // Re-entry guards of the two ticks.
    bool PlayerTickBusy = false;
    bool HousekeepingBusy = false;

    // Marquee scroll delays (ticks; 0 none).
    std::array<int, 3> MarqueeScrollDelay{};

    // Housekeeping countdowns in seconds; each acts on its step from 1 to 0.
    int OverloadCountdown = 0;
    int RemoteDigitCountdown = 0;
    int CoverCountdown = 0;
    int TimePanelCountdown = 0;
    int MaintCoverCountdown = 0;
    int PresetCoverCountdown = 0;
    int NormPanelCountdown = 0;

    // Idle seconds of the two watchers; -1: the screen saver runs (or is held).
    int BringToFrontIdle = 0;
    int ScreenSaverIdle() const { return saver_idle_; }
    qint64 TickCount() const { return tick_count_; }

private:
    void PlayerTickMain();
    void TrackTick();
    void IdleTick();
    void AutoRepeat();
    void RunRepeatAction();
    void TimeSwitch();
    void HousekeepingMain();

    PlayerState& state_;
    LibraryDatabase& db_;
    LibraryVolumes& volumes_;
    PlayList& play_list_;
    PlayListPlayer& player_;
    NextTrackChoice& choice_;
    const MainSettings& settings_;
    TimerDeck& deck_;
    TimerOutput& output_;
    TimerPlayer& session_;
    TimerRun& run_;
    TimerParts parts_;
    QTimer hi_timer_;
    QTimer one_second_timer_;

    qint64 tick_count_ = 0;
    int volume_seconds_ = 0;
    int repeat_code_ = RepeatNone;
    int repeat_delay_ = 0;
    int repeat_interval_ = 1;
    int repeat_phase_ = 0;
    bool repeat_page_ = false;
    ActivitySnapshot last_activity_;
    bool activity_seen_ = false;
    int saver_idle_ = 0;
    int shown_minute_ = -1;
    int switch_minute_ = -1;
    bool led_yellow_ = false;
    bool cached_copy_touched_ = false;
};
