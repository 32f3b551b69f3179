/*
 * Joins the run's life object to the real window, player and devices: it builds them, connects
 * their events and carries out the steps that object asks for. Start prepares the folders, builds
 * everything in MakeWindow and drives the two start-up phases, giving an exit status if the run
 * ended on the way. Requests to stop from the power button, the remote, a signal or a "Stop" file
 * go through RequestPowerDown, which waits while something blocks; a close request from the
 * desktop goes straight to the life object. Some steps can arrive before the window or player
 * exists, so they test for it first.
 */
#include "mainwindow/ProgramRun.h"

#include "library/EventLog.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryFilter.h"
#include "library/LibraryViews.h"
#include "library/MusicScan.h"
#include "library/RecordFields.h"
#include "library/TempMessages.h"
#include "library/ui/AATreeView.h"
#include "library/ui/TModalTextEdit.h"
#include "library/ui/TempMessagePanel.h"
#include "library/ui/TrackList.h"
#include "library/ui/ViewBarWidget.h"
#include "library/ui/WidgetHelpers.h"
#include "mainwindow/AppEvents.h"
#include "mainwindow/LibraryUtilityWindows.h"
#include "mainwindow/LibraryWindows.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/MarkerFiles.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/RemoteInput.h"
#include "mainwindow/RunEndWindow.h"
#include "mainwindow/RunFolders.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/skin/ListSizes.h"
#include "mainwindow/ProgramVersion.h"
#include "mainwindow/TSplashForm.h"
#include "mainwindow/TrackSettingsRun.h"
#include "mainwindow/WindowAccessories.h"
#include "player/ui/PresetPanel.h"
#include "mainwindow/WindowSkins.h"
#include "mainwindow/WindowTrackEditor.h"
#include "mainwindow/keys/MainWindowKeys.h"
#include "mainwindow/saver/ScreenSaver.h"
#include "platform/FontSubstitutes.h"
#include "platform/DriveTable.h"
#include "platform/FileAvailable.h"
#include "platform/SystemParameters.h"
#include "platform/TerminationSignals.h"
#include "platform/audio/AlsaMessages.h"
#include "platform/audio/AlsaSoundMixer.h"
#include "platform/audio/WaveOutDevice.h"
#include "player/ui/PlayListView.h"
#include "player/ui/SavedListPanel.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <set>
#include <utility>

namespace {

// A part of the run whose window or subsystem is not built yet: said once on the
// standard error, so a step that reaches it is never silently inert.
void NotBuiltYet(const char* what) {
    // Keyed by the text, so the same words are printed once however often the step is reached. The
    // set has no lock, so calls belong on the user-interface thread.
    static std::set<QString> said;
    if (said.insert(QString::fromLatin1(what)).second)
        qInfo("velorand: %s: not built yet", what);
}

}  // namespace

// A null result is a valid answer: SelectSoundCard passes it on and the run goes on without a
// mixer.
std::unique_ptr<SoundMixer> SystemSoundMixer(const SoundCard& card) {
    if (card.null_device)
        return nullptr;
    return std::make_unique<AlsaSoundMixer>();
}

// life_ is given this object while it is still being built. That works because the constructor of
// ProgramLife only stores its references; a call to the host from there would reach unfinished
// members. system and launcher are kept by reference too and must outlive the run.
ProgramRun::ProgramRun(const ProgramEnvironment& environment, SystemParameters& system, Launcher& launcher,
                       const QString& registry_path, MixerMaker mixer_maker)
    : environment_(environment), system_(system), launcher_(launcher), mixer_maker_(std::move(mixer_maker)),
      dialog_(no_slots_), registry_(registry_path), life_(*this, dialog_, registry_, system, launcher) {
    // The windows' designed font families draw with the same installed faces on every desktop.
    InstallFontSubstitutes();
    // The sound library's complaints (no card, no configuration) belong in the log, not on the terminal.
    SetAlsaMessageSink([](const QString& text) { WriteEventLog(text); });
    // Fires once, 50 ms after a blocked power-down request; PowerDownWhenFree starts it again for
    // as long as the block lasts.
    pending_timer_ = std::make_unique<QTimer>();
    pending_timer_->setSingleShot(true);
    pending_timer_->setInterval(50);
    QObject::connect(pending_timer_.get(), &QTimer::timeout, [this] { PowerDownWhenFree(); });
    // Separate from the player's one-second timer, so a "Stop" file is also noticed while that
    // timer is off.
    marker_watch_ = std::make_unique<QTimer>();
    marker_watch_->setInterval(OneSecondTimerMs);
    QObject::connect(marker_watch_.get(), &QTimer::timeout, [this] { WatchStopMarker(); });
}

ProgramRun::~ProgramRun() {
    SetAlsaMessageSink({});
    FreeVersionBlock();
    // The application object keeps a pointer to the window, which is destroyed with this object,
    // so the pointer is cleared first.
    if (auto* app = dynamic_cast<VelorandApplication*>(QCoreApplication::instance()))
        app->SetMainWindow(nullptr);
}

