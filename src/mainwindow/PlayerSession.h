#pragma once
// The player of the main window put together: the play list, the next-track choice, the
// two decks with the cross-fade, the loader, the transport and the two timers, joined
// through the timers' deck, output and host views. The window gives it the output layer,
// the level fades, its display and the library facts the play list shows.
// User-interface thread only.
#include "mainwindow/PlayerTimers.h"
#include "player/CrossFade.h"
#include "player/Decks.h"
#include "player/NextTrack.h"
#include "player/PlayList.h"
#include "player/PlayerState.h"
#include "player/TrackLoader.h"
#include "player/Transport.h"

#include <memory>

class DeckOutput;
class DeckVolume;
class LibraryVolumes;
class RandomSource;

class PlayerSession : public PlayListPlayer, public TimerDeck, public TimerPlayer {
    // The output as the timers read it (its Position is not the deck's).
    class OutputView : public TimerOutput {
    public:
        explicit OutputView(const PlayerSession& s) : s_(s) {}
        bool Started() const override;
        bool Paused() const override;
        qint64 Position() const override;

    private:
        const PlayerSession& s_;
    };

    MainSettings& settings_;
    Decks& decks_;
    DeckOutput& output_;
    PlayerDisplay& display_;
    OutputView output_view_;
    QString user_folder_;

public:
    // Everything must outlive the session; user_folder holds the restart list and the
    // play history. The run gets the timers' run steps.
    PlayerSession(LibraryDatabase& db, LibraryVolumes& volumes, MainSettings& settings, PlayListTracks& tracks,
                  NextTrackHost& choice_host, RandomSource& random, Decks& decks, DeckOutput& output,
                  DeckVolume& volume, PlayerDisplay& display, TrackCacheHooks& cache, const QString& user_folder,
                  TimerRun& run);

    PlayerState State;
    PlayList List;
    NextTrackChoice Choice;
    CrossFade XFade;
    TrackLoader Loader;
    Transport Player;
    PlayerTimers Timers;

    // PlayListPlayer overrides
    bool RepeatOn() const override;
    bool ShuffleOn() const override;
    void RepeatBtnClick() override { Player.RepeatBtnClick(); }
    void ShuffleBtnClick() override { Player.ShuffleBtnClick(); }
    void StopPlayingCurrentTrack() override { Player.StopPlayingCurrentTrack(); }
    bool CrossFadeOn() const override;
    void StartXFade() override { Player.StartXFade(); }
    QString LoadedTrackKey() const override { return Loader.LoadedTrackKey; }

    // TimerDeck overrides
    qint64 Position() const override;
    qint64 FileLength() const override;
    qint64 FadeOutStart() const override;
    bool PortActive() const override;
    bool OtherPortActive() const override;
    void ClearFileName() override;

    // The play history of "PlayHistory.vlh" in the user folder: read at start, written at
    // power-down.
    QString PlayHistoryPath() const;
    void LoadPlayHistory();
    void SavePlayHistory() const;

    // TimerPlayer overrides
    void StartAudioPlayer(qint64 ms) override { Loader.StartAudioPlayer(ms); }
    bool PositionSliderDragged() const override { return Player.PositionSliderDragged; }
    void ShowTrackPosition(qint64 ms) override;
    void ShowTrackEnded() override;
    // The short rest at a track's end without cross-fade blocks, as the fades do.
    void SleepMs(int ms) override;
    int LoadedTrackRecord() const override { return Loader.LoadedTrackRecord(); }
    void LoadPlayerTitles(int r) override { Loader.LoadPlayerTitles(r); }
    void LoadPlayer(int r) override { Loader.LoadPlayer(r); }
    void PauseBtnClick() override { Player.PauseBtnClick(); }
    void UnloadPlayer() override { Loader.UnloadPlayer(); }
    void SetArtistMarquee(const QString& text) override { Loader.SetMarqueeText(Marquee::Artist, text); }
    void ClearPositionSliderMax() override;
};
