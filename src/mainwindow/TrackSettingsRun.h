#pragma once
// The loaded track's settings in the running program: the equaliser, pitch and per-track
// presets, the track-ends editor and the normalisation scan, with their panels in the
// main window's player panel. It answers the timers' track-edit steps (the end-of-track
// question, the recordings, the preset cover's and the normalisation panel's countdowns)
// and the scan's questions. User-interface thread only.
#include "mainwindow/PlayerTimers.h"
#include "player/AudioPresets.h"
#include "player/NormaliseScan.h"
#include "player/TrackEndsEditor.h"

#include <QPointer>

class ChainSettingsPanel;
class MainSettings;
class MessageDialog;
class NormInfoPanel;
class PresetPanel;
class TMainForm;
class TrackEndsPanel;
class WindowPlayer;

class TrackSettingsRun : public TimerTrackEdits, public TrackEndsView, public NormaliseHost {
public:
    // window, player, settings and dialog must outlive it. Its panels go into the
    // window's player panel.
    TrackSettingsRun(TMainForm& window, WindowPlayer& player, MainSettings& settings, MessageDialog& dialog);
    ~TrackSettingsRun() override;
    TrackSettingsRun(const TrackSettingsRun&) = delete;
    TrackSettingsRun& operator=(const TrackSettingsRun&) = delete;

    AudioPresets& Presets() { return presets_; }
    TrackEndsEditor& TrackEnds() { return track_ends_; }
    NormaliseScan& Scan() { return scan_; }
    PresetPanel* PresetControls() const { return preset_panel_; }
    TrackEndsPanel* TrackEndsControls() const { return track_ends_panel_; }
    NormInfoPanel* NormInfo() const { return norm_info_; }
    ChainSettingsPanel* ChainSettings() const { return chain_settings_; }

    // The master sliders took the first phase's positions.
    void ApplyPhase1Settings();
    // The second phase: the chain's controls show their settings; the equaliser and the
    // pitch stage on unless bypassed.
    void ApplyPhase2Settings();

    // TimerTrackEdits overrides
    void ClosePresetCover() override;
    void HideNormPanel() override;
    void RecordTrackEnds() override;
    bool AskSaveTrackSettings() override;
    void SaveTrackAudioSettingsBtnClick() override;
    void TSSaveClick() override;
    void ResetTrackSettingsButtons() override;

    // TrackEndsView overrides
    void ShowTrackEndsDigits() override;
    void SetTrackEndsButtonColours(Rgb save, Rgb close) override;
    void ShowTrackEndsPanel(bool shown) override;
    void SetXFadeButtonEnabled(bool enabled) override;
    void XFadeBtnClick() override;
    void TrackEndsSaved() override;

    // NormaliseHost overrides
    bool PlayerPlaying() const override;
    void ShowNormInfo(const QString& track, int files, const QString& time) override;
    void HideNormInfo() override;

private:
    TMainForm& window_;
    WindowPlayer& player_;
    MainSettings& settings_;
    MessageDialog& dialog_;
    AudioPresets presets_;
    TrackEndsEditor track_ends_;
    NormaliseScan scan_;
    QPointer<QWidget> host_;
    PresetPanel* preset_panel_ = nullptr;
    TrackEndsPanel* track_ends_panel_ = nullptr;
    NormInfoPanel* norm_info_ = nullptr;
    ChainSettingsPanel* chain_settings_ = nullptr;
};