// Gives no value when the run is up and the message loop should start, or the exit status when the
// run has already ended. While it works, starting_ makes PowerDownBlocked true, so a request to
// stop waits; the rollback clears it on every return.
std::optional<int> ProgramRun::Start() {
    const QScopedValueRollback<bool> starting(starting_, true);
    if (!life_.PrepareFolders(environment_))
        return life_.ExitCode();
    // Looked up before the watch starts: a "Stop" file that is already there was left by something
    // earlier and must not end this run. WatchStopMarker leaves it alone until start-up has dealt
    // with the marker files.
    stop_left_over_ = FileAvailable(QDir(UserFolder).filePath(QLatin1String(StopMarkerName)));
    marker_watch_->start();

    LoadVersionBlock(environment_.file_version);
    splash_ = std::make_unique<TSplashForm>();
    // Logged before the splash shows, which is what makes the version text.
    WriteEventLog(QStringLiteral("SplashForm Created"));
    splash_->FormShow();

    WriteEventLog(QStringLiteral("Creating MainForm"));
    // Has to precede FormCreate, whose steps call back into the player, skins and accessories made
    // here.
    MakeWindow();
    life_.FormCreate();
    // FormCreate has dealt with the files left from before, so a "Stop" file found from now on is
    // a new one.
    markers_handled_ = true;
    if (life_.Stage() == RunStage::Ended)
        return life_.ExitCode();
    WriteEventLog(QStringLiteral("MainForm Created"));
    splash_.reset();
    window_->show();
    // Paints at once instead of waiting for the message loop, which does not run until ProgramInit
    // has loaded the library and Start has returned.
    window_->repaint();

    // The caption editor is made with the window, which owns it.
    WriteEventLog(QStringLiteral("ModalTextEditForm Created"));

    life_.ProgramInit();
    if (life_.Stage() == RunStage::Ended)
        return life_.ExitCode();
    window_->Frame().StartUpOver = true;
    return std::nullopt;
}

