#pragma once
// The one owner of a velorand run: the run's message dialog and registry, the life of the
// run with its settings, the main window with the library, the sound card's output and
// mixer, and the player, as members built in this order and destroyed in reverse. The
// parts reach each other through this object, which answers every step the run, the
// timers and the player ask. User-interface thread only.
#include "library/DialogUsers.h"
#include "library/ui/MyMessageDialog.h"
#include "mainwindow/ProgramLife.h"
#include "mainwindow/WindowPlayer.h"
#include "platform/RegistryValues.h"
#include "platform/audio/SoundMixer.h"
#include "player/SoundCardChoice.h"

#include <QDeadlineTimer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Launcher;
class LibraryUtilityWindows;
class LibraryWindows;
class MainWindowKeys;
class RemoteInput;
class RemoteKeysToKeyMap;
class ScreenSaver;
class QLabel;
class QTimer;
class SystemParameters;
class TMainForm;
class TerminationSignals;
class TrackSettingsRun;
class TSplashForm;
class WindowAccessories;
class TModalTextEdit;
class WaveOutDevice;
class WindowSettings;
class WindowSkins;
class WindowTrackEditor;

// How long a pending power-down lets a dialog that was told to close stay open.
inline constexpr int PowerDownCloseLimitMs = 5000;

// The mixer of the chosen card: none for the null device, else the ALSA mixer.
std::unique_ptr<SoundMixer> SystemSoundMixer(const SoundCard& card);

class ProgramRun : public ProgramHost, public PlayerRun, public TimerListScroll {
public:
    // Makes the mixer when the sound card is first chosen; null from it: no mixer.
    using MixerMaker = std::function<std::unique_ptr<SoundMixer>(const SoundCard&)>;
    // Makes the CD copy window (parent: the main window); the CD copy layer above this one
    // gives it, so the run needs none of that layer's headers. Null: it could not be made.
    using CDCopyMaker = std::function<QWidget*(ProgramRun&)>;

    // system and launcher must outlive the run; the registry values file is registry_path.
    ProgramRun(const ProgramEnvironment& environment, SystemParameters& system, Launcher& launcher,
               const QString& registry_path, MixerMaker mixer_maker = SystemSoundMixer);
    ~ProgramRun() override;
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The entry's steps after the single-instance check: the folders and the log, the
    // splash, the main window with the first phase, the caption editor, the second phase.
    // An exit code when the run ended during them; none when the message loop is to run.
    std::optional<int> Start();
    // Before Start: AudioCapBtn then opens the CD copy window made by maker.
    void SetCDCopyMaker(CDCopyMaker maker) { cd_copy_maker_ = std::move(maker); }

    ProgramLife& Life() { return life_; }
    MainSettings& Settings() { return life_.Settings(); }
    // Null before Start made them.
    TMainForm* Window() const { return window_.get(); }
    WindowPlayer* Player() const { return player_.get(); }
    WindowTrackEditor* TrackEditor() const { return track_editor_.get(); }
    SoundMixer* Mixer() const { return mixer_.get(); }
    TrackSettingsRun* TrackSettings() const { return track_settings_.get(); }
    MainWindowKeys* Keys() const { return keys_.get(); }
    // Colours, lock-down and skins of the window.
    WindowSkins* Skins() const { return skins_.get(); }
    // The settings window.
    WindowSettings* SettingsWindow() const { return settings_window_.get(); }
    // The clock and time switch, the event-log viewer and the plug-ins.
    WindowAccessories* Accessories() const { return accessories_.get(); }
    RemoteInput* Remote() const { return remote_input_.get(); }
    // The program's own screen saver.
    ScreenSaver* Saver() const { return screen_saver_.get(); }
    TModalTextEdit* CaptionEditor() const;
    // What opens documents and web pages for the run's windows.
    Launcher& RunLauncher() const { return launcher_; }

    // RunTimerSwitch overrides
    void SetHousekeepingTimer(bool on) override;
    void SetPlayerTimer(bool on) override;
    bool PlayerTimerOn() const override;

    // StartUpSteps overrides
    void LoadPlayHistory() override;
    void ApplyDisableHide(const MainSettings& settings) override;
    void ApplyPhase1Settings(const MainSettings& settings) override;
    void ClearMarquees() override;
    void ApplyPhase2Settings(const MainSettings& settings) override;
    void LoadView() override;
    bool AnyRecordOffline() const override;
    void SwitchFilterOn() override;
    void GetSavedPlayLists() override;
    void SyncCacheWithdb() override;
    void LoadPluginsAtStart() override;
    bool SelectSoundCard() override;
    void SetMixerLevelsAtStart(const MainSettings& settings) override;
    void SetPanelsEnabled(bool on) override;
    void PlaySavedPlayList(const QString& name) override;

