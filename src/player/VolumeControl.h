#pragma once
// The player's volume: the level of one line of the sound card's mixer (the wave-out
// line of the speakers or headphones, or that destination's own master control), kept in
// step with the main window's master volume slider and a registered remote program.
// Mixer levels run 0 to 65535; the program never sets a line below 200 and keeps the
// line's left/right balance. Where no mixer line is driven, the fades act on the
// program's own output gain instead, so sound never starts or stops in one sample.
// User-interface thread only; the fades block it.
#include "platform/WindowMessages.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Gain;
class SoundMixer;

// What the volume needs of the main window; the window implements it.
class VolumeWindow {
public:
    virtual ~VolumeWindow() = default;
    // The master volume slider (0 to 65535 on the main window).
    virtual int SliderPosition() const = 0;
    virtual int SliderMaximum() const = 0;
    // Moves the slider. The window calls VolumeControl::MasterVolumeSldrChange from the
    // slider's change signal (a change only: the same position gives no call).
    virtual void SetSliderPosition(int position) = 0;
    // The output is paused; the pause key's action (it resumes a paused player).
    virtual bool OutputPaused() const = 0;
    virtual void PauseKey() = 0;
    // The pause between fade steps: the window sleeps the user-interface thread.
    virtual void Sleep(int ms) = 0;
    // How long the output takes to play what it has already taken from the chain (ms): a
    // fade-out of the output gain waits that long after its last step.
    virtual int OutputLatencyMs() const = 0;
};

// The settings window's mixer list and the choice made in it.
struct MixerChoice {
    QStringList mixer_names;  // in mixer order
    int mixer = -1;           // the chosen mixer, -1 when there is none
    QString mixer_name;       // becomes [SoundCards] MixerName
};

class VolumeControl : public QObject {
    Q_OBJECT
public:
    static constexpr int kFloor = 1024;     // where a fade-out ends
    static constexpr int kLowest = 200;     // no line is set below it
    static constexpr int kUnknownLevel = 32000;
    static constexpr qint32 kRemoteVolumeCode = 37305;
    static constexpr int kNoDestination = -9;
    static constexpr int kNoLine = -8;

    // How SyncRemoteVol posts to the remote (wParam, lParam as WM_COMMAND); default
    // PostMessage.
    using RemotePost = std::function<void(const WindowHandle& window, quint32 wParam, qint32 lParam)>;

    // Neither is owned; both must outlive this object. mixer may be null: then every level
    // operation does nothing and MyGetVolume gives kUnknownLevel.
    VolumeControl(VolumeWindow& window, SoundMixer* mixer, RemotePost post = {}, QObject* parent = nullptr);

    // The chain's output gain the fades act on while no mixer line is driven (not owned;
    // null: none).
    void SetOutputGain(Gain* gain) { output_gain_ = gain; }
    // A mixer line is driven: the fades change its level.
    bool DrivesMixerLine() const;
    // The fades change a level: a mixer line's or the output gain.
    bool FadesALevel() const { return DrivesMixerLine() || output_gain_; }

    // Drives another mixer from now on (not owned; null: none), whose change notices then
    // reach MixerControlChange. The mixer, destination and line are chosen again after it.
    void SetMixer(SoundMixer* mixer);

    // Selects the mixer named saved_name (the last equal one), else the first with more
    // than one destination, else mixer 0; logs each mixer and the choice, or "No mixers
    // found" when there is none.
    MixerChoice SelectMixer(const QString& saved_name);
    // "mv": the master destination (the first of speakers or headphones, else 0) and its
    // own control; "wo": the wave-out line of that destination (else line 0). Logs its
    // search. A "wo" before any "mv" locates the destination first.
    void SelectVolumeControl(const QString& which);

    // The larger channel of the driven line; kUnknownLevel before a selection or when the
    // level cannot be read.
    int MyGetVolume() const;
    // Sets the driven line to level (at least kLowest), the louder channel at level and
    // the quieter one at level times ChannelRatio; the slider's change handler is ignored
    // meanwhile. Nothing before a selection or when the level cannot be read.
    void MySetVolume(int level);

    // One step up (steps > 0) or down; a paused player is muted (when not yet) and resumed.
    void AdjustVolume(int steps, bool fine);
    // At most ten steps of a tenth of the slider's level down to kFloor, with step_pause
    // ms after each. WaveVolumeLevel takes the slider's level unless muted or at the floor.
    // Without a mixer line: ten steps of the output gain down to silence, then the
    // output's latency.
    void FadeOut(int step_pause, bool slider_follows);
    // Steps of a tenth of WaveVolumeLevel up to it; without a mixer line, ten steps of the
    // output gain up to unity.
    void FadeIn(int step_pause, bool slider_follows);

    // Window events.
    void MuteBtnClick();
    void MasterVolumeSldrChange();
    void MasterVolumeSldrMouseUp();
    // The mixer's change notice: moves the slider to the driven line's level.
    void MixerControlChange();
    // Moves the slider, its change handler ignored, to the level the player uses: the
    // driven line's, or WaveVolumeLevel while no mixer line is driven. The mixer's own
    // notice may come late or never, so start-up and a change of mixer call this.
    void ShowVolumeLevel();
    // Reports the slider's percentage to RemoteWindow (nothing when null).
    void SyncRemoteVol();

    // Start-up, after SelectMixer found a mixer: remembers the master and wave-out levels,
    // sets the master to MasterVolumeSetting (always when it stands below 16384, else
    // unless disable_master_setup) and the wave-out line to WaveVolumeLevel; the driven
    // line is then the wave-out line, and the slider shows its level. master_setting and
    // wave_level come from [Volume] WinMasterVol and WinWavVol; the master setting is
    // raised to at least 16384.
    void SetLevelsAtStart(int master_setting, int wave_level, bool disable_master_setup);
    // Power-down: puts back the master (unless disable_master_setup) and wave-out levels
    // found at start.
    void RestoreLevelsAtPowerDown(bool disable_master_setup);

    // The run state ([Volume] WinWavVol and WinMasterVol are stored from the two levels).
    int VolumeDestination = kNoDestination;
    int VolumeLine = kNoLine;
    double ChannelRatio = 1.0;
    int WaveVolumeLevel = 32767;  // the level the user last set, by any way but muting
    int MasterVolumeSetting = 32767;
    int MasterLevelAtStart = 32767;
    int WaveLevelAtStart = 32767;
    bool Muted = false;
    double VolumeStepLevel = -1.0;
    WindowHandle RemoteWindow;

private:
    bool Selected() const { return VolumeDestination != kNoDestination && VolumeLine != kNoLine; }
    void MoveSlider(int position); // with the slider's change handler ignored
    // Ten steps of the output gain to target, step_pause ms after each; the slider, when
    // it follows, moves from kFloor (silence) towards level (unity) with it.
    void StepOutputGain(int target, int step_pause, bool slider_follows, int level);

    VolumeWindow& window_;
    SoundMixer* mixer_ = nullptr;
    Gain* output_gain_ = nullptr;
    RemotePost post_;
    bool slider_event_ = true;
    bool mixer_event_ = true;
};