// Builds the parts in order of need: each later one takes references or pointers to earlier ones,
// so moving a line up can hand over a null pointer. The stored settings have not been read yet, so
// life_.Settings() still holds its defaults here; the real values are applied in the two settings
// phases.
void ProgramRun::MakeWindow() {
    DatabaseFileHooks hooks;
    hooks.FatalStop = [this] { FatalStop(); };
    hooks.DatabaseOpened = [this] { DatabaseOpened(); };
    hooks.DatabaseClosed = [this] {
        // The hooks go to the window before player_ is made, so a database event can come without
        // a player.
        if (player_)
            player_->Volumes().VolumeList.clear();
    };
    // Asked through a function, so a number of backups changed during the run is seen at the next
    // use.
    hooks.NoOfBackups = [this] { return life_.Settings().Backup.NoOfBackups; };
    // The window needs its user folder now, but FormCreate, which may replace UserFolder for a
    // network start, runs later. The choice is therefore made here from the program folder, the
    // computer's name and the drive table.
    window_ = std::make_unique<TMainForm>(ProgramFolder, nullptr,
                                          ChooseUserFolder(ProgramFolder, environment_.host_name, CurrentDriveTable()),
                                          std::move(hooks));
    // False refuses the close, which is the answer until the run has ended.
    window_->CloseRequested = [this] { return life_.FormClose(); };
    SkinnedFrame& frame = window_->Frame();
    frame.SetScreenSource([this] { return ScreenGeometry{system_.ScreenArea(), system_.WorkArea()}; });
    // The panels stay disabled until the second phase has ended.
    SetPanelsEnabled(false);
    // Of the maintenance buttons only those whose windows exist act.
    MaintenancePanel& maintenance = *window_->MaintBtnsPnl();
    maintenance.SetCaptions();
    // The named buttons are compared by pointer and all others are switched off. The button for CD
    // copying is enabled only if a maker for its window was supplied.
    for (int i = 0; i < MaintButtonCount; ++i)
        maintenance.Button(i)->setEnabled(maintenance.Button(i) == maintenance.Button("Mp3ToWavBtn") ||
                                          maintenance.Button(i) == maintenance.Button("WidthBtn") ||
                                          (cd_copy_maker_ && maintenance.Button(i) == maintenance.Button("AudioCapBtn")));
    if (cd_copy_maker_) {
        window_->Launchers().SetDAEMaker([this] { return cd_copy_maker_(*this); });
        QObject::connect(maintenance.Button("AudioCapBtn"), &QPushButton::clicked, window_.get(),
                         [this] { window_->Launchers().DAEFormShow(); });
    }
    player_ = std::make_unique<WindowPlayer>(*window_, life_.Settings(), *this);
    track_settings_ = std::make_unique<TrackSettingsRun>(*window_, *player_, life_.Settings(), dialog_);
    keys_ = std::make_unique<MainWindowKeys>(*this);
    skins_ = std::make_unique<WindowSkins>(*window_, *player_, *track_settings_, life_.Settings(),
                                           [this] { return life_.MainIni(); });
    accessories_ = std::make_unique<WindowAccessories>(*window_, *player_, *keys_, skins_->Locks(), life_.Settings(),
                                                       system_, track_settings_->PresetControls()->MasterEqPnl());
    screen_saver_ = std::make_unique<ScreenSaver>(*window_, *player_, *keys_, accessories_->VISPlugin(),
                                                  life_.Settings(), system_);
    screen_saver_->VisWindow = [this] { return accessories_->VISWindow(); };
    remote_keys_ = std::make_unique<RemoteKeysToKeyMap>(*keys_);
    remote_input_ = std::make_unique<RemoteInput>(*window_, *player_, *this, *remote_keys_, *accessories_, launcher_,
                                                  ProgramFolder);
    // These are plain pointers, so the parts must be built before this call and stay alive while
    // the timers run. The timers are still stopped here; FormCreate starts them.
    player_->Session().Timers.SetParts(
        TimerParts{.display = &player_->DisplayPanel(),
                   .list_scroll = this,
                   .clock = accessories_.get(),
                   .remote = remote_input_.get(),
                   .track_edits = track_settings_.get(),
                   .cache = &player_->Cache(),
                   .screen_saver = screen_saver_.get()});
    track_editor_ = std::make_unique<WindowTrackEditor>(*window_, *player_, *keys_, launcher_);
    settings_window_ = std::make_unique<WindowSettings>(*this, dialog_);
    // The two texts the pane passes are ignored: the row comes from the pane's own TrackListRow at
    // the moment of the call.
    window_->Pane().SetDisplayTrackInfo([this](const QString&, const QString&) {
        track_editor_->DisplayTrackInfo(WindowTrackEditor::Caller::TrackList, window_->Pane().TrackListRow);
    });
    // An album clicked in the tree shows its cover for a while; the loaded track's returns.
    window_->Pane().SetShowCover([this](int row) { player_->DisplayPanel().ShowAlbumCover(row); });
    QObject::connect(player_->Button(QStringLiteral("CurrentTrackInfo")), &QAbstractButton::clicked, window_.get(),
                     [this] { CurrentTrackInfoBtnClick(); });
    if (PlayListView* view = player_->View())
        view->SetEditLine([this](int line) {
            // The lock is looked up at each request, so a change of the lock takes effect without
            // connecting anything again.
            if (skins_->Locks().LibraryPanelEditingLocked)
                DisplayEditDisabledMessage(*window_);
            else
                track_editor_->DisplayTrackInfo(WindowTrackEditor::Caller::PlayList, line);
        });
    utility_windows_ = std::make_unique<LibraryUtilityWindows>(
        *window_, *player_, *keys_, environment_.desktop_folder, [](const QString&) {
            NotBuiltYet("volume clean-up (no scan in the run)");
            return false;
        });
    library_windows_ = std::make_unique<LibraryWindows>(*window_, *player_, *keys_, life_.Settings());
    // The library windows did not exist when remote_input_ was made, so they are handed over
    // afterwards, before OpenWindows.
    remote_input_->SetLibraryWindows(library_windows_.get());
    remote_input_->SetScreenSaver(screen_saver_.get());
    remote_input_->OpenWindows();
    WirePlayListPane();
    window_->RefreshPlayListIcons = [this] { player_->Session().List.RefreshPlayListOnlineStatus(); };
    player_->Volumes().SetAvailabilityChangedHandler([this] { window_->RefreshAvailabilityIcons(); });
    window_->TrackSettingsUnsaved = [this] {
        const PlayerState& state = player_->Session().State;
        return state.TrackEndsUnsaved || state.PresetsUnsaved;
    };
    // Held scroll buttons repeat through the player timer; its repeat interval
    // follows the page flag, so the drag-over's every third tick becomes every fourth.
    PlayerTimers& timers = player_->Session().Timers;
    window_->HeldButtonDown = [&timers](int code, int delay, bool page, int interval) {
        // An interval of 1 without the page flag passes false; an interval of 3 passes true even
        // if page is false.
        timers.HeldButtonDown(code, delay, page || interval > 1);
    };
    window_->HeldButtonUp = [&timers] { timers.HeldButtonUp(); };
    // A click on the temporary message hides it and acts as Play.
    QObject::connect(window_->TempMsgPnl(), &TempMessagePanel::PlayClicked, window_.get(),
                     [this] { player_->Session().Player.TempMsgDisplayClick(); });
    // A view button brings the online state up to date before its view loads.
    window_->SetViewButtonPressed([this] { player_->Volumes().UpdateDBVolumeStatus(); });
    if (auto* app = dynamic_cast<VelorandApplication*>(QCoreApplication::instance()))
        app->SetMainWindow(window_.get());
    // A log-out or a kill ends the run as a "Stop" file does.
    try {
        signals_ = std::make_unique<TerminationSignals>();
        // The window is the context object, so the connection goes when the window does and no
        // signal reaches a destroyed run window.
        QObject::connect(signals_.get(), &TerminationSignals::Received, window_.get(), [this](int signal_number) {
            WriteEventLog(QStringLiteral("Signal %1 received: powering down").arg(signal_number));
            RequestPowerDown(PowerDownCause::EndOfRun);
        });
    } catch (const std::system_error& error) {
        // The run can do without the signal watch, so a failure is logged and start-up continues;
        // a "Stop" file still works.
        WriteEventLog(QString::fromLocal8Bit(error.what()));
    }
}

