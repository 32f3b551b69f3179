/*
 * Joins the preset, track-ends and normalisation logic to the panels that show it. The constructor
 * builds the logic objects first, then their panels inside one host widget, and last hooks itself
 * into the track loader's callbacks. After that, calls from the timers, the track-ends editor and
 * the scan arrive through the three interfaces implemented here and are passed on to the right
 * panel, logic object or player part. The loader's callbacks and the views point back at this
 * object, so the destructor detaches them before the panels go.
 */
#include "mainwindow/TrackSettingsRun.h"

#include "library/MessageDialog.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "player/MainSettings.h"
#include "player/ui/NormInfoPanel.h"
#include "player/ui/PresetPanel.h"
#include "player/ui/TrackEndsPanel.h"

#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The scan is handed *this as its host while the object is still being built: at that moment the
// panel pointers are null, so no host method that uses a panel may run until the body has made
// them.
TrackSettingsRun::TrackSettingsRun(TMainForm& window, WindowPlayer& player, MainSettings& settings,
                                   MessageDialog& dialog)
    : window_(window), player_(player), settings_(settings), dialog_(dialog),
      presets_(window.Database(), settings, player.Session().State, player.Session().Loader, player.Session().Player,
               player.PlayerDecks(), player.Session().Timers.PresetCoverCountdown),
      track_ends_(window.Database(), player.Session().State, player.Session().Loader, player.Session().Player,
                  player.PlayerDecks(), player.Output(), player.Display(), settings),
      scan_(window.Database(), settings, *this) {
    // This parent is temporary: further down the host moves to the play-list panel, through its
    // layout if it has one and by a plain change of parent otherwise.
    host_ = new QWidget(window.PlayerPnl());
    host_->setObjectName(QStringLiteral("TrackSettingsPnl"));
    auto* column = new QVBoxLayout(host_);
    column->setContentsMargins(0, 0, 0, 0);
    preset_panel_ = new PresetPanel(presets_, host_);
    track_ends_panel_ = new TrackEndsPanel(track_ends_, host_);
    // Stays hidden until the editor asks for it through ShowTrackEndsPanel.
    track_ends_panel_->hide();
    norm_info_ = new NormInfoPanel(scan_, host_);
    chain_settings_ = new ChainSettingsPanel(
        settings,
        ChainSettingsActions{
            .ScanFiles = [this] { scan_.GetNormaliseSettings(false); },
            .SetupNormVolume = [this] { player_.Session().Loader.SetupNormVolume(); },
            .SetBypass = [this](bool bypass) { presets_.SetBypass(bypass); },
        },
        host_);
    for (QWidget* w : std::initializer_list<QWidget*>{preset_panel_, track_ends_panel_, norm_info_, chain_settings_})
        column->addWidget(w);
    // The skinned player panel places its children itself: the panels sit in the play-list
    // panel beside the other plain controls until the skin hosts them.
    if (QLayout* layout = window.PlayListPanel()->layout())
        layout->addWidget(host_);
    else
        host_->setParent(window.PlayListPanel());

    // Set only now that track_ends_panel_ exists, because the view methods use it without a null
    // check.
    track_ends_.SetView(this);
    TrackLoader& loader = player.Session().Loader;
    // Both callbacks capture this and live in the player's loader, which outlives this object; the
    // destructor has to clear them.
    loader.OnAudioSettingsLoaded = [this] { presets_.PresetsLoaded(); };
    loader.OnTrackEndsShown = [this] { track_ends_.TSShowAll(); };
    // With host_ as the context object, Qt drops the connection when the host is deleted.
    QObject::connect(preset_panel_->SetTrackEndsBtn(), &QPushButton::clicked, host_,
                     [this] { track_ends_.SetTrackEndsBtnClick(); });
    presets_.InitialiseFilter();
}

