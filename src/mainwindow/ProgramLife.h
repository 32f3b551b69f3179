#pragma once
// The life of a run: the entry's folders and log, the first start-up phase (while the main
// window is made), the second phase (once every window exists), the power-down with its
// last steps, and the fatal stop. The steps that belong to the window and the player go
// through a ProgramHost, so the order is tested without a window.
// User-interface thread only.
#include "mainwindow/RunSystemParameters.h"
#include "player/MainSettings.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

class IniFile;
class Launcher;
class MessageDialog;
class RegistryValues;
class SystemParameters;

// Bytes the audio-information reader searches for the first frame header in a run.
inline constexpr int AudioInfoSearchLimit = 1048576;

// The timers of the run, which both the start and the end switch.
class RunTimerSwitch {
public:
    virtual ~RunTimerSwitch() = default;
    virtual void SetHousekeepingTimer(bool on) = 0;
    virtual void SetPlayerTimer(bool on) = 0;
    virtual bool PlayerTimerOn() const = 0;
};

// The start-up steps that belong to the window and the player.
class StartUpSteps {
public:
    virtual ~StartUpSteps() = default;
    // First phase.
    virtual void LoadPlayHistory() = 0;
    virtual void ApplyDisableHide(const MainSettings&) = 0;
    // After phase 1 of the settings: window size and place, view, view-bar position,
    // tree expansion, dialog answers, and what the built parts of the window show.
    virtual void ApplyPhase1Settings(const MainSettings&) = 0;
    virtual void ClearMarquees() = 0;
    // Second phase.
    virtual void ApplyPhase2Settings(const MainSettings&) = 0;
    // LoadView: opens the library database and builds the first view.
    virtual void LoadView() = 0;
    virtual bool AnyRecordOffline() const = 0;
    virtual void SwitchFilterOn() = 0;
    // Lists the saved play lists of the user folder (importing its ".m3u" files).
    virtual void GetSavedPlayLists() = 0;
    // SyncCacheWithdb: the track cache's folder and the library brought into line.
    virtual void SyncCacheWithdb() = 0;
    // The effect and visualisation plug-ins set to load at start.
    virtual void LoadPluginsAtStart() = 0;
    // SelectSoundCard: false when no sound card qualifies.
    virtual bool SelectSoundCard() = 0;
    // The mixer levels at start (remembered, then set from the settings).
    virtual void SetMixerLevelsAtStart(const MainSettings&) = 0;
    virtual void SetPanelsEnabled(bool on) = 0;
    // The saved play list whose caption is name (any case) replaces the play list and plays.
    virtual void PlaySavedPlayList(const QString& name) = 0;
};

// The power-down steps that belong to the window and the player.
class PowerDownSteps {
public:
    virtual ~PowerDownSteps() = default;
    virtual bool CDCopyWindowOpen() const = 0;
    virtual void CloseCDCopyWindow() = 0;
    // The CD copy window closed for good: a copy in progress stopped, its unfinished files
    // removed, and no question asked.
    virtual void EndCDCopyWindow() = 0;
    // Power LED off, caching off, an offline-track wait abandoned, output stopped, edits dropped.
    virtual void StopPlayer() = 0;
    virtual void SaveCurrentPlayList() = 0;
    virtual void ClearLists() = 0;
    // Waits (processing messages) for a running cache copy to end; stops a normalisation scan.
    virtual void EndBackgroundWork() = 0;
    // CloseDatabase: saves pending changes and closes the library database; false when
    // the save failed and the database stays open with its changes.
    virtual bool CloseDatabase() = 0;
    // The window's live state into the settings before they are saved.
    virtual void CollectSettings(MainSettings&) = 0;
    virtual void SaveColors() = 0;
    // The play history after the settings (the category list is saved by the run itself).
    virtual void SavePlayHistory() = 0;
    // Master and wave-out levels back, the output and its mixer closed.
    virtual void RestoreMixerLevels(const MainSettings&) = 0;
    virtual void CloseOutput() = 0;
    virtual void CloseRemoteControl() = 0;
    // The application is to end: the message loop stops.
    virtual void Quit() = 0;
};

// Everything the run asks of the window and the player; the run's owner implements it.
class ProgramHost : public RunTimerSwitch, public StartUpSteps, public PowerDownSteps {};

// The outside facts a run starts from.
struct ProgramEnvironment {
    QString program_folder;  // the program file's folder, no trailing "/"
    QString host_name;       // the computer's name, for a network start
    QString desktop_folder;
    QStringList arguments;   // the command line without the program itself
    QString file_version;    // major.minor.release.build
};

enum class RunStage { NotStarted, Starting, Running, PoweringDown, Ended };