// A negative record number means that the loaded track has no library record to show, and WAV mode
// is left out as well; in both cases the click does nothing.
void ProgramRun::CurrentTrackInfoBtnClick() {
    if (player_->Session().Loader.LoadedTrackRecord() >= 0 && !player_->WavMode())
        track_editor_->DisplayTrackInfo(WindowTrackEditor::Caller::Player, 0);
}

// Call it once, after the window and a player with its play-list view exist: a second call would
// connect the buttons again, and one click on the delete button would then act twice.
void ProgramRun::WirePlayListPane() {
    SkinnedFrame& frame = window_->Frame();
    PlayListView* view = player_->View();
    frame.SetSlidersListView(SliderNo::PlayListSlider, view);
    view->SetPlaySelectedButton(frame.Button(QStringLiteral("PlaySelectedBtn")));
    // Binds the handlers to the view as context object, so they are disconnected when the view is
    // destroyed, also those that capture this.
    const auto on_click = [&frame, view](const char* name, auto handler) {
        QObject::connect(frame.Button(QString::fromLatin1(name)), &QAbstractButton::clicked, view, handler);
    };
    on_click("PlaySelectedBtn", [view] { view->PlaySelectedBtnClick(); });
    on_click("DeleteTrackBtn", [view] { view->DeleteTrackBtnClick(); });
    on_click("ClearPlayListBtn", [view] { view->ClearPlayListBtnClick(); });
    on_click("PromoteBtn", [view] { view->PromoteBtnClick(); });
    on_click("DemoteBtn", [view] { view->DemoteBtnClick(); });
    on_click("NoDupsBtn", [this] { player_->Session().List.NoDupsButtonClick(); });
    // The skinned saved-list buttons act through the pane's own.
    if (SavedListPanel* pane = player_->SavedPane())
        for (const auto& [name, target] : {std::pair{"SaveBtn", pane->SaveBtn()}, std::pair{"LoadBtn", pane->LoadBtn()},
                                           std::pair{"AddToBtn", pane->AddToBtn()},
                                           std::pair{"DeleteBtn", pane->DeleteBtn()}})
            on_click(name, [button = target] { button->click(); });
    // The totals follow every change of the list.
    const auto show_totals = [this] {
        SkinnedFrame& f = window_->Frame();
        f.PLTotalTracksPnl()->SetText(player_->Session().List.TrackCountText());
        f.PLTotalTimePnl()->SetText(player_->Session().List.TotalTimeText());
        f.PLStatusLED()->Light(player_->Session().List.StatusLED());
    };
    QAbstractItemModel* model = view->model();
    // The model reports each kind of change by its own signal: a full reset, a new order, rows
    // added, rows removed and changed contents. Dropping one would leave old totals on show after
    // that kind of change.
    QObject::connect(model, &QAbstractItemModel::modelReset, view, show_totals);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, view, show_totals);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, show_totals);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, show_totals);
    QObject::connect(model, &QAbstractItemModel::dataChanged, view, show_totals);
    // Called once by hand, because no signal has come yet for the list as it stands.
    show_totals();
    // The colours dim while another program is active, and the inactivity counts follow.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, window_.get(),
                         [this](Qt::ApplicationState state) {
                             // Qt also knows a hidden and a suspended state; both are passed over,
                             // so only a real change between active and inactive has an effect.
                             if (state == Qt::ApplicationActive)
                                 AppActivated();
                             else if (state == Qt::ApplicationInactive)
                                 AppDeActivated();
                         });
    }
}

void ProgramRun::AppActivated() {
    window_->Frame().AppActivated();
    screen_saver_->EndShowingScreenSaver();
    player_->Session().Timers.ResetIdleSeconds();
}

// Leaving the program stops the screen saver's count, while AppActivated starts the idle seconds
// afresh, so time spent in another program does not bring up the saver on return.
void ProgramRun::AppDeActivated() {
    window_->Frame().AppDeActivated();
    screen_saver_->EndShowingScreenSaver();
    player_->Session().Timers.StopScreenSaverCount();
}

void ProgramRun::DatabaseOpened() {
    if (!player_)
        return;
    LibraryVolumes& volumes = player_->Volumes();
    // The list is made first because the status update that follows works on the volumes in it.
    volumes.MakeVolumeList();
    volumes.UpdateDBVolumeStatus();
    // The space rules count the copies the library holds, also without a synchronisation.
    player_->Cache().Cache().GetCacheUsed();
}

// RunTimerSwitch

void ProgramRun::SetHousekeepingTimer(bool on) {
    // A fatal stop can switch the timers off before the player is made; there is nothing to stop
    // then.
    if (!player_)
        return;
    QTimer& timer = player_->Session().Timers.OneSecondTimer();
    if (on)
        timer.start();
    else
        timer.stop();
}

