/*
 * Sets the playing volume through a line of the system mixer or, when no line is in use, fades the
 * output's own gain. SelectMixer picks the device and SelectVolumeControl the line, after which
 * level changes, fades and mute all act on that choice. WaveVolumeLevel holds the level to return
 * to after a fade or mute. Two flags, switched off for a scope by Detach, keep slider moves and
 * mixer notices made by the code from being taken for the user's.
 */
#include "player/VolumeControl.h"

#include "library/EventLog.h"
#include "platform/audio/Gain.h"
#include "platform/audio/SoundMixer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMasterMinimum = 16384;
constexpr int kGainFadeSteps = 10;

// Restores a flag when the scope ends, so a detached event is attached again.
class Detach {
public:
    // The old value is put back rather than true, so an inner scope, such as MySetVolume within a
    // fade, does not attach the event too early. With detach false the flag stays as it is.
    Detach(bool& flag, bool detach = true) : flag_(flag), old_(flag) {
        if (detach)
            flag_ = false;
    }
    ~Detach() { flag_ = old_; }

private:
    bool& flag_;
    bool old_;
};

} // namespace

VolumeControl::VolumeControl(VolumeWindow& window, SoundMixer* mixer, RemotePost post, QObject* parent)
    : QObject(parent), window_(window), post_(std::move(post)) {
    if (!post_)
        post_ = [](const WindowHandle& target, quint32 wParam, qint32 lParam) {
            PostMessage(target, WM_COMMAND, wParam, lParam);
        };
    SetMixer(mixer);
}

void VolumeControl::SetMixer(SoundMixer* mixer) {
    // The former mixer is disconnected so that its notices no longer move the slider; it must
    // still exist at this call.
    if (mixer_)
        disconnect(mixer_, nullptr, this, nullptr);
    mixer_ = mixer;
    if (mixer_)
        connect(mixer_, &SoundMixer::ControlChanged, this, &VolumeControl::MixerControlChange);
}

// Looks for the saved name among the mixers and logs each one; if two share the name, the later
// wins. Without a match it takes the first mixer with more than one destination, else mixer 0.
// With no mixers the choice is returned as constructed.
MixerChoice VolumeControl::SelectMixer(const QString& saved_name) {
    MixerChoice choice;
    WriteEventLog(QString(), false);
    const int count = mixer_ ? mixer_->MixerCount() : 0;
    WriteEventLog(QStringLiteral("Mixers = %1").arg(count));
    int matched = -1;
    for (int m = 0; m < count; ++m) {
        mixer_->SelectMixer(m);
        const QString name = mixer_->MixerName(m);
        choice.mixer_names << name;
        WriteEventLog(QStringLiteral("Mixer %1 = %2").arg(m).arg(name));
        if (name == saved_name)
            matched = m;
    }
    if (count == 0) {
        WriteEventLog(QStringLiteral("No mixers found"));
        return choice;
    }
    if (matched < 0) {
        matched = 0;
        for (int m = 0; m < count; ++m) {
            mixer_->SelectMixer(m);
            if (mixer_->DestinationCount() > 1) {
                matched = m;
                break;
            }
        }
    }
    // Both loops select mixers as they go, so the chosen one has to be selected again.
    mixer_->SelectMixer(matched);
    choice.mixer = matched;
    choice.mixer_name = mixer_->MixerName(matched);
    WriteEventLog(QStringLiteral("Mixer selected = %1 : %2").arg(matched).arg(choice.mixer_name));
    return choice;
}

void VolumeControl::SelectVolumeControl(const QString& which) {
    WriteEventLog(QString(), false);
    const bool has_device = mixer_ && mixer_->CurrentMixer() >= 0;
    // The wave search below looks among the lines of VolumeDestination, so the destination is
    // located first if that has not yet been done.
    if (which == QLatin1String("mv") || VolumeDestination == kNoDestination) {
        WriteEventLog(QStringLiteral("Locating Master Volume control"));
        VolumeDestination = -1;
        VolumeLine = SoundMixer::kDestinationControl;
        if (has_device) {
            for (int d = 0; d < mixer_->DestinationCount(); ++d) {
                const MixerLine line = mixer_->Destination(d);
                WriteEventLog(QStringLiteral("Mixer dest. %1 = %2 (%3)").arg(d).arg(line.name.left(64)).arg(line.component_type));
                // The first speaker or headphone destination wins; the loop runs on so that the
                // rest are logged too.
                if (VolumeDestination < 0 &&
                    (line.component_type == SoundMixer::kSpeakers || line.component_type == SoundMixer::kHeadphones))
                    VolumeDestination = d;
            }
            WriteEventLog(QStringLiteral("Master Volume destination = %1").arg(VolumeDestination));
        }
        if (VolumeDestination < 0)
            VolumeDestination = 0;
    }
    if (which == QLatin1String("wo")) {
        WriteEventLog(QStringLiteral("Locating WaveOut control"));
        VolumeLine = SoundMixer::kDestinationControl;
        if (has_device) {
            for (int l = 0; l < mixer_->LineCount(VolumeDestination); ++l) {
                const MixerLine line = mixer_->Line(VolumeDestination, l);
                WriteEventLog(QStringLiteral("Mixer conn. %1 = %2 (%3)").arg(l).arg(line.name).arg(line.component_type));
                if (VolumeLine < 0 && line.component_type == SoundMixer::kSourceWaveOut)
                    VolumeLine = l;
            }
            if (VolumeLine < 0)
                VolumeLine = 0;
            WriteEventLog(QStringLiteral("WaveOut connection = %1").arg(VolumeLine));
        }
    }
}

