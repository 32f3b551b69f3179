#pragma once
// The player of the run as far as it exists: the play list, the next-track
// choice and the two timers, on the main window's library and the run's
// settings. Until the decks and the output are attached, the deck and output
// the timers read are idle ones, so the player timer never sees a started
// track. User-interface thread only.
#include "library/LibraryVolumes.h"
#include "mainwindow/PlayerTimers.h"
#include "player/LibraryPlayListTracks.h"
#include "player/NextTrack.h"
#include "player/PlayList.h"
#include "player/PlayerState.h"
#include "player/RandomSource.h"

#include <QPointer>

#include <memory>

class PlayListModel;
class PlayListView;
class ProgramLife;
class TMainForm;

class MainPlayer : public PlayerTimersHost,
                   public NextTrackHost,
                   public PlayListPlayer,
                   public TimerDeck,
                   public TimerOutput {
public:
    // window and life must outlive the player. The play list's view goes into
    // the window's play-list panel; the window owns it.
    MainPlayer(TMainForm& window, ProgramLife& life);
    ~MainPlayer() override;

    PlayerTimers& Timers() { return timers_; }
    PlayList& List() { return list_; }
    NextTrackChoice& Choice() { return choice_; }
    PlayerState& State() { return state_; }
    LibraryVolumes& Volumes() { return volumes_; }
    PlayListView* View() const;

    // PlayerTimersHost
    bool PowerDownRequested() const override;
    void CloseProgram() override;
    void PowerBtnClick() override;
    void SaveDatabase() override;
    void LoadView() override;
    bool ApplicationActive() const override;

    // NextTrackHost
    void WaitWithMessages(int milliseconds) override;

    // PlayListPlayer
    bool RepeatOn() const override { return repeat_; }
    bool ShuffleOn() const override { return shuffle_; }
    void RepeatBtnClick() override { repeat_ = !repeat_; }
    void ShuffleBtnClick() override { shuffle_ = !shuffle_; }
    void StopPlayingCurrentTrack() override {}
    bool CrossFadeOn() const override { return false; }
    void StartXFade() override {}
    QString LoadedTrackKey() const override { return {}; }

    // TimerDeck
    qint64 Position() const override { return 0; }
    qint64 FileLength() const override { return 0; }
    qint64 FadeOutStart() const override { return 0; }
    bool PortActive() const override { return false; }
    bool OtherPortActive() const override { return false; }
    void ClearFileName() override {}

    // TimerOutput
    bool Started() const override { return false; }
    bool Paused() const override { return false; }

private:
    TMainForm& window_;
    ProgramLife& life_;
    PlayerState state_;
    LibraryVolumes volumes_;
    LibraryPlayListTracks tracks_;
    PlayList list_;
    TwisterRandom random_;
    NextTrackChoice choice_;
    PlayerTimers timers_;
    std::unique_ptr<PlayListModel> model_;
    QPointer<PlayListView> view_;
    bool repeat_ = false;
    bool shuffle_ = false;
};