// PowerDown depends on this timer's state: while it runs, the last steps wait for its tick.
// Starting a timer that already runs begins its interval again.
void ProgramRun::SetPlayerTimer(bool on) {
    if (!player_)
        return;
    QTimer& timer = player_->Session().Timers.HiTimer();
    if (on)
        timer.start();
    else
        timer.stop();
}

// Without a player the answer is false, so PowerDown closes the run at once instead of waiting for
// a tick that cannot come.
bool ProgramRun::PlayerTimerOn() const { return player_ && player_->Session().Timers.HiTimer().isActive(); }

// StartUpSteps

void ProgramRun::LoadPlayHistory() { player_->Session().LoadPlayHistory(); }

// The argument is not needed: skins_ was given life_.Settings() when it was made, which is the
// same object the caller passes.
void ProgramRun::ApplyDisableHide(const MainSettings&) { skins_->ApplyDisableHide(); }

// The counterpart of CollectSettings, which reads most of these values back at power-down. A
// window setting added to one usually belongs in the other as well, or it is lost between runs.
void ProgramRun::ApplyPhase1Settings(const MainSettings& settings) {
    accessories_->Slots().RestoreChosen();
    const auto& form = settings.MainForm;
    SkinnedFrame& frame = window_->Frame();
    frame.NormalLeft = form.NormalLeft;
    frame.NormalTop = form.NormalTop;
    frame.NormalWidth = form.NormalWidth;
    frame.NormalHeight = form.NormalHeight;
    frame.TLPanelWidth = settings.Buttons.TLPanelWidth;
    frame.FSTLPanelWidth = settings.Buttons.FSTLPanelWidth;
    frame.RowHeight = RowHeightOrDefault(form.VScrollIncrement);
    // The normal bounds were put in the frame above in either case. A run that starts and ends in
    // full screen therefore still has them for CollectSettings to store.
    if (form.FullScreen) {
        frame.SetFullScreen();
    } else {
        window_->setGeometry(form.NormalLeft, form.NormalTop, form.NormalWidth, form.NormalHeight);
        frame.SetWidth(form.NormalWidth);
        frame.SetHeight(form.NormalHeight);
        frame.SetTrackListPanelWidth(frame.TLPanelWidth);
    }
    window_->ApplyLibrarySettings(settings.Buttons.CurrentView, settings.Buttons.ViewButtonPos,
                                  settings.Display.AAExpanded);
    window_->Users().SetText(form.DialogUsers);
    player_->Volumes().PolledDrives = ParseDriveList(settings.OfflineTracks.DriveList);
    track_settings_->ApplyPhase1Settings();
    skins_->StartColours();
    skins_->StartSkin();
}

void ProgramRun::ClearMarquees() {
    for (Marquee m : {Marquee::Artist, Marquee::Album, Marquee::Track})
        player_->Session().Loader.ClearMarquee(m);
}

void ProgramRun::ApplyPhase2Settings(const MainSettings& settings) {
    player_->ShowSwitches();
    player_->DisplayPanel().ApplySettings();
    track_settings_->ApplyPhase2Settings();
    window_->SetPlayListView(player_->View());
    if (!window_->SetupListTextSize(settings.MainForm.ListTextSize, settings.MainForm.ListIconSize)) {
        // Without its icons at start the window cannot show the lists: the run ends.
        FatalStop();
        return;
    }
    window_->LoadHints(settings.Help.ShowHints, settings.Help.ShowListHints);
    settings_window_->ApplyPhase2Settings();
}

void ProgramRun::LoadView() { window_->LoadView(); }

// Stops at the first record whose field is not "1", so an empty field counts as offline too. An
// empty library gives false, and ProgramInit then leaves the filter off.
bool ProgramRun::AnyRecordOffline() const {
    const LibraryRecords& records = window_->Database().Records();
    for (int row = 0; row < records.Count(); ++row) {
        if (records.GetField(row, Field::Online) != QLatin1String("1"))
            return true;
    }
    return false;
}

void ProgramRun::SwitchFilterOn() {
    LibraryFilter.FilterOn = true;
    // ProgramInit has already loaded the view without the filter, so it has to be built again for
    // the filter to show.
    window_->LoadView();
}

void ProgramRun::SyncCacheWithdb() { player_->Cache().Cache().SyncCacheWithdb(); }

void ProgramRun::LoadPluginsAtStart() { accessories_->LoadAtStart(); }

