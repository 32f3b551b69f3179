#pragma once
// The output end as the decks and the transport drive it: every start, stop, pause,
// resume, close and state test goes through IsInWaveDev and WaveDevDo, which act on the
// wave-out device, or on the WAV writer's driver in play-to-WAV mode. The main window
// implements it over its output layer. User-interface thread only.
#include <QtGlobal>

class DeckOutput {
public:
    // IsInWaveDev states.
    static constexpr int Started = 2;
    static constexpr int Paused = 3;
    // WaveDevDo actions.
    static constexpr int Stop = 1;
    static constexpr int Start = 2;
    static constexpr int Pause = 3;
    static constexpr int Resume = 4;
    static constexpr int Close = 5;
    static constexpr int Flush = 6;

    virtual ~DeckOutput() = default;
    // Started stays true while paused.
    virtual bool IsInWaveDev(int state) const = 0;
    // An output error is the implementation's fatal stop; it does not return here. In
    // play-to-WAV mode a WAV file that cannot be written gives false instead, and the run
    // into WAV files is stopped from the event loop.
    virtual bool WaveDevDo(int action) = 0;
    // Played time of the output since its start, in ms.
    virtual qint64 PositionMs() const = 0;

    // Play-to-WAV mode: the WAV writer's driver is the output end.
    virtual bool WavMode() const = 0;
    // Names the WAV file of the record about to play (play-to-WAV mode only).
    virtual void SetWaveFileName(int record) = 0;
    // One wait step of play to WAV: about ms with the window's messages processed.
    virtual void WaitWithMessages(int ms) = 0;
};

// The level fades of the sound-card mixer that pause, resume and stop use. Both block
// the caller for their steps. User-interface thread only.
class DeckVolume {
public:
    virtual ~DeckVolume() = default;
    // Fades the wave-out level down (to the quiet floor), step_pause_ms between steps.
    virtual void FadeOut(int step_pause_ms, bool slider_follows) = 0;
    // Fades back to the level from before the fade-out.
    virtual void FadeIn(int step_pause_ms, bool slider_follows) = 0;
};
