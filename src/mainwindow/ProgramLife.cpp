/*
 * Takes one run of the program through its stages: folders and log, two start-up phases, the
 * power-down and the last step. PrepareFolders comes first, because the later steps use the user
 * folder it sets; FormCreate opens the settings file, and ProgramInit goes on only if the stage is
 * still Starting. A normal end passes from PowerDown through CloseProgram to ProgramTerminate,
 * while a fatal stop jumps straight to the last. The stage guards the later steps against running
 * twice, and the window and player do their share through the host, in the order fixed here.
 */
#include "mainwindow/ProgramLife.h"

#include "library/BusySlot.h"
#include "library/CategoryList.h"
#include "library/EventLog.h"
#include "library/MessageDialog.h"
#include "library/MusicScan.h"
#include "library/TempMessages.h"
#include "library/LibraryDatabase.h"
#include "library/audioinfo/ReadFileInfo.h"
#include "library/id3v1/GenreLists.h"
#include "mainwindow/AppEvents.h"
#include "mainwindow/AudioCDAutoRun.h"
#include "mainwindow/MarkerFiles.h"
#include "mainwindow/RunFolders.h"
#include "platform/AtomicFile.h"
#include "platform/DriveTable.h"
#include "platform/FileError.h"
#include "platform/IniFile.h"
#include "platform/Launcher.h"
#include "platform/SystemParameters.h"
#include "platform/TextFile.h"
#include "player/CacheFolders.h"
#include "player/SoundCardChoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString ReasonOf(const std::exception& error) { return QString::fromLocal8Bit(error.what()); }

}  // namespace

ProgramLife::ProgramLife(ProgramHost& host, MessageDialog& dialog, RegistryValues& registry, SystemParameters& system,
                         Launcher& launcher)
    : host_(host), dialog_(dialog), registry_(registry), system_(system), launcher_(launcher) {}

// Defaulted here and not in the header, where IniFile is only declared: the unique_ptr needs the
// complete type to delete it.
ProgramLife::~ProgramLife() = default;

// A refusal here ends the run without ProgramTerminate: no settings file is open and no timer or
// registry value has been touched, so stage and exit code are simply set.
bool ProgramLife::PrepareFolders(const ProgramEnvironment& environment) {
    environment_ = environment;
    ProgramFolder = QDir::cleanPath(environment.program_folder);
    UserFolder = UserFilesFolder(ProgramFolder);
    // mkpath also succeeds for a folder that already exists, so a read-only one is caught only by
    // the separate test for writing.
    if (!QDir().mkpath(UserFolder) || !QFileInfo(UserFolder).isDir() || !QFileInfo(UserFolder).isWritable()) {
        dialog_.ShowMessageDialog(QStringLiteral("Velorand cannot write to the folder\r") + UserFolder +
                                      QStringLiteral("\rThe program ends."),
                                  MsgAlign::Centre, DialogError, ButtonOk, NoDialogSlot, false);
        stage_ = RunStage::Ended;
        exit_code_ = FatalStopExitCode;
        return false;
    }
    EventLogPath = QDir(UserFolder).filePath(QStringLiteral("EventLog.txt"));
    WriteEventLog(QString(150, u'-'), false);
    return true;
}

// Callers must return at once: when this comes back the stage is Ended and the settings file is
// closed.
void ProgramLife::SettingsFileFailed(const QString& reason) {
    WriteEventLog(QStringLiteral("Settings file not written: ") + reason);
    dialog_.ShowMessageDialog(QStringLiteral("Velorand cannot write its settings in the folder\r") + UserFolder +
                                  QStringLiteral("\rThe program ends."),
                              MsgAlign::Centre, DialogError, ButtonOk, NoDialogSlot, false);
    // Set before ProgramTerminate, because the host's Quit reads ExitCode during that call.
    exit_code_ = FatalStopExitCode;
    ProgramTerminate();
}

