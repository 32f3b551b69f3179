/*
 * Sends the player's output commands either to the sound device or to a driver that writes a WAV
 * file, with wav_mode_ as the switch. EnterWavMode and SelectWaveOutDev change over by closing the
 * old end through WaveDevDo before they turn the switch. Errors part ways: one thrown by the
 * device runs fatal_stop_, while a WAV error sets wav_file_failed_, which blocks further starts
 * until the mode is entered again.
 */
#include "player/OutputControl.h"

#include "library/EventLog.h"
#include "platform/audio/WaveOutDevice.h"

#include <QThread>

#include <exception>
#include <utility>

OutputControl::OutputControl(WaveOutDevice& wave_out, AudioProducer& playback_end, AudioProducer& wav_end,
                             std::function<void()> fatal_stop, QObject* parent)
    : QObject(parent), wave_out_(wave_out), playback_end_(playback_end), wav_end_(wav_end),
      fatal_stop_(std::move(fatal_stop)) {
    wave_out_.SetInput(&playback_end_);
    trigger_.SetBufferSize(kTriggerBufferBytes);
    trigger_.SetWriter(&writer_);
    trigger_.SetInput(&wav_end_);
    connect(&wave_out_, &WaveOutDevice::Error, this, [this](const QString&) {
        emit WaveOutError(QStringLiteral("WaveOut device \"%1\" reported an error.").arg(wave_out_.ProductName()));
    });
    // WFWTrg's only output is the WAV file: its errors are the file's.
    connect(&trigger_, &ChainDriver::Error, this, [this](const QString& text) { WavFileError(text); });
    connect(&trigger_, &ChainDriver::Stopped, this, &OutputControl::OnTriggerStopped);
}

// A state other than started or paused gives false.
bool OutputControl::IsInWaveDev(int state) const {
    if (wav_mode_)
        return state == kStarted ? trigger_.IsStarted() : state == kPaused && trigger_.IsPaused();
    return state == kStarted ? wave_out_.IsStarted() : state == kPaused && wave_out_.IsPaused();
}

void OutputControl::CloseTrigger() {
    trigger_.Close();
    // The queued stop notice may come after the next start; the file is committed here.
    writer_.Close();
}

// Stopping closes the writer too, so the file is completed without waiting for the driver's queued
// notice.
bool OutputControl::WavTriggerDo(int action) {
    if (wav_file_failed_ && action == kStart)
        return false;
    try {
        switch (action) {
        case kStop: trigger_.Stop(); writer_.Close(); break;
        case kStart: trigger_.Start(); break;
        case kPause: trigger_.Pause(); break;
        case kResume: trigger_.Resume(); break;
        case kClose:
        case kFlush: CloseTrigger(); break;
        default: break;
        }
        return true;
    } catch (const std::exception& e) {
        WavFileError(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void OutputControl::WavFileError(const QString& text) {
    WriteEventLog(text);
    // Every error is logged, but only the first in a run is signalled. The flag is set before the
    // signal, so a receiver that tries to start again is refused.
    if (std::exchange(wav_file_failed_, true))
        return;
    emit WavFileFailed(text);
}

bool OutputControl::WaveDevDo(int action) {
    if (wav_mode_)
        return WavTriggerDo(action);
    try {
        switch (action) {
        case kStop: wave_out_.Stop(); break;
        case kStart: wave_out_.Start(); break;
        case kPause: wave_out_.Pause(); break;
        case kResume: wave_out_.Resume(); break;
        case kClose: wave_out_.Close(); break;
        case kFlush: wave_out_.Flush(); break;
        default: break;
        }
        return true;
    } catch (const std::exception& e) {
        WriteEventLog(QStringLiteral("Wave out device encountered an unrecoverable problem"));
        WriteEventLog(QString::fromLocal8Bit(e.what()), false);
        if (fatal_stop_)
            fatal_stop_();
        return false;
    }
}

void OutputControl::EnterWavMode() {
    if (wav_mode_)
        return;
    // wav_mode_ is still false here, so both actions reach the sound device. If either fails, the
    // mode and the routing stay as they were.
    if (!WaveDevDo(kStop) || !WaveDevDo(kClose))
        return;
    wave_out_.SetInput(nullptr);
    trigger_.SetInput(&wav_end_);
    wav_mode_ = true;
    wav_file_failed_ = false;
}

void OutputControl::SelectWaveOutDev() {
    if (!wav_mode_)
        return;
    // A last file that cannot be completed is said; the mode is left all the same.
    WaveDevDo(kStop);
    // Done before wav_mode_ is cleared, as otherwise the calls would go to the sound device and
    // leave the driver open.
    WaveDevDo(kClose);
    wave_out_.SetInput(&playback_end_);
    wav_mode_ = false;
}

bool OutputControl::RestartWavTrigger(const std::function<void()>& process_events) {
    if (!WaveDevDo(kClose))
        return false;
    // At most 50 pauses of 100 ms, about 5 seconds; the start is then tried even if the driver is
    // still busy.
    for (int i = 0; i < kWaitSteps && trigger_.IsBusy(); ++i) {
        if (process_events)
            process_events();
        QThread::msleep(kWaitMs);
    }
    return WaveDevDo(kStart);
}

void OutputControl::OnTriggerStopped(bool input_ended) {
    // A notice from a run that a later start already replaced says nothing of this one.
    if (trigger_.IsBusy())
        return;
    try {
        writer_.Close();
    } catch (const std::exception& e) {
        WavFileError(QString::fromLocal8Bit(e.what()));
    }
    // Signalled only when the input ran out, not after a stop. The mode is tested after the commit
    // because a receiver of WavFileFailed may have left it by then.
    if (input_ended && wav_mode_)
        emit WFWTrgStop();
}
