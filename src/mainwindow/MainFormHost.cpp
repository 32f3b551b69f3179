/*
 * Carries out on the real window and player the steps the run asks for at start, while it runs and
 * at power-down. Attach must come first: it stores the window and the run and builds the player,
 * and the player parts of the other steps are skipped while that is null. SelectSoundCard makes
 * the output and the mixer, SetMixerLevelsAtStart takes the stored levels into the volume control,
 * and CollectSettings and RestoreMixerLevels work from them at the end. Flags link these steps, so
 * that a later one acts only when the earlier one got far enough.
 */
#include "mainwindow/MainFormHost.h"

#include "library/LibraryDatabase.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "platform/audio/AlsaSoundMixer.h"
#include "platform/audio/WaveOutDevice.h"

#include <QCoreApplication>
#include <QTimer>

// Only null_device is looked at: each real card gets the same kind of mixer.
std::unique_ptr<SoundMixer> SystemSoundMixer(const SoundCard& card) {
    if (card.null_device)
        return nullptr;
    return std::make_unique<AlsaSoundMixer>();
}

// Constructor and destructor are defined here because the unique_ptr members need complete types
// to delete, and the header only declares those classes.
MainFormHost::MainFormHost() = default;

MainFormHost::~MainFormHost() = default;

void MainFormHost::Attach(TMainForm& window, ProgramLife& life) {
    window_ = &window;
    life_ = &life;
    WindowPlayerHooks hooks;
    // Once the stage is Ended, a request that is still set reads as false, and CloseProgram below
    // does nothing, so a late call cannot close the run twice.
    hooks.PowerDownRequested = [&life] { return life.PowerDownRequested() && life.Stage() != RunStage::Ended; };
    hooks.CloseProgram = [&life] {
        if (life.Stage() != RunStage::Ended) life.CloseProgram();
    };
    hooks.PowerBtnClick = [&life] { life.PowerBtnClick(); };
    hooks.FatalStop = [&life] { life.FatalStop(); };
    player_ = std::make_unique<WindowPlayer>(window, life.Settings(), std::move(hooks));
    window.CloseRequested = [&life] { return life.FormClose(); };
    // The window is moved far off screen before the stop, so it is out of sight while the stop
    // runs, without being hidden or closed.
    window.DatabaseHooks().FatalStop = [&life, &window] {
        window.move(-10000, -10000);
        life.FatalStop();
    };
    // The number is read from the settings at each call, so a changed setting counts from the next
    // call on.
    window.DatabaseHooks().NoOfBackups = [&life] { return life.Settings().Backup.NoOfBackups; };
}

// setGeometry here and geometry() in CollectSettings both leave out the window frame. Mixing in a
// call that counts the frame would shift the window by the frame's size from run to run.
void MainFormHost::ApplyPhase1Settings(const MainSettings& settings) {
    const auto& form = settings.MainForm;
    window_->setGeometry(form.NormalLeft, form.NormalTop, form.NormalWidth, form.NormalHeight);
}

void MainFormHost::SetHousekeepingTimer(bool on) {
    if (!player_)
        return;
    // start() on a timer that already runs begins its interval anew, so a repeated call with true
    // delays the next tick.
    QTimer& timer = player_->Timers.OneSecondTimer();
    if (on)
        timer.start();
    else
        timer.stop();
}

void MainFormHost::SetPlayerTimer(bool on) {
    if (!player_)
        return;
    QTimer& timer = player_->Timers.HiTimer();
    if (on)
        timer.start();
    else
        timer.stop();
}

bool MainFormHost::PlayerTimerOn() const { return player_ && player_->Timers.HiTimer().isActive(); }

void MainFormHost::LoadView() {
    window_->LoadView();
    // The volume check of the housekeeping timer compares against this table.
    if (player_ && !volume_list_made_ && window_->Database().State().DatabaseOpen) {
        // Made once, at the first load that finds the database open. While it is closed the flag
        // stays false and the next LoadView tries again.
        player_->Volumes().MakeVolumeList();
        volume_list_made_ = true;
    }
}

bool MainFormHost::AnyRecordOffline() const {
    const LibraryRecords& records = window_->Database().Records();
    for (int row = 0; row < records.Count(); ++row) {
        // Anything but "1" counts as offline, an empty field too. The search ends at the first
        // such row, and a library without records gives false.
        if (records.GetField(row, 21) != QLatin1String("1"))
            return true;
    }
    return false;
}

