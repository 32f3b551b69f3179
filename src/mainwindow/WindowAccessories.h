#pragma once
// The visuals, the clock and time switch, the event-log viewer and the effect and
// visualisation plug-ins in the running program: the equaliser with its spectrum, the
// clock, the meters, the pitch panel, the cover and the VIS panel take turns in the
// visual slots; the switch's button and LED sit on the player panel; the viewer opens
// from the maintenance panel's "Event Log"; the effect plug-in's host is a stage of the
// decks' chain and loads from "Load DSP Plugin" or at start; the VIS plug-in's window is
// docked on the VIS panel or floats. User-interface thread only.
#include "mainwindow/PlayerTimers.h"
#include "player/ClockSwitch.h"
#include "player/PluginHosts.h"
#include "player/PluginLoader.h"
#include "player/TrackLoader.h"
#include "mainwindow/visuals/ClockPanel.h"
#include "mainwindow/visuals/VisualSlots.h"
#include "platform/audio/EventMask.h"
#include "platform/audio/Spectrum.h"

#include <QPointer>
#include <QString>
#include <QWindow>

#include <functional>
#include <memory>

struct LockDownFlags;
class MainSettings;
class PlayerKeys;
class MasterPitchPanel;
class QCheckBox;
class QPushButton;
class QTimer;
class QWidget;
class SpectrumPanel;
class SystemParameters;
class TMainForm;
class WindowPlayer;

class WindowAccessories : public TimerClock, private ClockRun, private PluginRun, private TrackStartDsp {
public:
    // All must outlive this object. The visuals are made in the window's holder; the
    // master equaliser panel (made by the track settings) goes into slot 1 with the
    // spectrum on top. locks are the lock-down's flags, kept up to date by their owner.
    WindowAccessories(TMainForm& window, WindowPlayer& player, PlayerKeys& keys, const LockDownFlags& locks,
                      MainSettings& settings, SystemParameters& system, QWidget* master_equaliser);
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
    MasterPitchPanel* MasterPitchPnl() const;
    SpectrumPanel* SpectrumPnl() const;
    QPushButton* LoadVISPluginBtn() const;
    QPushButton* CloseVISBtn() const;
    QCheckBox* FloatVISCB() const;
    // The VIS plug-in's own native window while one runs, else null: a child of the main
    // window while docked, a top-level window while floating.
    QWindow* VISWindow() const { return vis_window_; }
    // The start-up step: the plug-ins to load at start.
    void LoadAtStart();

    // The open dialog of the plug-ins (the file chosen, empty on Cancel); tests answer it.
    std::function<QString(const QString& title, const QString& folder, const QString& filter)> ChooseFile;

    void EventLogBtnClick();
    void LoadDSPPluginBtnClick();
    void LoadVISPluginBtnClick();
    // The "Quit VIS (Ctrl-Q)" button and Ctrl+Q.
    void EndVIS();
    // The running module started: its window docks on the VIS panel unless it floats.
    void VISPluginPlugInActivate();
    // The module ended (its window closed).
    void VISPluginPlugInQuit();
    // The docked window over the VIS panel (after moves and resizes of both).
    void SetVISPosition();
    // Back from covering the screen: floating at its size, or docked over its panel.
    void RestoreVISWindow();
    // The main window was minimised: a floating VIS window stays up.
    void ApplicationEventsMinimize();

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
    void WaitWithMessages(int ms) override;
    void StopAndCloseOutput() override;
    void SetWaveOutBufferSize(int bytes) override;
    void SetDSPButtonEnabled(bool on) override;
    void SetVISButtonEnabled(bool on) override;
    bool DialogsLocked() const override;
    QString ChoosePluginFile(const QString& title, const QString& folder, const QString& filter) override;
    void HideSettingsWindow() override;
    void* MainWindowHandle() const override;
    void* MakeVISWindow() override;
    void DropVISWindow() override;
    bool StartUpOver() const override;
    bool VISPanelShown() const override;
    void RepaintMainWindow() override;

    // TrackStartDsp overrides
    bool DspLoaded() const override { return dsp_.Running(); }
    bool DspEnabled() const override { return dsp_.Enabled(); }
    void SetDspEnabled(bool on) override { dsp_.SetEnabled(on); }

    // After a load: the started module's activation.
    void VISLoaded();
    void FloatVISCBClick(bool on);
    // The VIS window becomes a top-level window where it shows.
    void FloatVISWindow();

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
    Spectrum spectrum_;
    QPointer<MasterPitchPanel> pitch_panel_;
    QPointer<SpectrumPanel> spectrum_panel_;
    std::unique_ptr<VisualSlots> slots_;
    std::function<void()> earlier_layout_changed_;
    QPointer<QPushButton> load_vis_btn_;
    QPointer<QPushButton> close_vis_btn_;
    QPointer<QCheckBox> float_vis_cb_;
    QPointer<QWindow> vis_window_;
    QPointer<QWindow> dropped_vis_window_;
    // A frame the VIS module presented reaches its window.
    EventMask vis_frames_;
    // Watches the main window and the VIS panel for moves, resizes and minimising, and
    // the running VIS module for its end.
    std::unique_ptr<QObject> watcher_;
    QPointer<QTimer> vis_poll_;
};
