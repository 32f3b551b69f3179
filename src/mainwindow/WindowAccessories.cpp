/*
 * Runs the extras around the player: the clock with its time switch, the pitch, meter and spectrum
 * displays, and the effect and visualisation plug-ins. The constructor appends three stages to the
 * deck chain, places the panels in visual slots and chains itself into the frame's layout
 * callback. A visualisation draws on a canvas; each presented frame signals the user interface,
 * which repaints the module's native window. That window either floats or is docked over the VIS
 * panel, and SetVISPosition keeps it there as things move. The destructor must stop the output
 * before the stages go.
 */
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
#include "mainwindow/skin/SkinControl.h"
#include "mainwindow/skin/SkinnedFrame.h"
#include "mainwindow/visuals/MasterPitchPanel.h"
#include "mainwindow/visuals/MeterPanel.h"
#include "mainwindow/visuals/SpectrumPanel.h"
#include "library/TempMessages.h"
#include "platform/SystemParameters.h"
#include "platform/audio/WaveOutDevice.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeySequence>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRasterWindow>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {

// Where the switch's button and LED sit on the player panel, below the maintenance button.
constexpr QRect kSwitchButtonPlace(372, 82, 20, 16);
constexpr QRect kSwitchLedPlace(376, 100, 12, 6);
// How often the running VIS module is asked whether it ended.
constexpr int kVisPollMs = 200;
// Given to a floating window when a module is activated and again on Escape. Ticking the
// "Floating" box on a docked window keeps the docked size.
constexpr QSize kFloatingVisSize(320, 240);

// A box on a skinned panel: its caption in the panel's font colour, as the panel's own
// text, since the style's text colour may be the panel's colour itself.
class PanelCheckBox : public QCheckBox {
public:
    PanelCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

protected:
    // Takes the colour from the nearest SkinPanel among the parents, looked up at each paint so
    // that a new parent or skin colour is picked up. With no such panel the style's own colour
    // stays.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        for (const QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (const auto* panel = qobject_cast<const SkinPanel*>(up)) {
                option.palette.setColor(QPalette::WindowText, panel->FontColor());
                break;
            }
        }
        painter.drawControl(QStyle::CE_CheckBox, option);
    }
};

// Tells a function of every event a watched object gets.
class EventWatcher : public QObject {
public:
    explicit EventWatcher(std::function<void(QObject*, QEvent*)> seen) : seen_(std::move(seen)) {}

protected:
    // The function runs before the watched object handles the event; returning false lets the
    // event go on to it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        seen_(watched, event);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> seen_;
};

// The native window the VIS module plays in: its id is the module's parent, and it
// shows the frames the module draws on its canvas (black before the first). Closing it
// ends the module, Escape brings it back from covering the screen.
class VisWindow : public QRasterWindow {
public:
    // Keeps a reference to the canvas, so the canvas must outlive the window.
    VisWindow(VisCanvas& canvas, QWindow* parent, std::function<void()> closed, std::function<void()> escaped)
        : QRasterWindow(parent), canvas_(canvas), closed_(std::move(closed)), escaped_(std::move(escaped)) {
        setObjectName(QStringLiteral("VISWindow"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area(QPoint(0, 0), size());
        // Held in a local until the drawing is done, because the QImage below only wraps the
        // pixels and does not copy them. A row takes four bytes a pixel: 320 pixels make 1280
        // bytes.
        const VisCanvas::Frame frame = canvas_.LastFrame();
        if (frame.pixels.empty()) {
            painter.fillRect(area, Qt::black);
            return;
        }
        // A frame drawn before a resize is stretched until the next one comes.
        const QImage picture(reinterpret_cast<const uchar*>(frame.pixels.data()), frame.width, frame.height,
                             frame.width * 4, QImage::Format_RGB32);
        painter.drawImage(area, picture);
    }
    void resizeEvent(QResizeEvent*) override { canvas_.SetSize(width(), height()); }
    void closeEvent(QCloseEvent* event) override {
        // The window does not close itself. closed_ ends the module, which hides this window and
        // schedules its deletion, so it runs from the event loop after this handler has returned.
        // If the window is gone by then, the timer's call is dropped.
        event->ignore();
        QTimer::singleShot(0, this, [this] { closed_(); });
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape)
            escaped_();
        else
            QRasterWindow::keyPressEvent(event);
    }

private:
    VisCanvas& canvas_;
    std::function<void()> closed_;
    std::function<void()> escaped_;
};

}  // namespace

