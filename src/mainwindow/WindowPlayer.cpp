/*
 * Joins the playing session, the deck chain, the play-list pane and the output device, and answers
 * the callbacks they need from the main window. The constructor wires the members together, builds
 * the widgets and then hands the player to the window; the destructor takes it back before the
 * members go. The output is attached separately and may be absent, so code that uses its control
 * or the WAV conversion checks for it first. During a conversion, the nested WavWindow does the
 * waiting, resets the play list and locks the controls.
 */
#include "mainwindow/WindowPlayer.h"

#include "library/EventLog.h"
#include "library/MessageDialog.h"
#include "library/RecordFields.h"
#include "library/ui/WidgetHelpers.h"
#include "mainwindow/AppEvents.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/TMainForm.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/WaveOutDevice.h"
#include "player/MainSettings.h"
#include "library/ui/HeldButton.h"
#include "player/ui/PlayListHeaderBar.h"
#include "player/ui/PlayListModel.h"
#include "player/ui/PlayListView.h"
#include "player/ui/SavedListPanel.h"
#include "player/ui/TMp3ToWavForm.h"

#include <utility>
#include <QApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QVBoxLayout>

// The lambdas given to volume_fade_ reach deck_output_ and session_ through this, so they may run
// only once those members are built. session_ receives *this while the controls do not exist yet.
WindowPlayer::WindowPlayer(TMainForm& window, MainSettings& settings, PlayerRun& run)
    : window_(window), run_settings_(settings), run_(run), volumes_(window.Database()), tracks_(window.Database()),
      volume_fade_([this] { return deck_output_.IsInWaveDev(DeckOutput::Paused); },
                   [this] { session_.Player.PauseBtnClick(); }),
      session_(window.Database(), volumes_, settings, tracks_, *this, random_, deck_pair_, deck_output_, volume_fade_,
               window_display_, cache_.Cache(), window.UserFolder(), run),
      saved_lists_(window.Database(), session_.List, tracks_, session_, *this, window.Dialog(), random_,
                   window.UserFolder()),
      model_(std::make_unique<PlayListModel>(session_.List)) {
    // The meters listen at the end of the decks' chain.
    deck_pair_.AppendStage(&window_display_.Meter());
    // Without a mixer line the fades of pause, resume and stop act on the chain's own gain.
    volume_fade_.Control().SetOutputGain(&deck_pair_.OutputGain);
    // Read through a lambda at each call, so a latency that changes later in the session state is
    // picked up.
    volume_fade_.SetOutputLatency([this] { return int(session_.State.OutputLatency); });
    BuildControls();
    window.SetPlayList(this);
    // The maker captures this, so the destructor replaces it with an empty one; the launcher then
    // returns LaunchFailed instead of reaching a freed player.
    window.Launchers().SetMaker(ModalWindow::Mp3ToWav, [this]() -> QDialog* {
        return new TMp3ToWavForm(run_settings_.MP3ToWave, [this] { return session_.List.Count(); }, &window_);
    });
    deck_output_.OnSetWaveFileName = [this](int record) { SetWaveFileName(record); };
    tracks_.SetPreCacheCheck([this](int row) { cache_.Cache().CheckPreCache(row); });
}

WindowPlayer::~WindowPlayer() {
    // The window outlives the player: its widgets must not reach a freed player.
    window_.SetPlayList(nullptr);
    window_.Launchers().SetMaker(ModalWindow::Mp3ToWav, {});
    // The widgets go while the members they use, such as model_ under the view, are still alive. A
    // pointer is null if the window has already deleted its widget, and deleting null does
    // nothing. The promote button's parent is the button row, so one delete frees both buttons.
    delete saved_panel_.data();
    delete header_bar_.data();
    if (promote_btn_) delete promote_btn_->parentWidget();
    delete view_.data();
    delete master_slider_.data();
    if (deck_output_.Control())
        deck_output_.Control()->WaveOut().SetInput(nullptr);
}

// The leading :: picks the free function; without it the method would call itself without end.
void WindowPlayer::WaitWithMessages(int milliseconds) { ::WaitWithMessages(milliseconds); }

void WindowPlayer::ShowShortMessage(ShortMessage which) {
    switch (which) {
    case ShortMessage::TestPlay: window_display_.BringShortMsgToFront(ShortMsg::TestPlay); break;
    case ShortMessage::TracklistDirect: window_display_.BringShortMsgToFront(ShortMsg::Tracklist); break;
    case ShortMessage::Playlist: window_display_.BringShortMsgToFront(ShortMsg::Playlist); break;
    case ShortMessage::PreviousTrack: window_display_.BringShortMsgToFront(ShortMsg::PreviousTrack); break;
    }
}

