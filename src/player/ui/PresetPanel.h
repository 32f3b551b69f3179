#pragma once
// The preset controls as plain widgets over AudioPresets: the cover "PresetCoverPnl", the
// ten track band sliders on "EqPresetPnl", "PitchSldr", "PresetVolSldr", the zero buttons,
// "Save" and "SetTrackEndsBtn", the message line "ControlMessagePnl", and the master
// equaliser panel "MasterEqPnl" with "ResetMasterEqBtn" (hidden here: the window shows it
// as a visual). Each control carries its name, so a skinned window can take it over.
// User-interface thread only.
#include "player/AudioPresets.h"

#include <QWidget>

#include <array>

class QLabel;
class QPushButton;
class QSlider;

class PresetPanel : public QWidget, public PresetView {
    Q_OBJECT
public:
    // presets must outlive the panel.
    explicit PresetPanel(AudioPresets& presets, QWidget* parent = nullptr);

    QSlider* PresetEqSldr(int band) const { return preset_bands_[size_t(band)]; }
    QSlider* MasterEqSldr(int band) const { return master_bands_[size_t(band)]; }
    QSlider* PitchSldr() const { return pitch_; }
    QSlider* PresetVolSldr() const { return volume_; }
    QPushButton* SaveTrackAudioSettingsBtn() const { return save_; }
    QPushButton* SetTrackEndsBtn() const { return set_track_ends_; }
    QPushButton* PresetCoverPnl() const { return cover_; }
    QLabel* ControlMessagePnl() const { return message_; }
    QWidget* MasterEqPnl() const { return master_panel_; }

    // PresetView overrides
    void ShowPresetPositions() override;
    void ShowMasterPositions() override;
    void ShowControlMessage(const QString& text) override;
    void HideControlMessage() override;
    void SetSaveButtonColour(QRgb colour) override;
    void ShowPresetCover(bool open) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSlider* MakeSlider(const QString& name, int min, int max, QWidget* parent);
    // A band slider of the track's presets or of the master curve, with its handlers.
    QSlider* MakeBandSlider(bool preset, int band, QWidget* parent);
    QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent);

    AudioPresets& presets_;
    std::array<QSlider*, AudioPresets::kBands> preset_bands_{};
    std::array<QSlider*, AudioPresets::kBands> master_bands_{};
    QSlider* pitch_ = nullptr;
    QSlider* volume_ = nullptr;
    QPushButton* clear_eq_ = nullptr;
    QPushButton* zero_pitch_ = nullptr;
    QPushButton* zero_volume_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* set_track_ends_ = nullptr;
    QPushButton* reset_master_ = nullptr;
    QPushButton* cover_ = nullptr;
    QWidget* controls_ = nullptr;
    QWidget* master_panel_ = nullptr;
    QLabel* message_ = nullptr;
    bool showing_ = false;  // positions being shown: the change handlers stay quiet
};