// Who asked for the power-down, the weakest first: the user can be asked what to do with an
// unsaved library; the remote's power command leaves no one to ask; a "Stop" file or a
// termination signal leaves no one to ask and ends the run whatever window is open.
enum class PowerDownCause { User, Unattended, EndOfRun };

// The exit status of a run that a fault stopped, so a script or a service manager sees it.
inline constexpr int FatalStopExitCode = 1;

class ProgramLife {
public:
    // host, dialog, registry, system and launcher must outlive this object.
    ProgramLife(ProgramHost& host, MessageDialog& dialog, RegistryValues& registry, SystemParameters& system,
                Launcher& launcher);
    ~ProgramLife();
    ProgramLife(const ProgramLife&) = delete;
    ProgramLife& operator=(const ProgramLife&) = delete;

    // Entry steps: ProgramFolder, UserFolder ("User Files", made with its parents) and
    // EventLogPath there, then a plain line of 150 "-". False, after a message that names
    // the folder, when the folder cannot be made or written: the program ends.
    bool PrepareFolders(const ProgramEnvironment& environment);

    // FormCreate: the first start-up phase, under the busy cursor. Ends with the timers on
    // and "Velorand started" logged. After a fatal stop (the settings file cannot be
    // written) it ends early and the stage is Ended.
    void FormCreate();

    // ProgramInit: the second phase. Without a sound card it shows the no-card message and
    // ends the run (ProgramTerminate); a fatal stop while the view loads ends it too.
    void ProgramInit();

    // PowerBtnClick: closes the CD copy window while it is open; else starts PowerDown
    // unless a power-down already runs. At the end of the run (EndOfRun) the CD copy window
    // is ended and the power-down follows at once.
    void PowerBtnClick(PowerDownCause cause = PowerDownCause::User);
    // The power-down: the player stopped, the lists saved and cleared, the database closed,
    // the settings saved, the system parameters restored; the rest (CloseProgram) now, or at
    // the next player tick when the player timer runs (PowerDownRequested). A library that
    // cannot be saved is never dropped silently: the user chooses to retry or to quit
    // without saving; unattended, the loss is logged with the file's path at once.
    void PowerDown(PowerDownCause cause = PowerDownCause::User);
    // Timers off, mixer levels back, devices and remote closed, then ProgramTerminate.
    void CloseProgram();
    // The last step: [DAE_CDReader] IgnoreSpeed and [Program] ShutDownOk true,
    // "Freeing resources", the settings file closed, the Audio CD verb "play", "Velorand
    // ended" and a plain empty line, and the application told to end. Runs once.
    void ProgramTerminate();
    // The fatal stop of the database file, the output and the list icons: the last step
    // alone; nothing of the database, play list or settings is saved.
    void FatalStop() {
        exit_code_ = FatalStopExitCode;
        ProgramTerminate();
    }
    // The program's exit status: 0 after a power-down, FatalStopExitCode after a fatal stop
    // (also the missing sound card and the settings file that cannot be written).
    int ExitCode() const { return exit_code_; }
    // FormClose: a close request from the desktop starts the power-down unless one runs;
    // the window never closes by it (false: refuse the close) until the run has ended.
    bool FormClose();

    RunStage Stage() const { return stage_; }
    bool PowerDownRequested() const { return *power_down_requested_; }
    // Keeps PowerDownRequested in flag (the player state the player timer reads) from now on.
    void SharePowerDownRequested(bool& flag) {
        flag = *power_down_requested_;
        power_down_requested_ = &flag;
    }
    // The clean-shutdown flag of the previous run, as read at start.
    bool PreviousRunEndedCleanly() const { return settings_.Program.ShutDownOk; }
    MainSettings& Settings() { return settings_; }
    // The open settings file; null before the first phase opens it and after the end.
    IniFile* MainIni() { return main_ini_.get(); }
    QRect WorkArea() const { return system_parameters_.WorkArea(); }
    // The screen keys changed while running: the system parameters follow at once.
    void ApplySystemParameters() { system_parameters_.SetSystemParameters(system_, settings_.Screen); }

private:
    // The settings file could not be written: shown, logged, the run ends.
    void SettingsFileFailed(const QString& reason);
    void RetryDatabaseSave(PowerDownCause cause);
    void LogIniFile(const QString& path);

    ProgramHost& host_;
    MessageDialog& dialog_;
    RegistryValues& registry_;
    SystemParameters& system_;
    Launcher& launcher_;
    ProgramEnvironment environment_;
    MainSettings settings_;
    std::unique_ptr<IniFile> main_ini_;
    RunSystemParameters system_parameters_;
    RunStage stage_ = RunStage::NotStarted;
    int exit_code_ = 0;
    bool own_power_down_requested_ = false;
    bool* power_down_requested_ = &own_power_down_requested_;
};