// A file that cannot be read costs only its copy in the log; the start goes on.
void ProgramLife::LogIniFile(const QString& path) {
    QStringList lines;
    try {
        lines = ReadTextLines(path);
    } catch (const FileError& error) {
        WriteEventLog(ReasonOf(error));
        return;
    }
    const EventLogBatch log_batch;
    WriteEventLog(QString());
    WriteEventLog(QStringLiteral("Velorand.ini :"), false);
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        // Section names are set in by nine spaces and keys by a tab, so "[Program]" stands apart
        // from the keys below it.
        WriteEventLog((line.startsWith(u'[') ? QString(9, u' ') : QStringLiteral("\t")) + line, false);
    }
}

// Returns nothing, so the caller must look at Stage(): each early return follows
// SettingsFileFailed, which has already ended the run.
void ProgramLife::FormCreate() {
    stage_ = RunStage::Starting;
    const BusySlot busy;
    AudioInfoReader().ScanLimit = AudioInfoSearchLimit;

    DesktopFolder = environment_.desktop_folder;
    // For a network start the folder from PrepareFolders is replaced by one that depends on the
    // computer's name. This has to be settled before any path below is built from UserFolder.
    if (IsNetworkStart(ProgramFolder, CurrentDriveTable())) {
        UserFolder = NetworkUserFolder(ProgramFolder, environment_.host_name);
        if (!QDir().mkpath(UserFolder)) {
            SettingsFileFailed(QStringLiteral("the folder cannot be made"));
            return;
        }
    }
    const QDir user(UserFolder);
    QFile::remove(user.filePath(QStringLiteral("EventLog2.txt")));
    QFile::remove(user.filePath(QStringLiteral("EventLog1.txt")));
    // What an interrupted save of an earlier run left beside its files: every file
    // the program saves in its own folders is written that way.
    QStringList own_folders{UserFolder};
    // Compared in cleaned form, so "/opt/player/" and "/opt/player" count as one folder and it is
    // not swept twice.
    if (QDir::cleanPath(ProgramFolder) != QDir::cleanPath(UserFolder))
        own_folders.append(ProgramFolder);
    // Done before this run saves anything here, so none of its own saves can be mistaken for a
    // leftover.
    for (const QString& folder : own_folders) {
        for (const QString& leftover : RemoveAtomicSaveLeftoversIn(folder))
            WriteEventLog(QStringLiteral("Removed the unfinished save ") + leftover);
    }

    const QString ini_path = user.filePath(QLatin1String(MainIniName));
    if (QFileInfo::exists(ini_path)) {
        // Logged before the run opens the file, so the log shows the settings as they were found.
        LogIniFile(ini_path);
    } else {
        // Creating the empty file shows at once whether the folder accepts it. The handle closes
        // at the end of this block, before IniFile opens the same path.
        QFile empty(ini_path);
        if (!empty.open(QIODevice::WriteOnly)) {
            SettingsFileFailed(empty.errorString());
            return;
        }
    }
    main_ini_ = std::make_unique<IniFile>(ini_path);
    try {
        ReadProgramSection(*main_ini_, VersionText, settings_);
    } catch (const FileError& error) {
        // main_ini_ is already set, so ProgramTerminate still tries its own last writes and logs
        // it if they fail too.
        SettingsFileFailed(ReasonOf(error));
        return;
    }

    HandleMarkerFilesAtStart(UserFolder);
    host_.LoadPlayHistory();

    try {
        CategoryNames = SetDefaultGenre(UserFolder);
    } catch (const FileError& error) {
        WriteEventLog(ReasonOf(error));
        CategoryNames = DefaultCategoryNames();
    }
    LoadID3GenreList(ProgramFolder, UserFolder);
    // The lock-down strings in force until the stored ones are read: nothing disabled,
    // only the help and mute buttons hidden.
    host_.ApplyDisableHide(settings_);

    // Has to precede SetSystemParameters below, which changes the values, and the context, which
    // takes its work area from here.
    system_parameters_.GetSystemParameters(system_);
    const MainSettingsContext context{system_parameters_.WorkArea(), ProgramFolder, UserCacheDrive(),
                                      DesktopFolder, UserFolder};
    LoadMainSettingsPhase1(*main_ini_, context, settings_);
    host_.ApplyDisableHide(settings_);
    host_.ApplyPhase1Settings(settings_);
    system_parameters_.SetSystemParameters(system_, settings_.Screen);

    host_.SetHousekeepingTimer(true);
    // StartEverything.
    host_.ClearMarquees();
    host_.SetPlayerTimer(true);

    WriteEventLog(QStringLiteral("Velorand started"));
    WriteEventLog(QStringLiteral("Program Path = ") + ProgramFolder);
    const std::optional<DriveInfo> drive = CurrentDriveTable().DriveOf(ProgramFolder);
    // A drive that is unknown or not ready is logged as -1, so a 0 in the log means a full drive.
    WriteEventLog(QStringLiteral("Drive ") + (drive ? drive->mount_point : QString()) +
                  QStringLiteral(": free space = ") + QString::number(drive && drive->ready ? drive->free_bytes : -1));
    // Off for the length of the run; ProgramTerminate turns it on again, also after a fatal stop.
    SetAudioCDAutoRun(registry_, false);
    WriteEventLog(QString(), false);
}

