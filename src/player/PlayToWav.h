#pragma once
// Play to WAV: the player runs through the play list as usual, but the chain's end is
// written into one WAV file per track by WFWTrg instead of going to the sound device.
// User-interface thread only.
#include <QSet>
#include <QString>

class OutputControl;

// What entering and leaving the mode needs of the main window; the window implements it.
class PlayToWavWindow {
public:
    virtual ~PlayToWavWindow() = default;
    // The current deck's mixer port still delivers sound.
    virtual bool CurrentPortBusy() const = 0;
    virtual void StopKey() = 0;
    virtual void PlayKey() = 0;
    virtual void UnloadPlayer() = 0;
    // One pass of the event loop, and a plain pause of the user-interface thread.
    virtual void ProcessEvents() = 0;
    virtual void Sleep(int ms) = 0;
    // Every played or playing play-list line becomes unplayed; no current position.
    virtual void ResetPlayListPlayed() = 0;
    // Shuffle, repeat and cross-fade off through their buttons, where on.
    virtual void SwitchOffShuffleRepeatCrossFade() = 0;
    // The power, remote, repeat, shuffle, cross-fade, previous, next and play buttons, the
    // track position slider, the preset panel, the minimise, size, time-switch,
    // track-information and maintenance buttons and the play-list button groups.
    virtual void SetPlayerControlsEnabled(bool enabled) = 0;
    // The output thread's priority level (1 to 3).
    virtual void SetOutputPriority(int level) = 0;
};

// The WAV file name of a track: its title with \ / : * ? " < > | % and control characters
// as "-", with the play-list position (from 1, two digits) and a blank in front when
// prefix, blanks trimmed, ".wav" added. An empty title gives "Untitled"; a leading "."
// (a hidden name) becomes "-"; invalid UTF-16 (a lone surrogate) becomes U+FFFD; a very
// long title is cut, by the length of its file-system form, so the name stays a valid file name.
QString WavFileName(const QString& title, int position, bool prefix);

class PlayToWav {
public:
    // The number of pauses of 100 ms that entering waits for a busy deck port.
    static constexpr int kPortWaitSteps = 50;
    static constexpr int kPortWaitMs = 100;
    static constexpr int kWavPriority = 3;

    // Neither is owned.
    PlayToWav(OutputControl& output, PlayToWavWindow& window);

    // After an OK in the option window: stops a playing player (waiting for the current
    // port at most kPortWaitSteps pauses), unloads any loaded track, routes the chain to WFWTrg,
    // prepares the play list and the buttons, and presses Play. Each run starts with no
    // names taken.
    void Enter(const QString& wave_path, bool prefix);
    // Leaves the mode (nothing when off); priority is [Performance] Priority.
    void SelectWaveOutDev(int priority);

    // When a track loads in the mode: the writer's file in the chosen folder, never a file
    // that exists or that this run already used ("Name (2).wav" and so on). Returns the path.
    QString SetTrackFile(const QString& title, int position);

private:
    OutputControl& output_;
    PlayToWavWindow& window_;
    QString wave_path_;
    bool prefix_ = true;
    QSet<QString> taken_;
};