// clock_ is initialised with *clock_panel_, so the panel's member must stay declared before it in
// the class. The master equaliser may be null: then there is no spectrum panel, though the
// spectrum stage still joins the chain.
WindowAccessories::WindowAccessories(TMainForm& window, WindowPlayer& player, PlayerKeys& keys,
                                     const LockDownFlags& locks, MainSettings& settings, SystemParameters& system,
                                     QWidget* master_equaliser)
    : window_(window), player_(player), keys_(keys), locks_(locks), settings_(settings), system_(system),
      clock_panel_(new ClockPanel(window.Frame().ToyBox())),
      switch_btn_(new QPushButton(window.Frame().PlayerPnl())), switch_led_(new QWidget(window.Frame().PlayerPnl())),
      clock_(settings.Clock, player.Session().State, *clock_panel_, *this),
      loader_(settings, *this, dsp_, vis_, ProgramFolder), vis_frames_([this](unsigned) {
          // A frame that arrives when there is no window is simply not shown. update() only asks
          // for a paint, so several quick frames can end in one.
          if (auto* shown = qobject_cast<QPaintDeviceWindow*>(vis_window_.data()))
              shown->update();
      }) {
    clock_panel_->SetClock(&clock_);
    pitch_panel_ = new MasterPitchPanel(player.PlayerDecks().PitchControl, window.Frame().ToyBox());
    if (master_equaliser) {
        spectrum_panel_ = new SpectrumPanel(spectrum_, settings.Display.SpectrumKind, master_equaliser);
        // Index 0 puts the spectrum above the controls already in the column, and the stretch of 1
        // lets it take spare height.
        if (auto* column = qobject_cast<QBoxLayout*>(master_equaliser->layout()))
            column->insertWidget(0, spectrum_panel_, 1);
    }
    slots_ = std::make_unique<VisualSlots>(window.Frame(), settings.Accessories.Accessory, master_equaliser,
                                           clock_panel_.data(), pitch_panel_.data());
    // The slot is looked up at each call, since a panel can change slots while the program runs.
    clock_panel_->NextVisual = [this] { slots_->SelectNextVisual(slots_->SlotOf(clock_panel_)); };
    pitch_panel_->NextVisual = [this] { slots_->SelectNextVisual(slots_->SlotOf(pitch_panel_)); };
    player_.DisplayPanel().LevelsShown = [this](int left, int right) { slots_->Meters()->SetLevels(left, right); };
    // The frame has room for one callback, so the earlier one is kept, called first from the new
    // one, and put back by the destructor.
    earlier_layout_changed_ = std::move(window_.Frame().LayoutChanged);
    window_.Frame().LayoutChanged = [this] {
        if (earlier_layout_changed_)
            earlier_layout_changed_();
        slots_->LayoutChanged();
        // The panel may have moved with its slot.
        SetVISPosition();
    };
    switch_btn_->setObjectName(QStringLiteral("TimeSwitchBtn"));
    switch_btn_->setGeometry(kSwitchButtonPlace);
    switch_led_->setObjectName(QStringLiteral("TimeSwitchModeLED"));
    switch_led_->setGeometry(kSwitchLedPlace);
    clock_panel_->SetSwitchControls(switch_btn_, switch_led_);

    // A replaceable member: ChoosePluginFile goes through it, so another chooser can be set in
    // place of the Qt dialog.
    ChooseFile = [this](const QString& title, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(&window_, title, folder, filter);
    };

    // The effect plug-in works on the chain's end, after the equaliser; the visualisation
    // sees what it gives.
    player_.PlayerDecks().AppendStage(&dsp_);
    player_.PlayerDecks().AppendStage(&vis_);
    // Also after the effect stage, so the spectrum is taken from the sound as the plug-in leaves
    // it.
    player_.PlayerDecks().AppendStage(&spectrum_);
    player_.Session().Loader.SetDsp(this);
    // No module runs yet; the render thread calls this after each frame.
    vis_.Canvas().Presented = [this] { vis_frames_.Set(1); };

    window_.Launchers().SetLogDisplayMaker([this]() -> QWidget* {
        return new TLogDisplayForm(&window_, [this](int key, Qt::KeyboardModifiers modifiers) {
            return keys_.PlayerKeyDown(key, modifiers);
        });
    });
    MaintenancePanel& maintenance = *window_.MaintBtnsPnl();
    maintenance.Button("EventLogBtn")->setEnabled(true);
    maintenance.Button("LoadDSPPluginBtn")->setEnabled(true);
    // The clock panel serves as context for these two connections: they end when it is deleted in
    // the destructor, although the buttons belong to the window and live on.
    QObject::connect(maintenance.Button("EventLogBtn"), &QPushButton::clicked, clock_panel_,
                     [this] { EventLogBtnClick(); });
    QObject::connect(maintenance.Button("LoadDSPPluginBtn"), &QPushButton::clicked, clock_panel_,
                     [this] { LoadDSPPluginBtnClick(); });

    // The VIS panel's buttons and its "Floating" box.
    QWidget* vis_panel = slots_->VISPnl();
    auto* buttons = new QWidget(vis_panel);
    buttons->setObjectName(QStringLiteral("VisBtnPnl"));
    // Leaves 4 pixels free at each side and 24 above and below: a 200 x 150 panel gives 192 x 102
    // at (4, 24).
    buttons->setGeometry(vis_panel->rect().adjusted(4, 24, -4, -24));
    auto* column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    load_vis_btn_ = new QPushButton(QStringLiteral("Load VIS Plugin"), buttons);
    load_vis_btn_->setObjectName(QStringLiteral("LoadVISPluginBtn"));
    close_vis_btn_ = new QPushButton(QStringLiteral("Quit VIS (Ctrl-Q)"), buttons);
    close_vis_btn_->setObjectName(QStringLiteral("CloseVISBtn"));
    float_vis_cb_ = new PanelCheckBox(QStringLiteral("Floating"), buttons);
    float_vis_cb_->setObjectName(QStringLiteral("FloatVISCB"));
    for (QWidget* control : std::initializer_list<QWidget*>{load_vis_btn_, close_vis_btn_, float_vis_cb_}) {
        // A click on these controls leaves the keyboard focus where it was.
        control->setFocusPolicy(Qt::NoFocus);
        column->addWidget(control);
    }
    QObject::connect(load_vis_btn_, &QPushButton::clicked, buttons, [this] { LoadVISPluginBtnClick(); });
    QObject::connect(close_vis_btn_, &QPushButton::clicked, buttons, [this] { EndVIS(); });
    QObject::connect(float_vis_cb_, &QCheckBox::toggled, buttons, [this](bool on) { FloatVISCBClick(on); });

    watcher_ = std::make_unique<EventWatcher>([this](QObject* watched, QEvent* event) {
        const QEvent::Type type = event->type();
        // The panel gets a ParentChange when it moves between a slot and the holder. For the main
        // window that event is left out, while moves and resizes count for both.
        if (type == QEvent::Move || type == QEvent::Resize || (watched != &window_ && type == QEvent::ParentChange))
            SetVISPosition();
        else if (watched == &window_ && type == QEvent::WindowStateChange && window_.isMinimized())
            ApplicationEventsMinimize();
    });
    window_.installEventFilter(watcher_.get());
    vis_panel->installEventFilter(watcher_.get());
    // A child of the watcher, so destroying the watcher also ends the timer and its lambda.
    vis_poll_ = new QTimer(watcher_.get());
    vis_poll_->setInterval(kVisPollMs);
    QObject::connect(vis_poll_, &QTimer::timeout, watcher_.get(), [this] {
        // The module quit by itself: the host lets it go.
        if (vis_window_ && vis_.QuitAsked()) {
            // The module is closed first, and only then is the window it was given as parent let
            // go.
            vis_.CloseFile();
            VISPluginPlugInQuit();
        }
    });
}

