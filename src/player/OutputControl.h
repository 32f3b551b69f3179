#pragma once
// The player's output layer: every start, stop, pause, resume, close, flush and state test
// of the output goes through WaveDevDo and IsInWaveDev, which act on the wave-out device,
// or in play-to-WAV mode on the chain driver WFWTrg that writes the chain's end into a
// WAV file. An error of the sound device is the fatal stop; a WAV file that cannot be made
// or written only stops the run into WAV files. User-interface thread only.
#include "platform/audio/ChainDriver.h"
#include "platform/audio/WaveFileWriter.h"

#include <QObject>
#include <QString>

#include <functional>

class AudioProducer;
class WaveOutDevice;

class OutputControl : public QObject {
    Q_OBJECT
public:
    // IsInWaveDev states.
    enum State { kStarted = 2, kPaused = 3 };
    // WaveDevDo actions.
    enum Action { kStop = 1, kStart = 2, kPause = 3, kResume = 4, kClose = 5, kFlush = 6 };
    static constexpr int kTriggerBufferBytes = 8192;
    // Waits for a busy trigger before it starts again: at most this many pauses of kWaitMs.
    static constexpr int kWaitSteps = 50;
    static constexpr int kWaitMs = 100;

    // wave_out plays playback_end (the equaliser's output through the effect plug-in stage);
    // in play-to-WAV mode WFWTrg pulls wav_end (the equaliser's output). None is owned; all
    // must outlive this object. fatal_stop runs after an output error was logged; the
    // program then ends (the caller must not use the output further).
    OutputControl(WaveOutDevice& wave_out, AudioProducer& playback_end, AudioProducer& wav_end,
                  std::function<void()> fatal_stop, QObject* parent = nullptr);

    // Whether the current output end is started (kStarted) or paused (kPaused).
    bool IsInWaveDev(int state) const;
    // Performs an action on the current output end; in play-to-WAV mode kClose and kFlush
    // both close WFWTrg (and commit the WAV file). On an error of the wave-out device: logs
    // "Wave out device encountered an unrecoverable problem", runs the fatal stop and gives
    // false. In play-to-WAV mode every error is the WAV file's: it is logged, WavFileFailed
    // follows (once per run), false is returned, and WFWTrg starts no more until the mode is
    // entered again.
    bool WaveDevDo(int action);

    bool WavMode() const { return wav_mode_; }
    // Stops and closes the wave-out device and routes the chain to WFWTrg.
    void EnterWavMode();
    // Leaves the mode (nothing when off): WFWTrg stopped and closed (its file committed, or
    // its failure said), the chain routed back to the wave-out device.
    void SelectWaveOutDev();

    // A track's start in play-to-WAV mode, between holding and releasing the deck's port:
    // WFWTrg closed, a wait while it is still busy (process_events runs between the
    // pauses; at most kWaitSteps x kWaitMs), then started on the writer's file name.
    // False after a fatal stop or a WAV file that failed.
    bool RestartWavTrigger(const std::function<void()>& process_events = {});

    ChainDriver& WFWTrg() { return trigger_; }
    // The WAV file writer behind WFWTrg; its file name is set when a track loads in the mode.
    WaveFileWriter& Writer() { return writer_; }
    WaveOutDevice& WaveOut() { return wave_out_; }

signals:
    // The wave-out device reported an error while playing: "WaveOut device "name"
    // reported an error." for the program's unexpected-error handling.
    void WaveOutError(const QString& text);
    // A WAV file could not be made, written or completed; text names the file and the
    // reason. The run into WAV files is to stop (the mode is still on when it arrives).
    void WavFileFailed(const QString& text);
    // WFWTrg ran to the end of its input; its file is committed by then.
    void WFWTrgStop();

private:
    void OnTriggerStopped(bool input_ended);
    void CloseTrigger();
    bool WavTriggerDo(int action);
    void WavFileError(const QString& text);

    WaveOutDevice& wave_out_;
    AudioProducer& playback_end_;
    AudioProducer& wav_end_;
    std::function<void()> fatal_stop_;
    bool wav_mode_ = false;
    bool wav_file_failed_ = false;
    ChainDriver trigger_;
    WaveFileWriter writer_;
};