bool VolumeControl::DrivesMixerLine() const { return mixer_ && mixer_->CurrentMixer() >= 0 && Selected(); }

// Moves the gain to target in ten equal steps, pausing after each. From 1000 to 0 it passes 900,
// 800 and so on; multiplying before dividing makes the last step land exactly on target. The
// slider, if it follows, covers the span from kFloor to level in proportion to the gain.
void VolumeControl::StepOutputGain(int target, int step_pause, bool slider_follows, int level) {
    const int from = output_gain_->GetGain();
    if (from == target)
        return;
    for (int step = 1; step <= kGainFadeSteps; ++step) {
        const int gain = from + (target - from) * step / kGainFadeSteps;
        output_gain_->SetGain(gain);
        window_.Sleep(step_pause);
        if (slider_follows && level > kFloor)
            window_.SetSliderPosition(kFloor + int(qint64(level - kFloor) * gain / Gain::kUnity));
    }
}

int VolumeControl::MyGetVolume() const {
    if (!Selected() || !mixer_)
        return kUnknownLevel;
    const auto level = mixer_->Level(VolumeDestination, VolumeLine);
    return level ? std::max(level->left, level->right) : kUnknownLevel;
}

// Gives the louder channel the level and the other its former share, so the balance is kept. From
// left 20000 and right 40000 the ratio is 0.5, and a level of 30000 sets left 15000 and right
// 30000. Equal channels both get the level, and with both at 0 the ratio is left as it was.
void VolumeControl::MySetVolume(int level) {
    if (!Selected() || !mixer_)
        return;
    const auto now = mixer_->Level(VolumeDestination, VolumeLine);
    if (!now)
        return;
    if (now->left + now->right != 0)
        ChannelRatio = double(std::min(now->left, now->right)) / std::max(now->left, now->right);
    level = std::max(level, kLowest);
    const int quieter = int(level * ChannelRatio);
    LineLevel target{level, level};
    if (now->left < now->right)
        target.left = quieter;
    else if (now->right < now->left)
        target.right = quieter;
    Detach slider(slider_event_);
    mixer_->SetLevel(VolumeDestination, VolumeLine, target);
}

void VolumeControl::MoveSlider(int position) {
    Detach slider(slider_event_);
    window_.SetSliderPosition(position);
}

void VolumeControl::AdjustVolume(int steps, bool fine) {
    if (window_.OutputPaused()) {
        if (!Muted)
            MuteBtnClick();
        window_.PauseKey();
    }
    const int p = window_.SliderPosition();
    const int m = window_.SliderMaximum();
    // VolumeStepLevel keeps the fraction of earlier steps as long as its whole part matches the
    // slider; a slider moved by other means is taken over here.
    if (int(VolumeStepLevel) != p)
        VolumeStepLevel = p;
    // With a maximum of 1000, a fine step at position 150 is 30, as 0.15 x 150 = 22.5 is less; at
    // 500 it is 75. Below position 100 either kind of step becomes kFloor.
    double step = fine ? std::max(0.15 * VolumeStepLevel, 0.03 * m) : 0.04 * m;
    if (m > 0 && double(p) / m < 0.1)
        step = kFloor;
    if ((steps > 0 && p >= m) || (steps < 0 && p <= 0))
        return;
    VolumeStepLevel = std::clamp(VolumeStepLevel + steps * step, 0.0, double(m));
    // The slider event stays attached here: MasterVolumeSldrChange is what turns the new position
    // into a level.
    window_.SetSliderPosition(int(std::nearbyint(VolumeStepLevel)));
}

void VolumeControl::FadeOut(int step_pause, bool slider_follows) {
    Detach slider(slider_event_, slider_follows);
    Detach mixer(mixer_event_);
    const int p = window_.SliderPosition();
    // Muted or already at the floor, the slider no longer shows the user's level.
    if (!Muted && p > kFloor)
        WaveVolumeLevel = p;
    if (!DrivesMixerLine() && output_gain_) {
        StepOutputGain(0, step_pause, slider_follows, p);
        // What the output took before the last step is still to be heard.
        window_.Sleep(window_.OutputLatencyMs());
        SyncRemoteVol();
        return;
    }
    double x = p;
    // Each step takes off a tenth of the starting position, from 1000 to 900, 800 and so on, and
    // the last is held at kFloor.
    while (x > kFloor) {
        x = std::max(x - 0.1 * p, double(kFloor));
        MySetVolume(int(x));
        window_.Sleep(step_pause);
        if (slider_follows)
            window_.SetSliderPosition(int(std::nearbyint(x)));
    }
    SyncRemoteVol();
}