// Works from the outside in: the output is stopped and its input cut, then the callbacks other
// parts hold are withdrawn, then the windows, plug-ins and panels are deleted. Whatever is added
// to the constructor as a callback to this object needs its counterpart here.
WindowAccessories::~WindowAccessories() {
    // The chain's stages go with this object: nothing may pull the chain through them now.
    if (OutputControl* control = player_.Output().Control()) {
        control->WFWTrg().Stop();
        control->WaveOut().SetInput(nullptr);
    }
    player_.Session().Loader.SetDsp(nullptr);
    PlayerTimers& timers = player_.Session().Timers;
    TimerParts parts = timers.Parts();
    // Withdraws the clock only if it is still this object; a clock set by someone else since then
    // is left in place.
    if (parts.clock == this) {
        parts.clock = nullptr;
        timers.SetParts(parts);
    }
    window_.Launchers().SetLogDisplayMaker({});
    window_.Frame().LayoutChanged = std::move(earlier_layout_changed_);
    player_.DisplayPanel().LevelsShown = {};
    window_.removeEventFilter(watcher_.get());
    // From here on vis_poll_ is gone as well, so VISPluginPlugInQuit, which stops it, must not be
    // called any more. The plug-ins are therefore closed directly below.
    watcher_.reset();
    delete vis_window_.data();
    // A window let go but not yet deleted draws from the canvas that goes with this object.
    delete dropped_vis_window_.data();
    vis_.CloseFile();
    dsp_.CloseFile();
    delete spectrum_panel_.data();
    delete pitch_panel_.data();
    delete clock_panel_.data();
    delete switch_btn_.data();
    delete switch_led_.data();
}

