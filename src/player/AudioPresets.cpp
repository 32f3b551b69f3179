/*
 * Turns slider moves into equaliser gains, pitch and volume, and tells whether the loaded track's
 * presets differ from its stored record. Master positions live in settings_ and preset positions
 * in loader_.Presets; a band's gain is the sum of the two. The preset slider handlers clamp a
 * position, pass it on and restart the cover countdown, and the zero buttons work through them
 * before setting their own toggle flags. CheckAudioPresets leaves its result in
 * state_.PresetsUnsaved, which in turn keeps the cover from closing. view_ may be null, so it is
 * tested before use.
 */
#include "player/AudioPresets.h"

#include "library/LibraryDatabase.h"
#include "library/RecordFields.h"
#include "platform/audio/Equalizer.h"
#include "player/Decks.h"
#include "player/MainSettings.h"
#include "player/PlayerState.h"
#include "player/TrackLoader.h"
#include "player/Transport.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int kUnityVolume = 16384;

int ClampBand(int position) { return std::clamp(position, -AudioPresets::kBandRange, AudioPresets::kBandRange); }

}  // namespace

AudioPresets::AudioPresets(LibraryDatabase& db, MainSettings& settings, PlayerState& state, TrackLoader& loader,
                           Transport& transport, Decks& decks, int& cover_countdown)
    : db_(db), settings_(settings), state_(state), loader_(loader), transport_(transport), decks_(decks),
      cover_countdown_(cover_countdown) {}

int AudioPresets::MasterBand(int band) const { return settings_.Equalizer.Slider[size_t(band)]; }
int AudioPresets::PresetBand(int band) const { return loader_.Presets.Bands[size_t(band)]; }
int AudioPresets::PitchPosition() const { return loader_.Presets.Pitch; }
int AudioPresets::VolumePosition() const { return loader_.Presets.Volume; }

int AudioPresets::LoadedRecord() const { return loader_.LoadedTrackRecord(); }

// Gives 0 both when no track is loaded and when the field is not a number, so callers cannot tell
// these from a stored 0.
int AudioPresets::StoredField(int n) const {
    const int r = LoadedRecord();
    if (r < 0)
        return 0;
    return int(ParseIntField(FieldView(db_.Records().At(r), n)).value_or(0));
}

void AudioPresets::InitialiseFilter() {
    // The equaliser's bands are fixed at its edges; building them is setting every gain.
    for (int i = 0; i < kBands; ++i)
        decks_.EqualizerStage.SetBandGain(i, 0);
    MasterEq01SldrChange();
}

// Sets all ten gains afresh: master 3 and preset -5 give -2 dB. It also clears MasterEqZeroed,
// even when reached through a preset band, so the next ResetMasterEqBtnClick takes its zeroing
// branch and remembers the positions anew.
void AudioPresets::MasterEq01SldrChange() {
    MasterEqZeroed = false;
    for (int i = 0; i < kBands; ++i)
        decks_.EqualizerStage.SetBandGain(i, MasterBand(i) + PresetBand(i));
}

void AudioPresets::MasterEqSldrChange(int band, int position) {
    settings_.Equalizer.Slider[size_t(band)] = ClampBand(position);
    MasterEq01SldrChange();
}

void AudioPresets::PresetEqSldrChange(int band, int position) {
    loader_.Presets.Bands[size_t(band)] = ClampBand(position);
    PresetEqZeroed = false;
    // Without a loaded track the position is kept but no gain changes. While a drag message shows,
    // the comparison runs at each move; otherwise it is left to SldrTrackEnd or the button
    // handlers.
    if (LoadedRecord() >= 0) {
        MasterEq01SldrChange();
        if (message_showing_)
            CheckAudioPresets();
    }
    cover_countdown_ = PresetCoverSeconds;
}

void AudioPresets::SetPitchPosition(int position) {
    loader_.Presets.Pitch = std::clamp(position, -kPitchRange, kPitchRange);
}

void AudioPresets::PitchSldrChange(int position) {
    SetPitchPosition(position);
    PitchPresetZeroed = false;
    if (LoadedRecord() >= 0) {
        // Reads the position back, so the stage gets the clamped value: 9 arrives as 5.
        decks_.PitchControl.SetPitch(PitchPosition());
        if (message_showing_)
            CheckAudioPresets();
    }
    cover_countdown_ = PresetCoverSeconds;
}