// Does nothing unless FormCreate got through, so main_ini_ can be used below without a test.
void ProgramLife::ProgramInit() {
    if (stage_ != RunStage::Starting)
        return;
    const BusySlot busy;
    WriteEventLog(QString(), false);
    LoadMainSettingsPhase2(*main_ini_, settings_);
    host_.ApplyPhase2Settings(settings_);

    RunStartupBatch(UserFolder, launcher_);

    host_.LoadView();
    if (stage_ == RunStage::Ended)
        return;  // a fatal stop while the database opened
    // The filter comes on at start only when there is something offline to filter out.
    if (settings_.Buttons.TurnFilterOn && host_.AnyRecordOffline())
        host_.SwitchFilterOn();
    else
        settings_.Buttons.TurnFilterOn = false;
    host_.GetSavedPlayLists();
    if (settings_.Cache.CachingOn() && settings_.Cache.CacheSync)
        host_.SyncCacheWithdb();
    host_.LoadPluginsAtStart();

    if (!host_.SelectSoundCard()) {
        // The dialog breaks lines at carriage returns.
        dialog_.ShowMessageDialog(NoSoundCardMessage().replace(u'\n', u'\r'), MsgAlign::Left, DialogWarning, ButtonOk, NoDialogSlot,
                                  false);
        // The settings are written as after a power-down, but the run failed.
        exit_code_ = FatalStopExitCode;
        ProgramTerminate();
        return;
    }
    // Comes after SelectSoundCard, which gives the player the mixer these levels are set on.
    host_.SetMixerLevelsAtStart(settings_);

    ClearTempMessage();
    host_.SetPanelsEnabled(true);
    stage_ = RunStage::Running;
    // Only the first argument counts: started with "Jazz" "Loud", the run plays the saved list
    // "Jazz".
    if (!environment_.arguments.isEmpty())
        host_.PlaySavedPlayList(environment_.arguments.first());
}

// With the CD copy window open, a User or Unattended request is used up by closing that window and
// the run continues; a further request is needed to power down.
void ProgramLife::PowerBtnClick(PowerDownCause cause) {
    if (stage_ == RunStage::NotStarted || stage_ == RunStage::Ended)
        return;
    if (host_.CDCopyWindowOpen()) {
        if (cause != PowerDownCause::EndOfRun) {
            host_.CloseCDCopyWindow();
            return;
        }
        host_.EndCDCopyWindow();
    }
    if (!*power_down_requested_)
        PowerDown(cause);
}

// Returns early only when a retry has saved the library. An Abort falls through to the same log
// entry as an unattended power-down.
void ProgramLife::RetryDatabaseSave(PowerDownCause cause) {
    if (cause == PowerDownCause::User) {
        const QString text = QStringLiteral("The music library could not be saved in the folder\r") + UserFolder +
                             QStringLiteral("\rRetry to save it again, or Abort to quit without saving the changes.");
        while (dialog_.ShowMessageDialog(text, MsgAlign::Centre, DialogError, ButtonRetry | ButtonAbort, NoDialogSlot,
                                         false) == DialogRetry) {
            if (host_.CloseDatabase())
                return;
        }
    }
    // Unattended, whoever asked (a log-out, a service manager) waits only a few seconds:
    // the loss is named rather than waited out.
    WriteEventLog(QStringLiteral("Power-down without saving the music library ") +
                  QDir(UserFolder).filePath(QStringLiteral("Velorand.db")) +
                  QStringLiteral(": its changes since the last save are lost"));
}

