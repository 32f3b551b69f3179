#include "mainwindow/WindowPlayer.h"

#include "library/EventLog.h"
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

#include <cstdio>
#include <utility>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Object names and captions of the transport buttons, in buttons_ order.
constexpr const char* kButtonNames[] = {"Play",   "Pause",   "Stop",  "Next", "Previous",
                                        "Repeat", "Shuffle", "XFade", "Power"};
enum ButtonIndex { kPlay, kPause, kStop, kNext, kPrevious, kRepeat, kShuffle, kXFade, kPower };

}  // namespace

void WindowPlayerDisplay::SetMarquee(Marquee m, const QString& text) {
    texts_[size_t(m)] = text;
    if (!label_)
        return;
    QStringList shown;
    for (const QString& t : texts_)
        if (!t.trimmed().isEmpty())
            shown << t.trimmed();
    label_->setText(shown.join(QStringLiteral("  -  ")));
}

void WindowPlayerDisplay::SetLed(PlayerLed led, bool on) {
    if (QPushButton* button = led_buttons_[size_t(led)])
        button->setChecked(on);
}

void WindowPlayerDisplay::HandleException(const std::exception& error) {
    WriteEventLog(QString::fromLocal8Bit(error.what()));
}

WindowPlayer::WindowPlayer(TMainForm& window, MainSettings& settings, PlayerRun& run)
    : window_(window), run_settings_(settings), run_(run), volumes_(window.Database()), tracks_(window.Database()),
      volume_fade_([this] { return deck_output_.IsInWaveDev(DeckOutput::Paused); },
                   [this] { session_.Player.PauseBtnClick(); }),
      session_(window.Database(), volumes_, settings, tracks_, *this, random_, deck_pair_, deck_output_, volume_fade_,
               window_display_, cache_.Cache(), window.UserFolder(), run),
      saved_lists_(window.Database(), session_.List, tracks_, session_, *this, window.Dialog(), random_,
                   window.UserFolder()),
      model_(std::make_unique<PlayListModel>(session_.List)) {
    BuildControls();
    window.SetPlayList(this);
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
    delete saved_panel_.data();
    delete header_bar_.data();
    if (promote_btn_) delete promote_btn_->parentWidget();
    delete view_.data();
    delete controls_.data();
    delete master_slider_.data();
    if (deck_output_.Control())
        deck_output_.Control()->WaveOut().SetInput(nullptr);
}

void WindowPlayer::WaitWithMessages(int milliseconds) { ::WaitWithMessages(milliseconds); }

void WindowPlayer::ShowShortMessage(ShortMessage) {
    static bool said = false;
    if (!std::exchange(said, true))
        std::fputs("velorand: short-message panels: not built yet\n", stderr);
}

void WindowPlayer::BuildControls() {
    QWidget* panel = window_.PlayListPanel();
    controls_ = new QWidget(panel);
    controls_->setObjectName(QStringLiteral("TransportPnl"));
    auto* column = new QVBoxLayout(controls_);
    column->setContentsMargins(0, 0, 0, 0);
    auto* marquee = new QLabel(controls_);
    marquee->setObjectName(QStringLiteral("MarqueeLbl"));
    marquee->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(marquee);
    window_display_.SetLabel(marquee);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new QPushButton(QString::fromLatin1(kButtonNames[i]), controls_);
        button->setObjectName(QString::fromLatin1(kButtonNames[i]) + QStringLiteral("Btn"));
        button->setCheckable(i == kRepeat || i == kShuffle || i == kXFade);
        row->addWidget(button);
        buttons_[i] = button;
    }
    column->addLayout(row);
    panel->layout()->addWidget(controls_);

    QObject::connect(buttons_[kPlay], &QPushButton::clicked, [this] { session_.Player.PlayBtnClick(); });
    QObject::connect(buttons_[kPause], &QPushButton::clicked, [this] { session_.Player.PauseBtnClick(); });
    QObject::connect(buttons_[kStop], &QPushButton::clicked, [this] { StopBtnClick(); });
    QObject::connect(buttons_[kNext], &QPushButton::clicked, [this] { session_.Player.NextBtnClick(); });
    QObject::connect(buttons_[kPrevious], &QPushButton::clicked, [this] { session_.Player.PrevBtnClick(); });
    QObject::connect(buttons_[kPower], &QPushButton::clicked, [this] { run_.PowerBtnClick(); });
    // The switches' buttons show their state as the player lights their LEDs.
    window_display_.SetLedButton(PlayerLed::Repeat, buttons_[kRepeat]);
    window_display_.SetLedButton(PlayerLed::Shuffle, buttons_[kShuffle]);
    window_display_.SetLedButton(PlayerLed::XFade, buttons_[kXFade]);
    QObject::connect(buttons_[kRepeat], &QPushButton::clicked, [this] { session_.Player.RepeatBtnClick(); });
    QObject::connect(buttons_[kShuffle], &QPushButton::clicked, [this] { session_.Player.ShuffleBtnClick(); });
    QObject::connect(buttons_[kXFade], &QPushButton::clicked, [this] { session_.Player.XFadeBtnClick(); });
    ShowSwitches();

    BuildPlayListPane(panel);

    QWidget* player_pnl = window_.PlayerPnl();
    master_slider_ = volume_fade_.MakeMasterVolumeSldr(player_pnl);
    master_slider_->setGeometry(420, 12, 24, 126);
    QObject::connect(window_.MaintBtnsPnl()->Button("Mp3ToWavBtn"), &QPushButton::clicked, controls_,
                     [this] { Mp3ToWavBtnClick(); });
}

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
    buttons_[kRepeat]->setChecked(session_.RepeatOn());
    buttons_[kShuffle]->setChecked(session_.ShuffleOn());
    buttons_[kXFade]->setChecked(session_.CrossFadeOn());
}

