#pragma once
// DeckOutput over the output layer, which exists only once a sound card is chosen: until
// then nothing is started and every action gives false. User-interface thread only.
#include "player/DeckOutput.h"
#include "player/OutputControl.h"

#include <functional>
#include <memory>

class OutputDeckOutput : public DeckOutput {
public:
    // Takes the output layer of the chosen card (null: none yet).
    void SetControl(std::unique_ptr<OutputControl> control) { control_ = std::move(control); }
    OutputControl* Control() const { return control_.get(); }

    // DeckOutput overrides
    bool IsInWaveDev(int state) const override { return control_ && control_->IsInWaveDev(state); }
    bool WaveDevDo(int action) override { return control_ && control_->WaveDevDo(action); }
    qint64 PositionMs() const override;
    bool WavMode() const override { return control_ && control_->WavMode(); }
    void SetWaveFileName(int record) override {
        if (OnSetWaveFileName) OnSetWaveFileName(record);
    }
    void WaitWithMessages(int ms) override;

    // Names the WAV file of a record about to play in play-to-WAV mode.
    std::function<void(int record)> OnSetWaveFileName;

private:
    std::unique_ptr<OutputControl> control_;
};