MasterPitchPanel* WindowAccessories::MasterPitchPnl() const { return pitch_panel_; }
SpectrumPanel* WindowAccessories::SpectrumPnl() const { return spectrum_panel_; }
QPushButton* WindowAccessories::LoadVISPluginBtn() const { return load_vis_btn_; }
QPushButton* WindowAccessories::CloseVISBtn() const { return close_vis_btn_; }
QCheckBox* WindowAccessories::FloatVISCB() const { return float_vis_cb_; }

void WindowAccessories::EventLogBtnClick() {
    if (window_.Launchers().ShowLogDisplayForm() == LaunchFailed)
        WriteEventLog(QStringLiteral("LogDisplayForm not made"));
}

void WindowAccessories::LoadDSPPluginBtnClick() {
    window_.MaintBtnsPnl()->KeepOpen();
    loader_.LoadDSPPlugin();
}

// isVisibleTo asks whether the panel would show if the main window did, so a hidden main window
// alone does not make the answer false.
bool WindowAccessories::ClockPanelVisible() const {
    return clock_panel_ && clock_panel_->isVisibleTo(&window_);
}

// on takes precedence and gives Forbids. Otherwise the LED falls back to the time switch: Allows
// while it is on, Off when it is not.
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

// Blocks the thread without handling events, unlike WaitWithMessages.
void WindowAccessories::SleepMs(int ms) { QThread::msleep(ulong(ms)); }

// The last step is cut to what is left: with a tick of 50 ms, a wait of 120 would run as 50, 50
// and 20. Zero or less returns at once.
void WindowAccessories::WaitWithMessages(int ms) {
    // In steps of the player's tick, so that its display keeps up.
    for (int left = ms; left > 0; left -= HiTimerMs)
        ::WaitWithMessages(std::min(left, HiTimerMs));
}

void WindowAccessories::StopAndCloseOutput() {
    player_.Output().WaveDevDo(DeckOutput::Stop);
    player_.Output().WaveDevDo(DeckOutput::Close);
}

// Does nothing while the output has no control object.
void WindowAccessories::SetWaveOutBufferSize(int bytes) {
    if (OutputControl* control = player_.Output().Control())
        control->WaveOut().SetBufferSize(bytes);
}