// The pane is built before the last step because view_ is the context object of that connection:
// deleting the view ends it, although the button belongs to the window.
void WindowPlayer::BuildControls() {
    window_display_.Connect();
    ShowSwitches();

    QWidget* panel = window_.PlayListPanel();
    BuildPlayListPane(panel);

    QWidget* player_pnl = window_.PlayerPnl();
    master_slider_ = volume_fade_.MakeMasterVolumeSldr(player_pnl);
    master_slider_->setGeometry(420, 12, 24, 126);
    QObject::connect(window_.MaintBtnsPnl()->Button("Mp3ToWavBtn"), &QPushButton::clicked, view_,
                     [this] { Mp3ToWavBtnClick(); });
}

// The panel must already have a layout. Widgets join it in order: header, list, promote and demote
// row, saved lists.
void WindowPlayer::BuildPlayListPane(QWidget* panel) {
    view_ = new PlayListView(*model_, panel);
    view_->setObjectName(QStringLiteral("PlayList"));
    header_bar_ = new PlayListHeaderBar(*view_, panel);
    panel->layout()->addWidget(header_bar_);
    panel->layout()->addWidget(view_);
    view_->SetPlaySelected([this](int line) { session_.Choice.PlaySelectedBtnClick(line); });
    view_->SetSavedListDropped([this] { saved_lists_.AddToBtnClick(); });

    auto* move_row = new QWidget(panel);
    move_row->setObjectName(QStringLiteral("PlayListBtnPnl"));
    auto* row = new QHBoxLayout(move_row);
    row->setContentsMargins(0, 0, 0, 0);
    promote_btn_ = new HeldButton(RepeatPromote, QStringLiteral("PromoteBtn"), QStringLiteral("\u25B2"), move_row);
    demote_btn_ = new HeldButton(RepeatDemote, QStringLiteral("DemoteBtn"), QStringLiteral("\u25BC"), move_row);
    promote_btn_->SetStep([this](bool) { view_->PromoteBtnClick(); });
    demote_btn_->SetStep([this](bool) { view_->DemoteBtnClick(); });
    row->addWidget(promote_btn_);
    row->addWidget(demote_btn_);
    row->addStretch(1);
    panel->layout()->addWidget(move_row);

    saved_panel_ = new SavedListPanel(saved_lists_, panel);
    panel->layout()->addWidget(saved_panel_);
    // Held buttons repeat through the player timer, as the library pane's do.
    for (HeldButton* button : {promote_btn_.data(), demote_btn_.data(), saved_panel_->UpBtn(), saved_panel_->DownBtn()}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->SetRepeatHooks(
            [this](int code, int delay, bool page, int interval) {
                // The window's hooks may be empty, and false reports that to the button. They are
                // looked up at each call, so they can be set after the pane is built.
                if (!window_.HeldButtonDown) return false;
                window_.HeldButtonDown(code, delay, page, interval);
                return true;
            },
            [this] {
                if (window_.HeldButtonUp) window_.HeldButtonUp();
            });
    }
}

SavedListPanel* WindowPlayer::SavedPane() const { return saved_panel_.data(); }

PlayListHeaderBar* WindowPlayer::PlayListHeader() const { return header_bar_.data(); }

HeldButton* WindowPlayer::PromoteBtn() const { return promote_btn_.data(); }

HeldButton* WindowPlayer::DemoteBtn() const { return demote_btn_.data(); }

void WindowPlayer::ResetHistoryPosition() { session_.Choice.History.Position = HistoryNotGoingBack; }

void WindowPlayer::ShowSwitches() {
    window_display_.SetLed(PlayerLed::Repeat, session_.RepeatOn());
    window_display_.SetLed(PlayerLed::Shuffle, session_.ShuffleOn());
    window_display_.SetLed(PlayerLed::XFade, session_.CrossFadeOn());
}

// Appends Btn to the name: Play gives PlayBtn, while Previous is shortened first and gives
// PrevBtn.
QAbstractButton* WindowPlayer::Button(const QString& object_name) const {
    const QString name = object_name == QLatin1String("Previous") ? QStringLiteral("Prev") : object_name;
    return window_display_.Button(name + QStringLiteral("Btn"));
}

// Replaces the output, or removes it when given null. play_to_wav_ goes first because it was built
// on the control about to be dropped, and the old device lets go of the chain before its control
// is replaced. The device stays the caller's.
void WindowPlayer::AttachOutput(WaveOutDevice* wave_out) {
    play_to_wav_.reset();
    if (deck_output_.Control())
        deck_output_.Control()->WaveOut().SetInput(nullptr);
    if (!wave_out) {
        deck_output_.SetControl(nullptr);
        return;
    }
    deck_output_.SetControl(std::make_unique<OutputControl>(*wave_out, deck_pair_.ChainEnd(), deck_pair_.ChainEnd(),
                                                            [this] { run_.FatalStop(); }));
    OutputControl& control = *deck_output_.Control();
    QObject::connect(&control, &OutputControl::WaveOutError, &control, [this](const QString& text) { WaveOutError(text); });
    // Said once the step that met the failure has returned.
    QObject::connect(
        &control, &OutputControl::WavFileFailed, &control, [this](const QString& text) { WavFileFailed(text); },
        Qt::QueuedConnection);
    play_to_wav_ = std::make_unique<PlayToWav>(control, wav_window_);
}

