#pragma once
// DeckVolume over the player's volume, and the volume's side of the main window: the
// master volume slider `MasterVolumeSldr` (0 to 65535; its position is the level of the
// driven mixer line) with its change, mouse-down and mouse-up handlers, and the pause
// between fade steps. User-interface thread only.
#include "player/DeckOutput.h"
#include "player/VolumeControl.h"

#include <QPointer>
#include <QSlider>

#include <algorithm>
#include <functional>

class SoundMixer;
class QWidget;

class VolumeDeckVolume : public DeckVolume, public VolumeWindow {
public:
    // The slider's position until the mixer first reports its level.
    static constexpr int kInitialPosition = 100;

    // paused tells whether the output is paused; pause_key is the pause key's action.
    VolumeDeckVolume(std::function<bool()> paused, std::function<void()> pause_key);

    VolumeControl& Control() { return control_; }

    // Makes the slider on parent, which then drives the volume (parent owns it). Until
    // then, and after the slider is gone, the position is a plain level.
    QSlider* MakeMasterVolumeSldr(QWidget* parent);
    QSlider* MasterVolumeSldr() const { return slider_.data(); }
    // The sound card's mixer (not owned; it must outlive this object or be replaced by
    // null first). Without one every level operation does nothing.
    void SetMixer(SoundMixer* mixer) { control_.SetMixer(mixer); }
    // The pause between fade steps. By default a plain sleep of the user-interface thread,
    // at most 40 ms a step and ten steps a fade; none while the fades change no level.
    void SetFadeSleep(std::function<void(int ms)> sleep) { sleep_ = std::move(sleep); }
    // The output's latency in ms; 0 until set.
    void SetOutputLatency(std::function<int()> latency) { latency_ = std::move(latency); }

    // DeckVolume overrides
    void FadeOut(int step_pause_ms, bool slider_follows) override { control_.FadeOut(step_pause_ms, slider_follows); }
    void FadeIn(int step_pause_ms, bool slider_follows) override { control_.FadeIn(step_pause_ms, slider_follows); }

    // VolumeWindow overrides
    int SliderPosition() const override { return slider_ ? slider_->value() : level_; }
    int SliderMaximum() const override { return slider_ ? slider_->maximum() : 65535; }
    void SetSliderPosition(int position) override;
    bool OutputPaused() const override { return paused_ && paused_(); }
    void PauseKey() override {
        if (pause_key_) pause_key_();
    }
    void Sleep(int ms) override;
    // Bounded: the hold blocks the window.
    int OutputLatencyMs() const override { return latency_ ? std::clamp(latency_(), 0, 1000) : 0; }

private:
    // MasterVolumeSldrMouseDown: no control of the main window keeps the focus.
    void MasterVolumeSldrMouseDown();

    std::function<bool()> paused_;
    std::function<void()> pause_key_;
    std::function<void(int)> sleep_;
    std::function<int()> latency_;
    int level_ = kInitialPosition;
    QPointer<QSlider> slider_;
    VolumeControl control_;
};