// Can run again for another card: the output is replaced each time, the mixer is made the first
// time only. False leaves the settings and the present output untouched.
bool ProgramRun::SelectSoundCard() {
    MainSettings& settings = life_.Settings();
    // The leading :: picks the free function; without it the name would mean this method.
    const SoundCardChoice choice = ::SelectSoundCard(*SystemSoundCards(), settings.SoundCards.SoundCardName);
    if (!choice.card)
        return false;
    // Stores the card actually found, which may not be the one named in the settings.
    settings.SoundCards.SoundCardName = choice.card->product_name;
    // The player must let go of the old output first, because the assignment to wave_out_ below
    // destroys it.
    player_->AttachOutput(nullptr);
    wave_out_ = MakeWaveOut(*choice.card, settings.Performance.WaveOutBufferSize);
    wave_out_->setObjectName(QStringLiteral("WaveOut"));
    // The mixer devices are the system's, whichever card plays: made once.
    if (!mixer_made_) {
        mixer_ = mixer_maker_ ? mixer_maker_(*choice.card) : nullptr;
        // A flag of its own is needed because a null mixer_ is also a valid result; testing the
        // pointer would ask the maker again at each change of card.
        mixer_made_ = true;
        player_->SetMixer(mixer_.get());
    }
    player_->AttachOutput(wave_out_.get());
    return true;
}

// The argument is const, but the name of the mixer found is to be stored, so the method works on
// life_.Settings() instead.
void ProgramRun::SetMixerLevelsAtStart(const MainSettings&) {
    MainSettings& settings = life_.Settings();
    VolumeControl& volume = player_->Volume();
    // The stored levels, also without a mixer, so power-down writes them back unchanged.
    volume.WaveVolumeLevel = settings.Volume.WinWavVol;
    volume.MasterVolumeSetting = settings.Volume.WinMasterVol;
    // Tells CollectSettings that the volume control now holds real levels. If the run ends before
    // this point, the stored levels stay as they were.
    levels_read_ = true;
    const MixerChoice choice = volume.SelectMixer(settings.SoundCards.MixerName);
    // A negative index means that no mixer was found. RestoreMixerLevels looks at the flag later,
    // so levels that were never set are not put back either.
    mixer_found_ = choice.mixer >= 0;
    if (!mixer_found_) {
        // No line to drive: the knob shows the remembered level, not its first position.
        volume.ShowVolumeLevel();
        return;
    }
    settings.SoundCards.MixerName = choice.mixer_name;
    volume.SetLevelsAtStart(settings.Volume.WinMasterVol, settings.Volume.WinWavVol, settings.Volume.DisableMVSetup);
}

// Qt disables a widget's children along with it, so these four calls also cover the buttons and
// lists inside the panels. MakeWindow and PowerDown switch them off, and the end of ProgramInit
// switches them on.
void ProgramRun::SetPanelsEnabled(bool on) {
    window_->PlayerPnl()->setEnabled(on);
    window_->LibraryViewPanel()->setEnabled(on);
    window_->ViewBtnPnl()->setEnabled(on);
    window_->PlayListPanel()->setEnabled(on);
}

void ProgramRun::GetSavedPlayLists() { player_->SavedLists().GetSavedPlayLists(); }

void ProgramRun::PlaySavedPlayList(const QString& name) { player_->SavedLists().PlaySavedPlayList(name); }

// PowerDownSteps

bool ProgramRun::CDCopyWindowOpen() const { return window_ && window_->Launchers().CDCopyWindowOpen(); }

// An ordinary close: the window gets a close event and may refuse it, for instance to ask about a
// copy in progress. At the end of the run EndCDCopyWindow is used instead.
void ProgramRun::CloseCDCopyWindow() {
    if (QWidget* cd_copy = window_->Launchers().CDCopyWindow())
        cd_copy->close();
}

void ProgramRun::EndCDCopyWindow() {
    QWidget* cd_copy = window_->Launchers().CDCopyWindow();
    // The cast gives null for a window without the run-end interface, which then gets an ordinary
    // close, and also when no window exists, where nothing happens.
    if (auto* ending = dynamic_cast<RunEndWindow*>(cd_copy))
        ending->CloseAtRunEnd();
    else if (cd_copy)
        cd_copy->close();
}

void ProgramRun::StopPlayer() {
    PlayerSession& session = player_->Session();
    // Nothing may hold the player at the end of its track now: the player timer ends the
    // run at its next tick that finds no track playing.
    if (session.Choice.WaitingForVolume)
        session.Choice.SkipTrack = true;
    player_->Cache().Cache().SwitchOff();
    player_->Output().WaveDevDo(DeckOutput::Stop);
    // Clearing the flags drops the unsaved edits, so the TrackSettingsUnsaved test set up in
    // MakeWindow answers false from here on.
    session.State.TrackEndsEditing = false;
    session.State.TrackEndsUnsaved = false;
    session.State.PresetsUnsaved = false;
}

void ProgramRun::SaveCurrentPlayList() { player_->Session().List.SaveCurrentPlayList(); }

void ProgramRun::ClearLists() {
    window_->Pane().ClearAATreeView();
    window_->Pane().ClearTrackList();
    // The pane's data was emptied above; the two widgets are told separately so that they stop
    // showing rows that are gone.
    window_->AATree()->Reload();
    window_->Tracks()->Redraw();
    player_->Session().List.ClearPlayList();
    player_->SavedLists().ClearSavedList();
    // Shows the empty lists at once, since the power-down goes on without returning to the message
    // loop.
    window_->repaint();
}