// The order matters. The scan is stopped first because it reports to this object; then the
// loader's callbacks and the views are cleared, so that nothing reaches a panel once the host, and
// the panels with it, is deleted. If the window has already deleted the host, the QPointer is null
// and the delete does nothing.
TrackSettingsRun::~TrackSettingsRun() {
    scan_.StopNormScan();
    TrackLoader& loader = player_.Session().Loader;
    loader.OnAudioSettingsLoaded = nullptr;
    loader.OnTrackEndsShown = nullptr;
    presets_.SetView(nullptr);
    track_ends_.SetView(nullptr);
    delete host_.data();
}

void TrackSettingsRun::ApplyPhase1Settings() {
    preset_panel_->ShowMasterPositions();
    // Called directly, as if a slider had been moved, after the panel has taken the positions.
    presets_.MasterEq01SldrChange();
}

void TrackSettingsRun::ApplyPhase2Settings() {
    chain_settings_->ShowSettings();
    presets_.SetBypass(settings_.Performance.BypassEq);
}

// TimerTrackEdits

void TrackSettingsRun::ClosePresetCover() { presets_.ClosePresetCover(); }

void TrackSettingsRun::HideNormPanel() { HideNormInfo(); }

void TrackSettingsRun::RecordTrackEnds() { track_ends_.RecordTrackEnds(); }

// Blocks until the dialog is answered. Only Yes gives true; any other result counts as not saving.
bool TrackSettingsRun::AskSaveTrackSettings() {
    return dialog_.ShowMessageDialog(QStringLiteral("Some track settings have been changed.\rSave settings?"),
                                     MsgAlign::Centre, DialogConfirm, ButtonYes | ButtonNo, NoDialogSlot,
                                     false) == DialogYes;
}

void TrackSettingsRun::SaveTrackAudioSettingsBtnClick() { presets_.SaveTrackAudioSettingsBtnClick(); }

void TrackSettingsRun::TSSaveClick() { track_ends_.TSSaveClick(); }

void TrackSettingsRun::ResetTrackSettingsButtons() {
    track_ends_.ResetButtons();
    preset_panel_->SetSaveButtonColour(PresetsSavedColour);
}

// TrackEndsView

void TrackSettingsRun::ShowTrackEndsDigits() { track_ends_panel_->ShowDigits(); }

void TrackSettingsRun::SetTrackEndsButtonColours(Rgb save, Rgb close) {
    track_ends_panel_->SetButtonColours(save, close);
}

void TrackSettingsRun::ShowTrackEndsPanel(bool shown) {
    track_ends_panel_->setVisible(shown);
    // Raised as well, so that an overlapping sibling does not cover it.
    if (shown)
        track_ends_panel_->raise();
}

void TrackSettingsRun::SetXFadeButtonEnabled(bool enabled) { player_.Button(QStringLiteral("XFade"))->setEnabled(enabled); }

// Runs the player's own handler first, then redraws the switches so that they show the state it
// left.
void TrackSettingsRun::XFadeBtnClick() {
    player_.Session().Player.XFadeBtnClick();
    player_.ShowSwitches();
}

// A saved edit shows in several places, so the library tree, the track list, the play list, the
// view time and the library statistics are all brought up to date here, while the play list's
// statistics are only marked as due.
void TrackSettingsRun::TrackEndsSaved() {
    window_.RedrawAATreeView();
    window_.RedrawTrackList();
    player_.Session().List.RefreshPlayListDisplay();
    player_.Session().State.PlayListStatsDue = true;
    window_.Pane().UpdateViewTime();
    window_.ShowLibraryStats();
}

// NormaliseHost

bool TrackSettingsRun::PlayerPlaying() const {
    // A paused device still counts as started, so both flags are needed: started and paused gives
    // false, as does not started.
    const OutputDeckOutput& output = player_.Output();
    return output.IsInWaveDev(DeckOutput::Started) && !output.IsInWaveDev(DeckOutput::Paused);
}

void TrackSettingsRun::ShowNormInfo(const QString& track, int files, const QString& time) {
    norm_info_->ShowInfo(track, files, time);
    // Each report restarts the countdown, so the panel stays up while reports keep coming and is
    // hidden through HideNormPanel once they stop.
    player_.Session().Timers.NormPanelCountdown = NormaliseScan::kPanelSeconds;
}

void TrackSettingsRun::HideNormInfo() { norm_info_->HideInfo(); }