    // PowerDownSteps overrides
    bool CDCopyWindowOpen() const override;
    void CloseCDCopyWindow() override;
    void EndCDCopyWindow() override;
    void StopPlayer() override;
    void SaveCurrentPlayList() override;
    void ClearLists() override;
    void EndBackgroundWork() override;
    bool CloseDatabase() override;
    void CollectSettings(MainSettings& settings) override;
    void SaveColors() override;
    void SavePlayHistory() override;
    void RestoreMixerLevels(const MainSettings& settings) override;
    void CloseOutput() override;
    void CloseRemoteControl() override;
    void Quit() override;

    // TimerRun overrides
    bool PowerDownRequested() const override;
    void CloseProgram() override;
    void StopMarkerFound() override;
    void SaveDatabase() override;
    void SelectWaveOutDev() override;
    bool EditorShowing() const override;
    bool ViewEditMode() const override;
    void AlbumHighlightTick() override;
    ActivitySnapshot Activity() const override;
    bool ApplicationActive() const override;
    void BringToFront() override;

    // PlayerRun overrides
    void FatalStop() override;
    void PowerBtnClick() override;
    void RemotePowerBtnClick() override;
    void SettleTrackEdits() override;

    // The power button's action for cause. While a dialog, a popup or the music search holds
    // the thread in a loop of its own, or the start still runs, they are told to close and
    // the power-down runs once they have returned (a dialog that stays open is overridden
    // after PowerDownCloseLimitMs); else at once.
    void RequestPowerDown(PowerDownCause cause);

    // TimerListScroll overrides
    void SyncListScrollBars() override;
    void ScrollViewsRightBtnClick() override;
    void ScrollViewsLeftBtnClick() override;
    void PromoteBtnClick() override;
    void DemoteBtnClick() override;
    void ScrollListStep(ScrolledList list, bool up, bool page) override;

private:
    bool PowerDownBlocked() const;
    // The pending power-down, when nothing blocks it any more.
    void PowerDownWhenFree();
    // The "Stop" file while the housekeeping timer cannot look for it: during the start and
    // while the music search holds the timers.
    void WatchStopMarker();
    void MakeWindow();
    // Opens the track editor on the loaded track, unless the player plays into WAV files.
    void CurrentTrackInfoBtnClick();
    // The play-list pane's buttons, slider and totals on the player's view.
    void WirePlayListPane();
    void DatabaseOpened();
    // The application's activation and deactivation: colours and inactivity counts.
    void AppActivated();
    void AppDeActivated();

    ProgramEnvironment environment_;
    SystemParameters& system_;
    Launcher& launcher_;
    MixerMaker mixer_maker_;
    CDCopyMaker cd_copy_maker_;
    // The run's own messages (no slot of the dialog answers), over the main window once it exists.
    DialogUsers no_slots_;
    MyMessageDialog dialog_;
    RegistryValues registry_;
    ProgramLife life_;
    std::unique_ptr<TSplashForm> splash_;
    std::unique_ptr<TMainForm> window_;
    // The output and the mixer go before the player, which plays through them.
    std::unique_ptr<WaveOutDevice> wave_out_;
    std::unique_ptr<SoundMixer> mixer_;
    bool mixer_made_ = false;
    bool mixer_found_ = false;
    bool levels_read_ = false;  // the volume holds the stored levels
    std::unique_ptr<WindowPlayer> player_;
    // The keyboard and wheel maps, which the secondary windows hand their keys to.
    std::unique_ptr<MainWindowKeys> keys_;
    // The artist/album editor, the database utilities and the export.
    std::unique_ptr<LibraryUtilityWindows> utility_windows_;
    // The music search and the library filter windows, over the window and the player.
    std::unique_ptr<LibraryWindows> library_windows_;
    std::unique_ptr<TrackSettingsRun> track_settings_;
    std::unique_ptr<WindowTrackEditor> track_editor_;
    std::unique_ptr<WindowSkins> skins_;
    std::unique_ptr<WindowAccessories> accessories_;
    std::unique_ptr<ScreenSaver> screen_saver_;
    std::unique_ptr<WindowSettings> settings_window_;
    // The remote's commands and command file; its keys go through the key map.
    std::unique_ptr<RemoteKeysToKeyMap> remote_keys_;
    std::unique_ptr<RemoteInput> remote_input_;
    std::unique_ptr<TerminationSignals> signals_;
    bool starting_ = false;
    // A "Stop" left from before the start, which the first phase renames; until then it is no request.
    bool stop_left_over_ = false;
    bool markers_handled_ = false;
    std::optional<PowerDownCause> pending_power_down_;
    QDeadlineTimer pending_deadline_;
    std::unique_ptr<QTimer> pending_timer_;
    std::unique_ptr<QTimer> marker_watch_;
};