void AudioPresets::PresetVolSldrChange(int volume) {
    VolumePresetZeroed = false;
    transport_.PresetVolSldrChange(std::clamp(volume, kMinVolume, kMaxVolume));
    if (LoadedRecord() >= 0 && message_showing_)
        CheckAudioPresets();
    cover_countdown_ = PresetCoverSeconds;
}

void AudioPresets::PresetsLoaded() {
    if (view_)
        view_->ShowPresetPositions();
}

// The slider handlers do not look at this state and go on setting gains and pitch while the stages
// are off.
void AudioPresets::SetBypass(bool bypass) {
    decks_.EqualizerStage.SetEnabled(!bypass);
    decks_.PitchControl.SetEnabled(!bypass);
}

void AudioPresets::BandSldrTrack(bool preset, int band, int position) {
    if (settings_.Performance.BypassEq) {
        ShowPresetMsg(QStringLiteral("[ Equalizer is Bypassed ]"));
        return;
    }
    ShowPresetMsg(QStringLiteral("[ ") + (preset ? QStringLiteral("Track ") : QString()) + "Filter << " +
                  QString::number(kEqualizerBands[size_t(band)].shown_hz) + "Hz >> Gain = " +
                  QString::number(position) + " dB ]");
}

void AudioPresets::PitchSldrTrack(int position) {
    ShowPresetMsg(settings_.Performance.BypassEq ? QStringLiteral("[ Pitch Control is Bypassed ]")
                                                 : "[ Pitch Change = " + QString::number(position) + " ]");
}

// Rounds to one significant digit: 32768 is a ratio of 2, about 3.01 dB, and shows as "3.0"; 1000
// is about -12.1 dB and shows as "-1E+1".
QString AudioPresets::VolumeText(int volume) {
    double ratio = double(volume) / kUnityVolume;
    // The logarithm of 0 is minus infinity, so a volume of 0 is shown as 0.0 dB.
    if (ratio == 0)
        ratio = 1;
    const double db = 10 * std::log10(ratio);
    // One significant digit, shown with one decimal place; ten or more in exponent form.
    const QString one_digit = QString::number(db, 'g', 1);
    QString number;
    if (one_digit.contains(u'e')) {
        const double value = one_digit.toDouble();
        const int exponent = int(std::floor(std::log10(std::abs(value))));
        const double mantissa = value / std::pow(10, exponent);
        number = QString::number(mantissa, 'f', 0) + "E+" + QString::number(exponent);
    } else {
        number = QString::number(one_digit.toDouble(), 'f', 1);
    }
    return "[ Volume = " + number + " dB ]";
}

void AudioPresets::PresetVolSldrTrack(int volume) { ShowPresetMsg(VolumeText(volume)); }

void AudioPresets::SldrTrackEnd() {
    RestoreTrackLbl();
    CheckAudioPresets();
}

void AudioPresets::ShowPresetMsg(const QString& text) {
    message_showing_ = true;
    if (view_)
        view_->ShowControlMessage(text);
    cover_countdown_ = PresetCoverSeconds;
}

void AudioPresets::RestoreTrackLbl() {
    message_showing_ = false;
    if (view_)
        view_->HideControlMessage();
    cover_countdown_ = PresetCoverSeconds;
}

bool AudioPresets::CheckVolumePreset() const {
    if (LoadedRecord() < 0)
        return false;
    const int stored = StoredField(Field::Volume);
    // A stored 0 counts as unity, so a track without a stored volume matches position 16384.
    return (stored == 0 ? kUnityVolume : stored) != VolumePosition();
}

bool AudioPresets::CheckPitchPreset() const {
    return LoadedRecord() >= 0 && StoredField(Field::Pitch) != PitchPosition();
}

bool AudioPresets::CheckEqualizerPreset() const {
    if (LoadedRecord() < 0)
        return false;
    for (int i = 0; i < kBands; ++i)
        if (StoredField(Field::Eq1 + i) != PresetBand(i))
            return true;
    return false;
}

bool AudioPresets::CheckAudioPresets() {
    // With no track loaded all three are false, so PresetsUnsaved is cleared and the button takes
    // the saved colour.
    const bool differs = CheckVolumePreset() || CheckPitchPreset() || CheckEqualizerPreset();
    state_.PresetsUnsaved = differs;
    if (view_)
        view_->SetSaveButtonColour(differs ? PresetsUnsavedColour : PresetsSavedColour);
    return differs;
}