void WindowAccessories::SetDSPButtonEnabled(bool on) { window_.MaintBtnsPnl()->Button("LoadDSPPluginBtn")->setEnabled(on); }

void WindowAccessories::SetVISButtonEnabled(bool on) { load_vis_btn_->setEnabled(on); }

bool WindowAccessories::DialogsLocked() const { return locks_.FileOpenDialogsLocked; }

// An empty string means no file: either there is no chooser or, with the Qt dialog, the user
// cancelled.
QString WindowAccessories::ChoosePluginFile(const QString& title, const QString& folder, const QString& filter) {
    return ChooseFile ? ChooseFile(title, folder, filter) : QString();
}

// The accessories are made before the settings window and do not reach it: nothing is hidden.
void WindowAccessories::HideSettingsWindow() {}

void* WindowAccessories::MainWindowHandle() const { return reinterpret_cast<void*>(window_.winId()); }

// Returns the existing window's id if there is one, so repeated calls while a module runs give the
// same parent.
void* WindowAccessories::MakeVISWindow() {
    if (!vis_window_) {
        // Made where it will show first, so its id never changes hands.
        QWindow* parent = nullptr;
        if (!settings_.Plugin.FloatVIS) {
            // winId() is called for its effect: it makes the main window native, without which
            // windowHandle() could be null.
            window_.winId();
            parent = window_.windowHandle();
        }
        vis_window_ = new VisWindow(vis_.Canvas(), parent, [this] { EndVIS(); }, [this] { RestoreVISWindow(); });
    }
    return reinterpret_cast<void*>(vis_window_->winId());
}

void WindowAccessories::DropVISWindow() {
    if (!vis_window_)
        return;
    // Later: its own close may be what ended the module.
    vis_window_->hide();
    vis_window_->deleteLater();
    // Remembered because deleteLater needs the event loop: if this object is destroyed first, its
    // destructor deletes the window itself. Clearing vis_window_ lets the next module get a fresh
    // window.
    dropped_vis_window_ = vis_window_;
    vis_window_ = nullptr;
}

bool WindowAccessories::StartUpOver() const { return window_.Frame().StartUpOver; }

// The VIS panel shows while a visual slot holds it.
bool WindowAccessories::VISPanelShown() const { return slots_->SlotOf(slots_->VISPnl()) >= 0; }

void WindowAccessories::LoadAtStart() {
    // Set before loading. A change of the box runs FloatVISCBClick, which merely stores the same
    // value again while there is no window.
    float_vis_cb_->setChecked(settings_.Plugin.FloatVIS);
    loader_.LoadAtStart();
    VISLoaded();
}

// VIS

void WindowAccessories::LoadVISPluginBtnClick() {
    // The running one ends first, with its window.
    if (!DialogsLocked())
        EndVIS();
    if (loader_.LoadVISPlugin())
        VISLoaded();
}

// Checks Running itself, so it may be called after any load attempt; with no module running
// nothing happens.
void WindowAccessories::VISLoaded() {
    if (vis_.Running())
        VISPluginPlugInActivate();
}

void WindowAccessories::EndVIS() {
    // Read before the module is ended, since afterwards it could no longer tell whether there was
    // a window to drop and a message to show.
    const bool running = vis_.Running();
    loader_.EndVIS();
    if (running)
        VISPluginPlugInQuit();
}

// Needs a running module, whose description goes into the title and the message. The window may
// exist already, in which case MakeVISWindow leaves it as it is.
void WindowAccessories::VISPluginPlugInActivate() {
    MakeVISWindow();
    vis_window_->setTitle(vis_.Description());
    if (settings_.Plugin.FloatVIS) {
        FloatVISWindow();
        vis_window_->resize(kFloatingVisSize);
        vis_window_->show();
    } else {
        // Hidden first: SetVISPosition shows it again only if a slot holds the VIS panel.
        vis_window_->hide();
        slots_->VISPnl()->update();
        SetVISPosition();
    }
    vis_poll_->start();
    // Showing the module's window may have taken activation, so the main window asks for it back.
    window_.activateWindow();
    ShowTempMessage(QStringLiteral("\"") + vis_.Description() + QStringLiteral("\" plugin activated"), 4, 1,
                    MsgAlign::Centre, InfoMsg);
}