void ProgramRun::EndBackgroundWork() {
    player_->Cache().Cache().EndRunningCopy();
    track_settings_->Scan().StopNormScan();
}

bool ProgramRun::CloseDatabase() { return window_->DbFile().CloseDatabase(); }

// The panel's width goes to one of two settings: 600 in full screen is stored as FSTLPanelWidth
// and leaves TLPanelWidth as it was, and the other way round in a normal window.
void ProgramRun::CollectSettings(MainSettings& settings) {
    const SkinnedFrame& frame = window_->Frame();
    settings.MainForm.NormalLeft = frame.NormalLeft;
    settings.MainForm.NormalTop = frame.NormalTop;
    settings.MainForm.NormalWidth = frame.NormalWidth;
    settings.MainForm.NormalHeight = frame.NormalHeight;
    settings.MainForm.FullScreen = frame.FullScreen();
    settings.MainForm.VScrollIncrement = frame.RowHeight;
    (frame.FullScreen() ? settings.Buttons.FSTLPanelWidth : settings.Buttons.TLPanelWidth) =
        window_->TrackListPanel()->width();
    settings.MainForm.DialogUsers = window_->Users().Text();
    settings.Buttons.CurrentView = window_->Views().CurrentView();
    // A negative first view is stored as 0, so the next run starts from a valid position.
    settings.Buttons.ViewButtonPos = std::max(0, window_->Views().FirstView());
    settings.Buttons.TurnFilterOn = LibraryFilter.FilterOn;
    settings.Display.AAExpanded = window_->Pane().AAExpanded;
    settings.OfflineTracks.DriveList = DriveListText(player_->Volumes().PolledDrives);
    // Without this test, a power-down before the sound card was set up would overwrite the stored
    // levels with the volume control's initial values.
    if (levels_read_) {
        settings.Volume.WinWavVol = player_->Volume().WaveVolumeLevel;
        settings.Volume.WinMasterVol = player_->Volume().MasterVolumeSetting;
    }
}

void ProgramRun::SaveColors() { skins_->SaveColors('M'); }

void ProgramRun::SavePlayHistory() { player_->Session().SavePlayHistory(); }

void ProgramRun::RestoreMixerLevels(const MainSettings& settings) {
    if (mixer_found_)
        player_->Volume().RestoreLevelsAtPowerDown(settings.Volume.DisableMVSetup);
}

void ProgramRun::CloseOutput() {
    // A WAV file being written is completed, not dropped.
    player_->SelectWaveOutDev();
    // Null when the run ended before a sound card was chosen.
    if (wave_out_)
        wave_out_->Close();
}

void ProgramRun::CloseRemoteControl() {
    if (remote_input_)
        remote_input_->CloseRemoteControl();
}

void ProgramRun::Quit() {
    // Without a running loop (the run ended in its start-up, where the entry returns) an
    // exit would only make every later loop return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(life_.ExitCode());
}

// TimerRun

bool ProgramRun::PowerDownRequested() const {
    // The flag stays set after the run has ended, so the stage is tested too; otherwise a late
    // tick would still see a power-down to finish.
    return life_.PowerDownRequested() && life_.Stage() != RunStage::Ended;
}

void ProgramRun::CloseProgram() {
    if (life_.Stage() != RunStage::Ended)
        life_.CloseProgram();
}

void ProgramRun::StopMarkerFound() { RequestPowerDown(PowerDownCause::EndOfRun); }

void ProgramRun::SaveDatabase() {
    // The timer has counted to 0; the file's own last step saves and, when the save
    // fails, starts the countdown again.
    window_->Database().State().SaveCountdown = 1;
    window_->DbFile().CountDownSave();
}

void ProgramRun::SelectWaveOutDev() { player_->SelectWaveOutDev(); }

bool ProgramRun::EditorShowing() const {
    // The track editor may be asked about before MakeWindow has made it; the window itself must
    // exist, which PowerDownBlocked tests first.
    return window_->Launchers().AnyShowing() || (track_editor_ && track_editor_->Showing());
}

bool ProgramRun::ViewEditMode() const { return window_->ViewEditMode(); }

TModalTextEdit* ProgramRun::CaptionEditor() const { return window_ ? window_->CaptionEditor() : nullptr; }

void ProgramRun::AlbumHighlightTick() { window_->HighlightTick(); }

ActivitySnapshot ProgramRun::Activity() const {
    // Asks the window system for the keys held now. The keyboardModifiers call would give the
    // state at the last event this program received, which can be out of date while another
    // program has the keyboard.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    ActivitySnapshot snapshot;
    snapshot.mouse = QCursor::pos();
    snapshot.shift = modifiers.testFlag(Qt::ShiftModifier);
    return snapshot;
}

// Qt gives a null active window when no window of this program has the focus.
bool ProgramRun::ApplicationActive() const { return QApplication::activeWindow() != nullptr; }