void ProgramLife::PowerDown(PowerDownCause cause) {
    if (stage_ == RunStage::PoweringDown || stage_ == RunStage::Ended || stage_ == RunStage::NotStarted)
        return;
    // Set before any step runs: EndBackgroundWork processes messages while it waits, and a second
    // request arriving then must find the power-down already under way.
    stage_ = RunStage::PoweringDown;
    host_.StopPlayer();
    host_.SetPanelsEnabled(false);
    // Has to precede ClearLists, which empties the list being saved.
    host_.SaveCurrentPlayList();
    host_.ClearLists();
    host_.EndBackgroundWork();
    ClearTempMessage();
    if (!host_.CloseDatabase())
        RetryDatabaseSave(cause);

    host_.SaveColors();
    // Without this the file would get the values from the start instead of the window's present
    // state.
    host_.CollectSettings(settings_);
    try {
        if (main_ini_)
            SaveMainSettings(*main_ini_, settings_);
    } catch (const FileError& error) {
        WriteEventLog(QStringLiteral("Settings not saved: ") + ReasonOf(error));
    }
    // Saved, not freed: the timers may still tick until CloseProgram.
    try {
        SaveCategoryNames(UserFolder, CategoryNames);
    } catch (const FileError& error) {
        WriteEventLog(ReasonOf(error));
    }
    host_.SavePlayHistory();
    system_parameters_.RestoreSystemParameters(system_);

    // With the player timer running, its next tick finds the flag and calls CloseProgram. With the
    // timer off no tick would come, so the last steps run now.
    if (host_.PlayerTimerOn())
        *power_down_requested_ = true;
    else
        CloseProgram();
}

void ProgramLife::CloseProgram() {
    if (stage_ == RunStage::Ended)
        return;
    // The timers stop first, so that no tick reaches a device that is being closed; the levels go
    // back before the output is closed.
    host_.SetPlayerTimer(false);
    host_.SetHousekeepingTimer(false);
    host_.RestoreMixerLevels(settings_);
    host_.CloseOutput();
    host_.CloseRemoteControl();
    ProgramTerminate();
}

void ProgramLife::ProgramTerminate() {
    if (stage_ == RunStage::Ended)
        return;
    // Set first, so a further call made while the steps below run returns at once.
    stage_ = RunStage::Ended;
    // Nothing of a timer runs after the end, also after a fatal stop.
    host_.SetPlayerTimer(false);
    host_.SetHousekeepingTimer(false);
    if (main_ini_) {
        try {
            IniFile::Batch batch(*main_ini_);
            main_ini_->WriteBool(QStringLiteral("DAE_CDReader"), QStringLiteral("IgnoreSpeed"), true);
            WriteShutDownOk(*main_ini_);
            batch.Commit();
        } catch (const FileError& error) {
            WriteEventLog(QStringLiteral("Settings file not written: ") + ReasonOf(error));
        }
    }
    WriteEventLog(QStringLiteral("Freeing resources"));
    // From here MainIni() gives null, so whoever asks for it must test the pointer.
    main_ini_.reset();
    SetAudioCDAutoRun(registry_, true);
    WriteEventLog(QStringLiteral("Velorand ended"));
    WriteEventLog(QString(), false);
    // Also the lines of a batch that this end interrupted.
    FlushEventLog();
    host_.Quit();
}

// Answers false even if PowerDown ends the run within this call; the message loop is then stopped
// by the host's Quit, not by the window closing.
bool ProgramLife::FormClose() {
    if (stage_ == RunStage::Ended)
        return true;
    if (!*power_down_requested_)
        PowerDown();
    return false;
}
