#pragma once
// The equaliser, pitch and per-track preset controls: the ten master bands (kept in the
// settings) and the loaded track's presets (volume, pitch, ten bands, held by the loader),
// the gain of each band (master + preset), the drag messages, the comparison with the
// stored presets that lights "Save", the zero and revert buttons and the preset cover.
// The controls' positions live here; the widgets show them and call the handlers.
// User-interface thread only.
#include "library/Rgb.h"
#include <QString>

#include <array>

class Decks;
class LibraryDatabase;
class MainSettings;
class TrackLoader;
class Transport;
struct PlayerState;

// The preset controls as the model drives them.
class PresetView {
public:
    virtual ~PresetView() = default;
    // The sliders show the model's positions again (without calling the handlers back).
    virtual void ShowPresetPositions() = 0;
    virtual void ShowMasterPositions() = 0;
    // The message line over the track marquee, and the marquee again.
    virtual void ShowControlMessage(const QString& text) = 0;
    virtual void HideControlMessage() = 0;
    virtual void SetSaveButtonColour(Rgb colour) = 0;
    // Open: the cover is drawn back to a strip and the controls can be used.
    virtual void ShowPresetCover(bool open) = 0;
};

// Colours of the "Save" button: [Colors] ActViewBtn and InactViewBtn as built in.
inline constexpr Rgb PresetsUnsavedColour = 0xFFE87400;
inline constexpr Rgb PresetsSavedColour = 0xFF6A6A6A;
// Seconds the opened preset cover stays open after the last edit.
inline constexpr int PresetCoverSeconds = 30;

class AudioPresets {
public:
    static constexpr int kBands = 10;
    static constexpr int kBandRange = 8;       // band sliders: -8..8 dB
    static constexpr int kPitchRange = 5;      // pitch slider: -5..5 percent
    static constexpr int kMinVolume = 1000;    // preset volume slider: 1000..65536
    static constexpr int kMaxVolume = 65536;

    // Everything must outlive the model; cover_countdown is the housekeeping timer's
    // countdown of the preset cover.
    AudioPresets(LibraryDatabase& db, MainSettings& settings, PlayerState& state, TrackLoader& loader,
                 Transport& transport, Decks& decks, int& cover_countdown);
    void SetView(PresetView* view) { view_ = view; }

    // Positions: master bands, preset bands, pitch and preset volume.
    int MasterBand(int band) const;
    int PresetBand(int band) const;
    int PitchPosition() const;
    int VolumePosition() const;

    // Builds the bands at gain 0 and applies the gains.
    void InitialiseFilter();
    // The gain of every band: master + preset position, in dB.
    void MasterEq01SldrChange();
    // Master slider of band (0..9) moved to position.
    void MasterEqSldrChange(int band, int position);
    void PresetEqSldrChange(int band, int position);
    void PitchSldrChange(int position);
    void PresetVolSldrChange(int volume);
    // The loader put a track's stored presets on the sliders.
    void PresetsLoaded();
    // The settings' BypassEq: the equaliser and the pitch stage off together.
    void SetBypass(bool bypass);

    // Drag feedback: a band slider (preset or master), the pitch and the volume slider.
    void BandSldrTrack(bool preset, int band, int position);
    void PitchSldrTrack(int position);
    void PresetVolSldrTrack(int volume);
    // The end of a drag of any preset slider.
    void SldrTrackEnd();
    void ShowPresetMsg(const QString& text);
    void RestoreTrackLbl();
    bool MessageShowing() const { return message_showing_; }

    // True, and PresetsUnsaved set, when a position differs from the stored preset.
    bool CheckAudioPresets();
    bool CheckVolumePreset() const;
    bool CheckPitchPreset() const;
    bool CheckEqualizerPreset() const;

    // The zero and revert buttons; alternate: the right button or Shift.
    void ClearPresetEqBtnMouseUp(bool alternate);
    void ZeroPresetPitchBtnMouseUp(bool alternate);
    void ZeroPresetVolBtnMouseUp(bool alternate);
    void ResetMasterEqBtnClick();

    void SaveTrackAudioSettingsBtnMouseDown();
    void SaveTrackAudioSettingsBtnMouseUp();
    // Writes the presets into the record when they are unsaved.
    void SaveTrackAudioSettingsBtnClick();

    // The cover over the preset controls: a click opens or closes it, unless CoverLocked.
    void PresetCoverPnlClick();
    bool CoverLocked = false;
    // Closes the cover, unless presets are unsaved.
    void ClosePresetCover();
    bool CoverOpen() const { return cover_open_; }

    // Text of the drag message of the preset volume slider.
    static QString VolumeText(int volume);

    bool MasterEqZeroed = false;
    bool PresetEqZeroed = false;
    bool PitchPresetZeroed = false;
    bool VolumePresetZeroed = false;

private:
    int LoadedRecord() const;
    int StoredField(int n) const;
    void SetPitchPosition(int position);

    LibraryDatabase& db_;
    MainSettings& settings_;
    PlayerState& state_;
    TrackLoader& loader_;
    Transport& transport_;
    Decks& decks_;
    int& cover_countdown_;
    PresetView* view_ = nullptr;
    bool message_showing_ = false;
    bool cover_open_ = false;
    // Positions remembered when a zero button was last pressed.
    std::array<int, kBands> master_before_{};
    std::array<int, kBands> preset_before_{};
    int pitch_before_ = 0;
    int volume_before_ = 16384;
};
