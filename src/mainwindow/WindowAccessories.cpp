#include "mainwindow/WindowAccessories.h"

#include "library/EventLog.h"
#include "library/ui/WidgetHelpers.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/keys/PlayerKeys.h"
#include "mainwindow/skin/LockDown.h"
#include "mainwindow/RunFolders.h"
#include "mainwindow/TLogDisplayForm.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "mainwindow/skin/SkinnedFrame.h"
#include "mainwindow/visuals/MeterPanel.h"
#include "platform/SystemParameters.h"
#include "platform/audio/WaveOutDevice.h"
#include "player/ui/ClockPanel.h"

#include <QFileDialog>
#include <QKeySequence>
#include <QPushButton>
#include <QThread>

namespace {

// Where the switch's button and LED sit on the player panel, below the maintenance button.
constexpr QRect kSwitchButtonPlace(372, 82, 20, 16);
constexpr QRect kSwitchLedPlace(376, 100, 12, 6);

}  // namespace

WindowAccessories::WindowAccessories(TMainForm& window, WindowPlayer& player, PlayerKeys& keys,
                                     const LockDownFlags& locks, MainSettings& settings, SystemParameters& system)
    : window_(window), player_(player), keys_(keys), locks_(locks), settings_(settings), system_(system),
      clock_panel_(new ClockPanel(window.Frame().ToyBox())),
      switch_btn_(new QPushButton(window.Frame().PlayerPnl())), switch_led_(new QWidget(window.Frame().PlayerPnl())),
      clock_(settings.Clock, player.Session().State, *clock_panel_, *this),
      loader_(settings, *this, dsp_, vis_, ProgramFolder) {
    clock_panel_->SetClock(&clock_);
    slots_ = std::make_unique<VisualSlots>(window.Frame(), settings.Accessories.Accessory);
    clock_panel_->NextVisual = [this] { slots_->SelectNextVisual(slots_->SlotOf(clock_panel_)); };
    player_.DisplayPanel().LevelsShown = [this](int left, int right) { slots_->Meters()->SetLevels(left, right); };
    earlier_layout_changed_ = std::move(window_.Frame().LayoutChanged);
    window_.Frame().LayoutChanged = [this] {
        if (earlier_layout_changed_)
            earlier_layout_changed_();
        slots_->LayoutChanged();
    };
    switch_btn_->setObjectName(QStringLiteral("TimeSwitchBtn"));
    switch_btn_->setGeometry(kSwitchButtonPlace);
    switch_led_->setObjectName(QStringLiteral("TimeSwitchModeLED"));
    switch_led_->setGeometry(kSwitchLedPlace);
    clock_panel_->SetSwitchControls(switch_btn_, switch_led_);

    ChooseFile = [this](const QString& title, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(&window_, title, folder, filter);
    };

    // The effect plug-in works on the chain's end, after the equaliser; the visualisation
    // sees what it gives.
    player_.PlayerDecks().AppendStage(&dsp_);
    player_.PlayerDecks().AppendStage(&vis_);
    player_.Session().Loader.SetDsp(this);

    window_.Launchers().SetLogDisplayMaker([this]() -> QWidget* {
        return new TLogDisplayForm(&window_, [this](int key, Qt::KeyboardModifiers modifiers) {
            return keys_.PlayerKeyDown(key, modifiers);
        });
    });
    MaintenancePanel& maintenance = *window_.MaintBtnsPnl();
    maintenance.Button("EventLogBtn")->setEnabled(true);
    maintenance.Button("LoadDSPPluginBtn")->setEnabled(true);
    QObject::connect(maintenance.Button("EventLogBtn"), &QPushButton::clicked, clock_panel_,
                     [this] { EventLogBtnClick(); });
    QObject::connect(maintenance.Button("LoadDSPPluginBtn"), &QPushButton::clicked, clock_panel_,
                     [this] { LoadDSPPluginBtnClick(); });
}

