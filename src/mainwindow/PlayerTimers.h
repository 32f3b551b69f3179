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

// What the timers ask of the main window and the rest of the player.
class PlayerTimersHost {
public:
    virtual ~PlayerTimersHost() = default;

    // Player timer.
    virtual bool CheckCmdIn() { return false; }
    virtual void ExecuteCmd() {}
    virtual void SyncListScrollBars() {}
    virtual void StartAudioPlayer(qint64) {}
    virtual bool ClockPanelVisible() const { return false; }
    virtual bool ClockBeingSet() const { return false; }
    virtual void ShowTime(int) {}
    virtual void ScrollViewsRightBtnClick() {}
    virtual void ScrollViewsLeftBtnClick() {}
    virtual void PromoteBtnClick() {}
    virtual void DemoteBtnClick() {}
    virtual void ScrollListStep(ScrolledList, bool, bool) {}
    virtual void ScreenSaverListScroll(bool) {}
    virtual void RecordTrackEnds() {}
    virtual bool PositionSliderDragged() const { return false; }
    virtual void ShowTrackPosition(qint64) {}
    virtual void BringPanelToFront(TimerPanel) {}
    virtual void SendFadeOutPanelBack() {}
    virtual void StartXFade() {}
    virtual void SleepMs(int) {}
    virtual bool PlayingFromCache() const { return false; }
    virtual void TouchCachedCopy() {}
    virtual void ShowTrackEnded() {}
    virtual bool AskSaveTrackSettings() { return false; }
    virtual void SaveTrackAudioSettingsBtnClick() {}
    virtual void TSSaveClick() {}
    virtual void ResetTrackSettingsButtons() {}
    // A power-down waits for the player timer to close the program.
    virtual bool PowerDownRequested() const { return false; }
    virtual void CloseProgram() {}
    virtual void LoadView() {}
    virtual int LoadedTrackRecord() const { return -1; }
    virtual void LoadPlayerTitles(int) {}
    virtual void LoadPlayer(int) {}
    virtual void PauseBtnClick() {}
    virtual void UnloadPlayer() {}
    virtual void SetArtistMarquee(const QString&) {}
    virtual void SelectWaveOutDev() {}
    virtual void ClearPositionSliderMax() {}
    virtual void SetTimeSwitchModeLED(bool) {}
    virtual void StartMarqueeScrolling(int) {}
    // One tenth-second tick of the delayed album highlight; the library pane counts it.
    virtual void AlbumHighlightTick() {}

    // Housekeeping timer.
    virtual ActivitySnapshot Activity() const { return {}; }
    virtual void ClearODIs() {}
    virtual void ClearRemoteDigits() {}
    virtual void ShowCDCover() {}
    virtual void CloseTimePanel() {}
    virtual bool AnyMaintPanelsOpen() const { return false; }
    virtual void CloseMaintCover() {}
    virtual void ClosePresetCover() {}
    virtual void HideNormPanel() {}
    virtual bool TimeSwitchOn() const { return false; }
    virtual void PowerBtnClick() {}
    virtual bool ApplicationActive() const { return true; }
    virtual void BringToFront() {}
    virtual void ClearVisSaverFlag() {}
    virtual void StartScreenSaver(int) {}
    virtual void SaveDatabase() {}
    virtual void RecordFinishedCacheCopy() {}
    virtual bool PreCacheAllowed() const { return false; }
    virtual void CacheNextPlaylistTrack() {}
    virtual bool ViewEditMode() const { return false; }
    virtual bool EditorShowing() const { return false; }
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
                 TimerDeck& deck, TimerOutput& output, PlayerTimersHost& host);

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
    PlayerTimersHost& host_;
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