// The first press remembers the bands and sets them to 0, or to the stored ones with alternate;
// the next press brings them back less their mean.
void AudioPresets::ClearPresetEqBtnMouseUp(bool alternate) {
    if (LoadedRecord() < 0)
        return;
    if (PresetEqZeroed) {
        // Summed before the loop changes the array. The division truncates: two bands at 8 and
        // eight at 0 sum to 16, the mean is 1, and they return as 7 and -1.
        const int sum = std::accumulate(preset_before_.begin(), preset_before_.end(), 0);
        for (int i = 0; i < kBands; ++i) {
            preset_before_[size_t(i)] -= sum / kBands;
            PresetEqSldrChange(i, preset_before_[size_t(i)]);
        }
        PresetEqZeroed = false;
    } else {
        for (int i = 0; i < kBands; ++i) {
            preset_before_[size_t(i)] = PresetBand(i);
            PresetEqSldrChange(i, alternate ? StoredField(Field::Eq1 + i) : 0);
        }
        // Set after the loop because PresetEqSldrChange clears it. A later slider move therefore
        // ends the toggle, and the next press remembers new positions.
        PresetEqZeroed = true;
    }
    if (view_)
        view_->ShowPresetPositions();
    CheckAudioPresets();
}

void AudioPresets::ZeroPresetPitchBtnMouseUp(bool alternate) {
    if (LoadedRecord() < 0)
        return;
    if (PitchPresetZeroed) {
        PitchSldrChange(pitch_before_);
        PitchPresetZeroed = false;
    } else {
        pitch_before_ = PitchPosition();
        PitchSldrChange(alternate ? 0 : StoredField(Field::Pitch));
        PitchPresetZeroed = true;
    }
    if (view_)
        view_->ShowPresetPositions();
    CheckAudioPresets();
}

void AudioPresets::ZeroPresetVolBtnMouseUp(bool alternate) {
    if (LoadedRecord() < 0)
        return;
    if (VolumePresetZeroed) {
        PresetVolSldrChange(volume_before_);
        VolumePresetZeroed = false;
    } else {
        volume_before_ = VolumePosition();
        const int stored = StoredField(Field::Volume);
        // A stored 0 must be replaced here: passed on as it is, it would be clamped to 1000
        // instead of meaning unity.
        PresetVolSldrChange(alternate || stored == 0 ? kUnityVolume : stored);
        VolumePresetZeroed = true;
    }
    if (view_)
        view_->ShowPresetPositions();
    CheckAudioPresets();
}

void AudioPresets::ResetMasterEqBtnClick() {
    if (MasterEqZeroed) {
        const int sum = std::accumulate(master_before_.begin(), master_before_.end(), 0);
        // The clamp in MasterEqSldrChange can bite here: one band at 8 and nine at -8 sum to -64,
        // the mean is -6, and the first band's 14 is held at 8.
        for (int i = 0; i < kBands; ++i)
            MasterEqSldrChange(i, master_before_[size_t(i)] - sum / kBands);
        MasterEqZeroed = false;
    } else {
        for (int i = 0; i < kBands; ++i) {
            master_before_[size_t(i)] = MasterBand(i);
            MasterEqSldrChange(i, 0);
        }
        MasterEqZeroed = true;
    }
    if (view_)
        view_->ShowMasterPositions();
}

void AudioPresets::SaveTrackAudioSettingsBtnMouseDown() {
    if (LoadedRecord() >= 0)
        ShowPresetMsg(QStringLiteral("[ Presets Saved ]"));
}

void AudioPresets::SaveTrackAudioSettingsBtnMouseUp() { RestoreTrackLbl(); }

void AudioPresets::SaveTrackAudioSettingsBtnClick() {
    // Must run before the check, which compares the positions with the record as it then stands.
    transport_.SaveTrackAudioSettingsBtnClick();
    CheckAudioPresets();
}

void AudioPresets::PresetCoverPnlClick() {
    if (CoverLocked)
        return;
    if (!cover_open_) {
        cover_open_ = true;
        cover_countdown_ = PresetCoverSeconds;
        if (view_)
            view_->ShowPresetCover(true);
        return;
    }
    ClosePresetCover();
}

// CoverLocked stops clicks alone; a direct call to this still closes the cover.
void AudioPresets::ClosePresetCover() {
    if (state_.PresetsUnsaved)
        return;
    cover_open_ = false;
    cover_countdown_ = 0;
    if (view_)
        view_->ShowPresetCover(false);
}
