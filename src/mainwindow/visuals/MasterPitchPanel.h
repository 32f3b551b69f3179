#pragma once
// The master pitch visual "MasterPitchPnl": the slider "MasterPitchSldr" sets the chain's
// pitch stage (the same stage the track's pitch preset sets; the last setting holds),
// "RPCBtn" puts it back to 0. User-interface thread only.
#include "mainwindow/skin/SkinControl.h"

#include <functional>

class Pitch;
class QPushButton;

class MasterPitchPanel : public SkinPanel {
public:
    // pitch must outlive the panel.
    MasterPitchPanel(Pitch& pitch, QWidget* parent);

    SkinBitmapSlider* MasterPitchSldr() const { return slider_; }
    QPushButton* RPCBtn() const { return reset_; }
    // The pitch in percent the slider shows.
    int SliderPitch() const;
    // Moves the slider by steps (up is faster) and sets the pitch, as a drag would.
    void StepSlider(int steps);

    void MasterPitchSldrChange();
    void RPCBtnClick();
    // A plain right click on the slider: the slot's next visual.
    std::function<void()> NextVisual;

protected:
    // MasterPitchPnlResize
    void resizeEvent(QResizeEvent* event) override;

private:
    Pitch& pitch_;
    SkinBitmapSlider* slider_;
    QPushButton* reset_;
};
