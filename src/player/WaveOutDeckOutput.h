#pragma once
// DeckOutput straight on one wave-out device, without play to WAV: what the main
// window uses until the output layer takes over, and what the tests drive the null
// device with.
#include "player/DeckOutput.h"
#include "platform/audio/WaveOutDevice.h"

class WaveOutDeckOutput : public DeckOutput {
public:
    // The device must outlive this object.
    explicit WaveOutDeckOutput(WaveOutDevice& device) : device_(device) {}

    // DeckOutput overrides
    bool IsInWaveDev(int state) const override;
    // Throws AudioError when the device cannot be started.
    bool WaveDevDo(int action) override;
    qint64 PositionMs() const override { return device_.PositionMs(); }
    // The device alone has no WAV writer: never in play-to-WAV mode, so nothing to name
    // and no play-to-WAV wait.
    bool WavMode() const override { return false; }
    void SetWaveFileName(int) override {}
    void WaitWithMessages(int) override {}

private:
    WaveOutDevice& device_;
};
