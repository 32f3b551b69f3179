#pragma once
// The hand-over between the two decks and the stop of the current track. A cross-fade
// swaps the decks and fades the deck that was playing out over the settings' fade-out
// time; the next track is then started on the new current deck while the old one still
// sounds (TrackLoader::StartAudioPlayer sees its port active and fades in). When the
// fading deck's source ends, the mixer reports its port closed and the deck is closed.
// User-interface thread only.
#include <QObject>

class DeckOutput;
class DeckVolume;
class Decks;
class MainSettings;

class CrossFade : public QObject {
    Q_OBJECT
public:
    // All must outlive this object; the mixer's port-closed event is connected here.
    CrossFade(Decks& decks, DeckOutput& output, DeckVolume& volume, const MainSettings& settings,
              QObject* parent = nullptr);

    // Paused output: the current port is held, the output stopped and the level
    // restored at once (no hand-over). Stopped by the user: nothing. Otherwise a fade
    // still running on the other deck is cut off, the decks are swapped, the old deck
    // fades out over [CrossFade] FadeOut ms (at most what is left of it) and the new
    // current port is held until its track starts.
    void StartXFade(bool stopped_by_user);

    // The one stop of the current track: paused output is stopped and the level
    // restored; else the output stops at once when [Volume] DisableFadeOut is set, or
    // after the level has faded out (and is then restored). The caller then clears the
    // play list's playing mark.
    void StopPlayingCurrentTrack();

    // The mixer reports that a port's input ended: when it is the other deck's (the one
    // that faded out), that deck is closed.
    void WavMixerClosePort(int port);

private:
    Decks& decks_;
    DeckOutput& output_;
    DeckVolume& volume_;
    const MainSettings& settings_;
};