void WindowAccessories::VISPluginPlugInQuit() {
    vis_poll_->stop();
    if (vis_window_) {
        ShowTempMessage(QStringLiteral("Plugin deactivated"), 2, 1, MsgAlign::Centre, InfoMsg);
        DropVISWindow();
    }
    // A module that quits or is ended loses its place in the settings. The destructor closes the
    // module without coming here, so the name is kept then.
    settings_.Plugin.VISName.clear();
}

// Docks the window over its panel. It may be called at any time, as the watcher and the layout
// callback do: while floating, without a window or before the slots exist it returns at once.
void WindowAccessories::SetVISPosition() {
    QWidget* panel = slots_ ? slots_->VISPnl() : nullptr;
    if (settings_.Plugin.FloatVIS || !vis_window_ || !panel)
        return;
    if (slots_->SlotOf(panel) < 0) {
        // Its panel waits in the holder: it would cover another visual.
        if (vis_window_->parent())
            vis_window_->hide();
        // A window without a parent is left alone here. If "Floating" is unticked while no slot
        // holds the panel, the window stays where it is until a later call finds the panel in a
        // slot.
        return;
    }
    // A native child of the main window without a frame over the panel, so it moves
    // with the main window by itself.
    window_.winId();
    QWindow* main = window_.windowHandle();
    // Parent and flags are changed only when they differ, because this runs for every move and
    // resize.
    if (vis_window_->parent() != main)
        vis_window_->setParent(main);
    const Qt::WindowFlags docked = Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    if (vis_window_->flags() != docked)
        vis_window_->setFlags(docked);
    // A child window's position counts from its parent, so the panel's corner is mapped to the
    // main window and not to the screen.
    vis_window_->setGeometry(QRect(panel->mapTo(&window_, QPoint(0, 0)), panel->size()));
    vis_window_->show();
}

// Needs an existing window; callers check for it. Without a parent only the flags change.
void WindowAccessories::FloatVISWindow() {
    if (!vis_window_->parent()) {
        vis_window_->setFlags(Qt::Window);
        return;
    }
    // It stays where it was docked.
    const QPoint at = vis_window_->mapToGlobal(QPoint(0, 0));
    // The screen position had to be read before this, since without a parent the position counts
    // from the screen. Docked at (300, 200) in a main window whose content starts at (100, 50), it
    // floats at (400, 250).
    vis_window_->setParent(nullptr);
    vis_window_->setFlags(Qt::Window);
    vis_window_->setPosition(at);
}

// Run on Escape. Floating, the window returns to its standard size; docked, it is laid over its
// panel again, or hidden if no slot holds the panel.
void WindowAccessories::RestoreVISWindow() {
    if (!vis_window_)
        return;
    if (settings_.Plugin.FloatVIS) {
        FloatVISWindow();
        vis_window_->showNormal();
        vis_window_->resize(kFloatingVisSize);
    } else {
        vis_window_->showNormal();
        SetVISPosition();
    }
}

void WindowAccessories::FloatVISCBClick(bool on) {
    // Stored first, because SetVISPosition returns early as long as this setting is on.
    settings_.Plugin.FloatVIS = on;
    if (!vis_window_)
        return;
    if (on) {
        FloatVISWindow();
        vis_window_->show();
    } else {
        SetVISPosition();
    }
}

// Brings a floating window back to the front when the main window is minimised. A docked one is a
// child of the main window and goes down with it.
void WindowAccessories::ApplicationEventsMinimize() {
    if (!vis_window_ || !settings_.Plugin.FloatVIS)
        return;
    vis_window_->showNormal();
    vis_window_->raise();
    vis_window_->requestActivate();
}

// repaint() draws before returning, where update() would wait for the event loop.
void WindowAccessories::RepaintMainWindow() { window_.repaint(); }
