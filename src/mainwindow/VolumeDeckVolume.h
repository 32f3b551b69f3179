#pragma once
// DeckVolume over the player's volume, with the window's side kept here until the master
// volume slider exists: the slider is a plain level and the fade steps sleep.
// User-interface thread only.
#include "player/DeckOutput.h"
#include "player/VolumeControl.h"

#include <functional>

class VolumeDeckVolume : public DeckVolume, public VolumeWindow {
public:
    // paused tells whether the output is paused; pause_key is the pause key's action.
    VolumeDeckVolume(std::function<bool()> paused, std::function<void()> pause_key);

    VolumeControl& Control() { return control_; }

    // DeckVolume overrides
    void FadeOut(int step_pause_ms, bool slider_follows) override { control_.FadeOut(step_pause_ms, slider_follows); }
    void FadeIn(int step_pause_ms, bool slider_follows) override { control_.FadeIn(step_pause_ms, slider_follows); }

    // VolumeWindow overrides
    int SliderPosition() const override { return slider_; }
    int SliderMaximum() const override { return 65535; }
    void SetSliderPosition(int position) override { slider_ = position; }
    bool OutputPaused() const override { return paused_ && paused_(); }
    void PauseKey() override {
        if (pause_key_) pause_key_();
    }
    void Sleep(int ms) override;

private:
    std::function<bool()> paused_;
    std::function<void()> pause_key_;
    int slider_ = 32767;
    VolumeControl control_;
};