void VolumeControl::FadeIn(int step_pause, bool slider_follows) {
    Detach slider(slider_event_, slider_follows);
    Detach mixer(mixer_event_);
    if (!DrivesMixerLine() && output_gain_) {
        StepOutputGain(Gain::kUnity, step_pause, slider_follows, WaveVolumeLevel);
        SyncRemoteVol();
        return;
    }
    // The rise starts from the mixer's present level, not from the slider. With a target of 1000
    // and a level of 250 it goes 350, 450 up to 950, then 1000; a level already at the target
    // takes no step.
    double x = MyGetVolume();
    const int t = WaveVolumeLevel;
    while (t > x) {
        x = std::min(double(t), x + 0.1 * t);
        MySetVolume(int(x));
        window_.Sleep(step_pause);
        if (slider_follows)
            window_.SetSliderPosition(int(std::nearbyint(x)));
    }
    SyncRemoteVol();
}

void VolumeControl::MuteBtnClick() {
    if (!Muted) {
        FadeOut(5, true);
        // Set only after the fade, because FadeOut stores the user's level just while Muted is
        // false, and the unmuting FadeIn returns to that level.
        Muted = true;
    } else {
        Muted = false;
        FadeIn(2, true);
    }
}

void VolumeControl::MasterVolumeSldrChange() {
    if (!slider_event_)
        return;
    // Keeps the mixer's notice of this very change from moving the slider again.
    Detach mixer(mixer_event_);
    MySetVolume(window_.SliderPosition());
    // Without a mixer line the slider sets no level, but it still ends a mute.
    if (!DrivesMixerLine() && output_gain_)
        output_gain_->SetGain(Gain::kUnity);
    // A level the user set, by key, wheel, remote or drag, is the one the next start
    // plays at; fades and mixer notices move the slider with this handler ignored. A
    // step out of the mute starts at the floor: the level before the mute is kept.
    if (!Muted)
        WaveVolumeLevel = window_.SliderPosition();
    // Cleared after the test above, which needs to know whether this change came out of a mute.
    Muted = false;
    SyncRemoteVol();
}

void VolumeControl::MasterVolumeSldrMouseUp() { WaveVolumeLevel = window_.SliderPosition(); }

void VolumeControl::MixerControlChange() {
    if (!mixer_event_ || !Selected() || !mixer_)
        return;
    const auto level = mixer_->Level(VolumeDestination, VolumeLine);
    // Shows a level changed elsewhere without storing it in WaveVolumeLevel, as MoveSlider
    // detaches the slider event.
    if (level)
        MoveSlider(std::max(level->left, level->right));
}

void VolumeControl::ShowVolumeLevel() { MoveSlider(mixer_ && Selected() ? MyGetVolume() : WaveVolumeLevel); }

void VolumeControl::SyncRemoteVol() {
    if (RemoteWindow.IsNull())
        return;
    const int m = window_.SliderMaximum();
    // The percentage is cut, not rounded: position 459 of 1000 sends 45. A slider maximum of 0
    // sends 0.
    const int percent = m > 0 ? int(qint64(window_.SliderPosition()) * 100 / m) : 0;
    post_(RemoteWindow, quint32(percent), kRemoteVolumeCode);
}

// Each line's level is read before it is overwritten, so RestoreLevelsAtPowerDown can put it back.
// The wave line comes last and stays selected for the slider, fades and mute.
void VolumeControl::SetLevelsAtStart(int master_setting, int wave_level, bool disable_master_setup) {
    MasterVolumeSetting = std::max(master_setting, kMasterMinimum);
    WaveVolumeLevel = wave_level;
    SelectVolumeControl(QStringLiteral("mv"));
    MasterLevelAtStart = MyGetVolume();
    // A master level below the minimum is raised even when the master setup is disabled.
    if (MasterLevelAtStart < kMasterMinimum || !disable_master_setup)
        MySetVolume(MasterVolumeSetting);
    SelectVolumeControl(QStringLiteral("wo"));
    WaveLevelAtStart = MyGetVolume();
    MySetVolume(WaveVolumeLevel);
    ShowVolumeLevel();
}

void VolumeControl::RestoreLevelsAtPowerDown(bool disable_master_setup) {
    SelectVolumeControl(QStringLiteral("mv"));
    if (!disable_master_setup)
        MySetVolume(MasterLevelAtStart);
    SelectVolumeControl(QStringLiteral("wo"));
    MySetVolume(WaveLevelAtStart);
}