void ProgramRun::BringToFront() {
    // A minimised window has to be restored first; raising it alone would not show it.
    if (window_->isMinimized())
        window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

// PlayerRun

void ProgramRun::PowerBtnClick() { RequestPowerDown(PowerDownCause::User); }

void ProgramRun::RemotePowerBtnClick() { RequestPowerDown(PowerDownCause::Unattended); }

// A modal dialog or popup usually runs its own message loop, so ending the run beneath it would
// destroy objects that the waiting code still uses. The window is tested before EditorShowing,
// which needs it.
bool ProgramRun::PowerDownBlocked() const {
    return starting_ || ScanRunning || QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
           (window_ && EditorShowing());
}

// Acts at once if nothing blocks and nothing is pending; otherwise it remembers the request and
// lets PowerDownWhenFree carry it out. Later requests join the pending one and do not extend its
// deadline. The cause can only rise: User followed by a termination signal becomes EndOfRun, and a
// remote command after that leaves it so. This relies on the order of the PowerDownCause values.
void ProgramRun::RequestPowerDown(PowerDownCause cause) {
    if (life_.Stage() == RunStage::Ended)
        return;
    if (!pending_power_down_ && !PowerDownBlocked()) {
        life_.PowerBtnClick(cause);
        return;
    }
    if (!pending_power_down_)
        pending_deadline_.setRemainingTime(PowerDownCloseLimitMs);
    // Once anyone asks unattended, no one may be there to answer a question; once the run
    // is to end, it ends.
    if (!pending_power_down_ || cause > *pending_power_down_)
        pending_power_down_ = cause;
    // Tries to clear the block straight away; the timer then checks whether that worked.
    CloseModalWindows();
    pending_timer_->start();
}

// Runs every 50 ms while a request is blocked. If a dialog stays open, it is asked to close on
// each pass, and the first pass after the deadline powers down in spite of it. During start-up or
// a music search the deadline has no effect and the passes go on.
void ProgramRun::PowerDownWhenFree() {
    if (!pending_power_down_ || life_.Stage() == RunStage::Ended) {
        pending_power_down_.reset();
        return;
    }
    // The start and a music search are never cut through; a dialog that stays open is.
    if (PowerDownBlocked() && (starting_ || ScanRunning || !pending_deadline_.hasExpired())) {
        CloseModalWindows();
        pending_timer_->start();
        return;
    }
    // The request is cleared before it is acted on: PowerBtnClick can show a dialog whose message
    // loop lets new requests in, and these must not find the old one still pending.
    const PowerDownCause cause = *std::exchange(pending_power_down_, std::nullopt);
    life_.PowerBtnClick(cause);
}

void ProgramRun::WatchStopMarker() {
    if (life_.Stage() == RunStage::Ended) {
        marker_watch_->stop();
        return;
    }
    // While the one-second timer ticks and no music search runs, the housekeeping does the
    // looking, so this watch steps in only for the times between, such as start-up or a long
    // search.
    const bool housekeeping_looks =
        player_ && player_->Session().Timers.OneSecondTimer().isActive() && !ScanRunning;
    if (housekeeping_looks || (stop_left_over_ && !markers_handled_))
        return;
    if (CheckMarkerFiles(UserFolder))
        RequestPowerDown(PowerDownCause::EndOfRun);
}

// Unsaved settings are settled first; a track-ends panel that is still open afterwards goes
// through its own button's handler, as for a click by the user.
void ProgramRun::SettleTrackEdits() {
    player_->Session().Timers.SettleUnsavedTrackSettings();
    if (track_settings_ && track_settings_->TrackEnds().Open())
        track_settings_->TrackEnds().SetTrackEndsBtnClick();
}

// Moves the window out of sight but does not destroy it, because the stop can come from the
// window's own code, such as the database hook, which still has to return. window_ is null while
// the window's constructor runs, hence the test.
void ProgramRun::FatalStop() {
    if (window_)
        window_->move(-10000, -10000);
    life_.FatalStop();
}

// TimerListScroll

void ProgramRun::SyncListScrollBars() {
    SkinnedFrame& frame = window_->Frame();
    for (SliderNo slider : {SliderNo::AASlider, SliderNo::TrackSlider, SliderNo::PlayListSlider,
                            SliderNo::SavedListSlider})
        frame.SyncVSlider(slider);
}

void ProgramRun::ScrollViewsRightBtnClick() { window_->ScrollViewsRight(); }

void ProgramRun::ScrollViewsLeftBtnClick() { window_->ScrollViewsLeft(); }

void ProgramRun::PromoteBtnClick() { player_->View()->PromoteBtnClick(); }

void ProgramRun::DemoteBtnClick() { player_->View()->DemoteBtnClick(); }

// The window gets the first try and returns true for a list it scrolled itself. The play list and
// the saved lists belong to the player, so they are stepped here; any other list is left as it is.
void ProgramRun::ScrollListStep(ScrolledList list, bool up, bool page) {
    if (window_->ScrollListStep(list, up, page))
        return;
    if (list == ScrolledList::PlayList)
        StepScrollBar(*player_->View(), up, page);
    else if (list == ScrolledList::SavedLists)
        StepScrollBar(*player_->SavedPane()->SavedList(), up, page);
}