WindowAccessories::~WindowAccessories() {
    // The chain's stages go with this object: nothing may pull the chain through them now.
    if (OutputControl* control = player_.Output().Control()) {
        control->WFWTrg().Stop();
        control->WaveOut().SetInput(nullptr);
    }
    player_.Session().Loader.SetDsp(nullptr);
    PlayerTimers& timers = player_.Session().Timers;
    TimerParts parts = timers.Parts();
    if (parts.clock == this) {
        parts.clock = nullptr;
        timers.SetParts(parts);
    }
    window_.Launchers().SetLogDisplayMaker({});
    window_.Frame().LayoutChanged = std::move(earlier_layout_changed_);
    player_.DisplayPanel().LevelsShown = {};
    vis_.CloseFile();
    dsp_.CloseFile();
    delete clock_panel_.data();
    delete switch_btn_.data();
    delete switch_led_.data();
}

void WindowAccessories::EventLogBtnClick() {
    if (window_.Launchers().ShowLogDisplayForm() == LaunchFailed)
        WriteEventLog(QStringLiteral("LogDisplayForm not made"));
}

void WindowAccessories::LoadDSPPluginBtnClick() {
    window_.MaintBtnsPnl()->KeepOpen();
    loader_.LoadDSPPlugin();
}

bool WindowAccessories::ClockPanelVisible() const {
    return clock_panel_ && clock_panel_->isVisibleTo(&window_);
}

void WindowAccessories::SetTimeSwitchModeLED(bool on) {
    clock_.SetLed(on ? TimeSwitchLed::Forbids : clock_.TimeSwitchOn() ? TimeSwitchLed::Allows : TimeSwitchLed::Off);
}

// ClockRun

bool WindowAccessories::PlayListEmpty() const { return player_.Session().List.Count() == 0; }

void WindowAccessories::StopPlayingTrack() { player_.Session().StopPlayingCurrentTrack(); }

bool WindowAccessories::SetLocalTime(const QDateTime& local, QString* reason) {
    return system_.SetLocalTime(local, reason);
}

void WindowAccessories::SetTimePanelCountdown(int seconds) {
    player_.Session().Timers.TimePanelCountdown = seconds;
}

// PluginRun

bool WindowAccessories::StoppedByUser() const { return player_.Session().State.StoppedByUser; }

void WindowAccessories::StopBtnClick() { player_.StopBtnClick(); }

bool WindowAccessories::CurrentPortIdle() const {
    Decks& decks = player_.PlayerDecks();
    return !decks.PortActive(decks.CurrentDeck);
}

void WindowAccessories::SleepMs(int ms) { QThread::msleep(ulong(ms)); }

void WindowAccessories::StopAndCloseOutput() {
    player_.Output().WaveDevDo(DeckOutput::Stop);
    player_.Output().WaveDevDo(DeckOutput::Close);
}

void WindowAccessories::SetWaveOutBufferSize(int bytes) {
    if (OutputControl* control = player_.Output().Control())
        control->WaveOut().SetBufferSize(bytes);
}

void WindowAccessories::SetDSPButtonEnabled(bool on) { window_.MaintBtnsPnl()->Button("LoadDSPPluginBtn")->setEnabled(on); }

// The settings window's plug-ins page has no VIS button to enable.
void WindowAccessories::SetVISButtonEnabled(bool) {}

bool WindowAccessories::DialogsLocked() const { return locks_.FileOpenDialogsLocked; }

QString WindowAccessories::ChoosePluginFile(const QString& title, const QString& folder, const QString& filter) {
    return ChooseFile ? ChooseFile(title, folder, filter) : QString();
}

// The accessories are made before the settings window and do not reach it: nothing is hidden.
void WindowAccessories::HideSettingsWindow() {}

void* WindowAccessories::MainWindowHandle() const { return reinterpret_cast<void*>(window_.winId()); }

bool WindowAccessories::StartUpOver() const { return window_.Frame().StartUpOver; }

// The VIS panel shows while a visual slot holds it.
bool WindowAccessories::VISPanelShown() const { return slots_->SlotOf(slots_->VISPnl()) >= 0; }

void WindowAccessories::LoadAtStart() {
    slots_->RestoreChosen();
    loader_.LoadAtStart();
}

void WindowAccessories::RepaintMainWindow() { window_.repaint(); }
