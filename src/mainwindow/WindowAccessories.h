#pragma once
// The clock and time switch, the event-log viewer and the effect and visualisation
// plug-ins in the running program: the clock's panel waits in the window's holder of
// visuals until a slot shows it, the switch's button and LED sit on the player panel,
// the viewer opens from the maintenance panel's "Event Log", the effect plug-in's host
// is a stage of the decks' chain and loads from "Load DSP Plugin" or at start.
// User-interface thread only.
#include "mainwindow/PlayerTimers.h"
#include "player/ClockSwitch.h"
#include "player/PluginHosts.h"
#include "player/PluginLoader.h"
#include "player/TrackLoader.h"
#include "player/ui/ClockPanel.h"
#include "mainwindow/visuals/VisualSlots.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

struct LockDownFlags;
class MainSettings;
class PlayerKeys;
class QPushButton;
class QWidget;
class SystemParameters;
class TMainForm;
class WindowPlayer;

class WindowAccessories : public TimerClock, private ClockRun, private PluginRun, private TrackStartDsp {
public:
    // All must outlive this object. The clock's panel is made in the window's holder.
    // locks are the lock-down's flags, kept up to date by their owner.
    WindowAccessories(TMainForm& window, WindowPlayer& player, PlayerKeys& keys, const LockDownFlags& locks,
                      MainSettings& settings, SystemParameters& system);
    ~WindowAccessories() override;
    WindowAccessories(const WindowAccessories&) = delete;
    WindowAccessories& operator=(const WindowAccessories&) = delete;

    ClockSwitch& Clock() { return clock_; }
    ClockPanel* ClockPnl() const { return clock_panel_; }
    QPushButton* TimeSwitchBtn() const { return switch_btn_; }
    QWidget* TimeSwitchModeLED() const { return switch_led_; }
    DspPluginHost& DSPPlugin() { return dsp_; }
    VisPluginHost& VISPlugin() { return vis_; }
    PluginLoader& Plugins() { return loader_; }
    VisualSlots& Slots() { return *slots_; }
    // The start-up step: the slots' chosen visuals back, then the plug-ins to load at start.
    void LoadAtStart();

    // The open dialog of the plug-ins (the file chosen, empty on Cancel); tests answer it.
    std::function<QString(const QString& title, const QString& folder, const QString& filter)> ChooseFile;

    void EventLogBtnClick();
    void LoadDSPPluginBtnClick();

    // TimerClock overrides
    bool ClockPanelVisible() const override;
    bool ClockBeingSet() const override { return clock_.Editing(); }
    void ShowTime(int minute_of_day) override { clock_.ShowTime(minute_of_day); }
    bool TimeSwitchOn() const override { return clock_.TimeSwitchOn(); }
    void SetTimeSwitchModeLED(bool on) override;
    void CloseTimePanel() override { clock_.CloseTimeSettings(); }

private:
    // ClockRun overrides
    bool PlayListEmpty() const override;
    void StopPlayingTrack() override;
    bool SetLocalTime(const QDateTime& local, QString* reason) override;
    void SetTimePanelCountdown(int seconds) override;

    // PluginRun overrides
    bool StoppedByUser() const override;
    void StopBtnClick() override;
    bool CurrentPortIdle() const override;
    void SleepMs(int ms) override;
    void StopAndCloseOutput() override;
    void SetWaveOutBufferSize(int bytes) override;
    void SetDSPButtonEnabled(bool on) override;
    void SetVISButtonEnabled(bool on) override;
    bool DialogsLocked() const override;
    QString ChoosePluginFile(const QString& title, const QString& folder, const QString& filter) override;
    void HideSettingsWindow() override;
    void* MainWindowHandle() const override;
    bool StartUpOver() const override;
    bool VISPanelShown() const override;
    void RepaintMainWindow() override;

    // TrackStartDsp overrides
    bool DspLoaded() const override { return dsp_.Running(); }
    bool DspEnabled() const override { return dsp_.Enabled(); }
    void SetDspEnabled(bool on) override { dsp_.SetEnabled(on); }

    TMainForm& window_;
    WindowPlayer& player_;
    PlayerKeys& keys_;
    const LockDownFlags& locks_;
    MainSettings& settings_;
    SystemParameters& system_;
    QPointer<ClockPanel> clock_panel_;
    QPointer<QPushButton> switch_btn_;
    QPointer<QWidget> switch_led_;
    ClockSwitch clock_;
    DspPluginHost dsp_;
    VisPluginHost vis_;
    PluginLoader loader_;
    std::unique_ptr<VisualSlots> slots_;
    std::function<void()> earlier_layout_changed_;
};