// The session stops before the device is selected. The Playlist message is held back while the
// cache reports a copy state other than 0.
void WindowPlayer::StopBtnClick() {
    session_.Player.StopBtnClick();
    SelectWaveOutDev();
    if (cache_.Cache().CopyState() == 0)
        window_display_.BringShortMsgToFront(ShortMsg::Playlist);
}

void WindowPlayer::SelectWaveOutDev() {
    if (play_to_wav_)
        play_to_wav_->SelectWaveOutDev(run_settings_.Performance.Priority);
}

// Only Accepted goes on; Cancel and LaunchFailed both return. play_to_wav_ is tested after the
// dialog because the output may be absent by then. Track edits are settled before the conversion
// is entered.
void WindowPlayer::Mp3ToWavBtnClick() {
    window_.MaintBtnsPnl()->KeepOpen();
    if (window_.Launchers().ShowMp3ToWavForm() != QDialog::Accepted || !play_to_wav_)
        return;
    run_.SettleTrackEdits();
    play_to_wav_->Enter(run_settings_.MP3ToWave.WavePath, run_settings_.MP3ToWave.PrefixWave);
}

// Does nothing without an output or for a record outside the database. CurrentEntry counts from 0,
// so the first entry passes number 1 with its title.
void WindowPlayer::SetWaveFileName(int record) {
    if (!play_to_wav_ || record < 0 || record >= window_.Database().Records().Count())
        return;
    const QString title = GetField(window_.Database().Records().At(record), Field::Track);
    play_to_wav_->SetTrackFile(title, session_.List.CurrentEntry + 1);
}

// The error is thrown inside the reporting wrapper, since an exception must not leave a Qt slot.
void WindowPlayer::WaveOutError(const QString& text) {
    QObject* device = deck_output_.Control() ? &deck_output_.Control()->WaveOut() : nullptr;
    DeliverReportingExceptions(device, [&text]() -> bool { throw AudioError(text.toLocal8Bit().toStdString()); });
}

// Stops before the dialog opens, so the conversion is not left running while the message waits for
// an answer.
void WindowPlayer::WavFileFailed(const QString& text) {
    if (WavMode())
        StopBtnClick();
    window_.Dialog().ShowMessageDialog(QStringLiteral("The MP3 to WAV conversion has stopped.\r") + text,
                                       MsgAlign::Centre, DialogWarning, ButtonOk, NoDialogSlot, false);
}

bool WindowPlayer::WavWindow::CurrentPortBusy() const {
    // The deck delivers sound only while an output pulls it; a stopped output pulls nothing.
    return p_.deck_pair_.PortActive(p_.deck_pair_.CurrentDeck) && p_.deck_output_.IsInWaveDev(DeckOutput::Started);
}

// Clicks and timers can run in here, so the player's state may differ when it returns.
void WindowPlayer::WavWindow::ProcessEvents() { QCoreApplication::processEvents(); }

// Blocks the calling thread without handling events. ms must not be negative, as the cast would
// make it a huge wait.
void WindowPlayer::WavWindow::Sleep(int ms) { QThread::msleep(ulong(ms)); }

void WindowPlayer::WavWindow::ResetPlayListPlayed() {
    p_.session_.List.ResetPlayList();
    p_.session_.List.CurrentEntry = -1;
}

// Each click is sent only when its switch is on, so one that is already off is left alone; the
// LEDs are then set from the resulting state.
void WindowPlayer::WavWindow::SwitchOffShuffleRepeatCrossFade() {
    PlayerSession& s = p_.session_;
    if (s.ShuffleOn())
        s.Player.ShuffleBtnClick();
    if (s.RepeatOn())
        s.Player.RepeatBtnClick();
    if (s.CrossFadeOn())
        s.Player.XFadeBtnClick();
    p_.ShowSwitches();
}

// Stop is not in the list, so this leaves it usable for ending a conversion. Each name must match
// a button, because the result of the lookup is used directly.
void WindowPlayer::WavWindow::SetPlayerControlsEnabled(bool enabled) {
    for (const char* name : {"Play", "Next", "Previous", "Repeat", "Shuffle", "XFade", "Power"})
        p_.Button(QString::fromLatin1(name))->setEnabled(enabled);
    p_.window_.MaintBtnsPnl()->setEnabled(enabled);
    p_.window_.EnDisKeyBtns(enabled);
}

int WindowPlayer::AddItemsToPlayList(const QString& name, int first, int last, int count) {
    return session_.List.AddItemsToPlayList(name, first, last, count);
}

void WindowPlayer::RemoveItemsFromPlayList(const QString& name, int first, int last) {
    session_.List.RemoveItemsFromPlayList(name, first, last);
}
