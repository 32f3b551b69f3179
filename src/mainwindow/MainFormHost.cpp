#include "mainwindow/MainFormHost.h"

#include "library/LibraryDatabase.h"
#include "mainwindow/TMainForm.h"
#include "platform/audio/WaveOutDevice.h"

#include <QCoreApplication>

MainFormHost::MainFormHost() {
    housekeeping_timer_.setInterval(1000);
    player_timer_.setInterval(100);
}

MainFormHost::~MainFormHost() = default;

void MainFormHost::Attach(TMainForm& window, ProgramLife& life) {
    window_ = &window;
    life_ = &life;
    QObject::connect(&housekeeping_timer_, &QTimer::timeout, &window, [&life] { life.OneSecondTick(); });
    QObject::connect(&player_timer_, &QTimer::timeout, &window, [&life] { life.PlayerTick(); });
    window.CloseRequested = [&life] { return life.FormClose(); };
    window.DatabaseHooks().FatalStop = [&life, &window] {
        window.move(-10000, -10000);
        life.FatalStop();
    };
    window.DatabaseHooks().NoOfBackups = [&life] { return life.Settings().Backup.NoOfBackups; };
}

void MainFormHost::ApplyPhase1Settings(const MainSettings& settings) {
    const auto& form = settings.MainForm;
    window_->setGeometry(form.NormalLeft, form.NormalTop, form.NormalWidth, form.NormalHeight);
}

void MainFormHost::SetHousekeepingTimer(bool on) {
    if (on)
        housekeeping_timer_.start();
    else
        housekeeping_timer_.stop();
}

void MainFormHost::SetPlayerTimer(bool on) {
    if (on)
        player_timer_.start();
    else
        player_timer_.stop();
}

bool MainFormHost::PlayerTimerOn() const { return player_timer_.isActive(); }

void MainFormHost::LoadView() { window_->LoadView(); }

bool MainFormHost::AnyRecordOffline() const {
    const LibraryRecords& records = window_->Database().Records();
    for (int row = 0; row < records.Count(); ++row) {
        if (records.GetField(row, 21) != QLatin1String("1"))
            return true;
    }
    return false;
}

bool MainFormHost::SelectSoundCard() {
    MainSettings& settings = life_->Settings();
    const SoundCardChoice choice = ::SelectSoundCard(*SystemSoundCards(), settings.SoundCards.SoundCardName);
    if (!choice.card)
        return false;
    settings.SoundCards.SoundCardName = choice.card->product_name;
    wave_out_ = MakeWaveOut(*choice.card, settings.Performance.WaveOutBufferSize);
    return true;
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
}

void MainFormHost::CloseOutput() {
    if (wave_out_)
        wave_out_->Close();
}

void MainFormHost::Quit() { QCoreApplication::exit(0); }