QPushButton* WindowPlayer::Button(const QString& object_name) const {
    for (QPushButton* button : buttons_)
        if (button->objectName() == object_name + QStringLiteral("Btn"))
            return button;
    return nullptr;
}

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
    play_to_wav_ = std::make_unique<PlayToWav>(control, wav_window_);
}

void WindowPlayer::StopBtnClick() {
    session_.Player.StopBtnClick();
    SelectWaveOutDev();
}

void WindowPlayer::SelectWaveOutDev() {
    if (play_to_wav_)
        play_to_wav_->SelectWaveOutDev(run_settings_.Performance.Priority);
}

void WindowPlayer::Mp3ToWavBtnClick() {
    window_.MaintBtnsPnl()->KeepOpen();
    if (window_.Launchers().ShowMp3ToWavForm() != QDialog::Accepted || !play_to_wav_)
        return;
    play_to_wav_->Enter(run_settings_.MP3ToWave.WavePath, run_settings_.MP3ToWave.PrefixWave);
}

void WindowPlayer::SetWaveFileName(int record) {
    if (!play_to_wav_ || record < 0 || record >= window_.Database().Records().Count())
        return;
    const QString title = GetField(window_.Database().Records().At(record), 4);
    play_to_wav_->SetTrackFile(title, session_.List.CurrentEntry + 1);
}

void WindowPlayer::WaveOutError(const QString& text) {
    QObject* device = deck_output_.Control() ? &deck_output_.Control()->WaveOut() : nullptr;
    DeliverReportingExceptions(device, [&text]() -> bool { throw AudioError(text.toLocal8Bit().toStdString()); });
}

bool WindowPlayer::WavWindow::CurrentPortBusy() const {
    // The deck delivers sound only while an output pulls it; a stopped output pulls nothing.
    return p_.deck_pair_.PortActive(p_.deck_pair_.CurrentDeck) && p_.deck_output_.IsInWaveDev(DeckOutput::Started);
}

void WindowPlayer::WavWindow::ProcessEvents() { QCoreApplication::processEvents(); }

void WindowPlayer::WavWindow::Sleep(int ms) { QThread::msleep(ulong(ms)); }

void WindowPlayer::WavWindow::ResetPlayListPlayed() {
    p_.session_.List.ResetPlayList();
    p_.session_.List.CurrentEntry = -1;
}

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

void WindowPlayer::WavWindow::SetPlayerControlsEnabled(bool enabled) {
    for (ButtonIndex b : {kPlay, kNext, kPrevious, kRepeat, kShuffle, kXFade, kPower})
        p_.buttons_[b]->setEnabled(enabled);
    p_.window_.MaintBtnsPnl()->setEnabled(enabled);
    p_.window_.EnDisKeyBtns(enabled);
}

int WindowPlayer::AddItemsToPlayList(const QString& name, int first, int last, int count) {
    return session_.List.AddItemsToPlayList(name, first, last, count);
}

void WindowPlayer::RemoveItemsFromPlayList(const QString& name, int first, int last) {
    session_.List.RemoveItemsFromPlayList(name, first, last);
}