bool MainFormHost::SelectSoundCard() {
    MainSettings& settings = life_->Settings();
    const SoundCardChoice choice = ::SelectSoundCard(*SystemSoundCards(), settings.SoundCards.SoundCardName);
    // Without a card nothing has been changed yet: the old output, the mixer and the stored name
    // all stay.
    if (!choice.card)
        return false;
    settings.SoundCards.SoundCardName = choice.card->product_name;
    // The player lets go of the old output first, because the assignment to wave_out_ destroys
    // that device. It gets the new one as the last step.
    if (player_)
        player_->AttachOutput(nullptr);
    wave_out_ = MakeWaveOut(*choice.card, settings.Performance.WaveOutBufferSize);
    wave_out_->setObjectName(QStringLiteral("WaveOut"));
    // The mixer devices are the system's, whichever card plays: made once.
    if (!mixer_made_) {
        // A null mixer is a valid result, so a flag and not the pointer records that the maker has
        // run.
        mixer_ = mixer_maker_ ? mixer_maker_(*choice.card) : SystemSoundMixer(*choice.card);
        mixer_made_ = true;
        if (player_)
            player_->SetMixer(mixer_.get());
    }
    if (player_)
        player_->AttachOutput(wave_out_.get());
    return true;
}

void MainFormHost::SetMixerLevelsAtStart(const MainSettings&) {
    if (!player_)
        return;
    // The parameter is const, but the name of the mixer found is written back, so the run's own
    // settings are used instead.
    MainSettings& settings = life_->Settings();
    VolumeControl& volume = player_->Volume();
    // The stored levels, also without a mixer, so power-down writes them back unchanged.
    volume.WaveVolumeLevel = settings.Volume.WinWavVol;
    volume.MasterVolumeSetting = settings.Volume.WinMasterVol;
    // Set before the mixer is looked for, so CollectSettings also writes the levels back when none
    // is found.
    levels_read_ = true;
    const MixerChoice choice = volume.SelectMixer(settings.SoundCards.MixerName);
    // A negative index means no mixer. The stored mixer name then stays as it was and no level is
    // set.
    mixer_found_ = choice.mixer >= 0;
    if (!mixer_found_)
        return;
    settings.SoundCards.MixerName = choice.mixer_name;
    volume.SetLevelsAtStart(settings.Volume.WinMasterVol, settings.Volume.WinWavVol, settings.Volume.DisableMVSetup);
}

void MainFormHost::RestoreMixerLevels(const MainSettings& settings) {
    // Without a mixer no level was set at start, so there is nothing to put back.
    if (player_ && mixer_found_)
        player_->Volume().RestoreLevelsAtPowerDown(settings.Volume.DisableMVSetup);
}

void MainFormHost::StopPlayer() {
    if (!player_)
        return;
    // Nothing may hold the player at the end of its track now: the player timer ends the
    // run at its next tick that finds no track playing.
    if (player_->Choice.WaitingForVolume)
        player_->Choice.SkipTrack = true;
    player_->Output().WaveDevDo(DeckOutput::Stop);
    player_->State.TrackEndsEditing = false;
    player_->State.TrackEndsUnsaved = false;
    player_->State.PresetsUnsaved = false;
}

void MainFormHost::CloseDatabase() { window_->DbFile().CloseDatabase(); }

void MainFormHost::CollectSettings(MainSettings& settings) {
    // The normal size, as long as the window shows in it.
    if (window_->windowState() == Qt::WindowNoState) {
        const QRect frame = window_->geometry();
        settings.MainForm.NormalLeft = frame.x();
        settings.MainForm.NormalTop = frame.y();
        settings.MainForm.NormalWidth = frame.width();
        settings.MainForm.NormalHeight = frame.height();
    }
    // Before the stored levels are read, the volume control holds only its own initial values,
    // which would overwrite the user's.
    if (player_ && levels_read_) {
        settings.Volume.WinWavVol = player_->Volume().WaveVolumeLevel;
        settings.Volume.WinMasterVol = player_->Volume().MasterVolumeSetting;
    }
}

void MainFormHost::CloseOutput() {
    // A WAV file being written is completed, not dropped.
    if (player_)
        player_->SelectWaveOutDev();
    if (wave_out_)
        wave_out_->Close();
}

// exit() returns to its caller. The event loop ends when control gets back to it, so code after a
// Quit still runs.
void MainFormHost::Quit() { QCoreApplication::exit(0); }
