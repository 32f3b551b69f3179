#pragma once
// The player of the main window: the player session on the window's library, the run's
// settings and the output of the chosen sound card, with the play-list view in the window's
// play-list panel, the display with the skinned transport buttons and the master volume
// slider on the player panel over the sound card's mixer, and play to WAV from the
// maintenance panel.
// The library pane adds to its play list. User-interface thread only.
#include "library/LibraryVolumes.h"
#include "library/PlayListTarget.h"
#include "mainwindow/OutputDeckOutput.h"
#include "mainwindow/PlayerSession.h"
#include "mainwindow/VolumeDeckVolume.h"
#include "mainwindow/WindowTrackCache.h"
#include "mainwindow/display/WindowPlayerDisplay.h"
#include "player/LibraryPlayListTracks.h"
#include "player/PlayToWav.h"
#include "player/PlayerDisplay.h"
#include "player/RandomSource.h"
#include "player/SavedPlayLists.h"

#include "player/ui/PlayListView.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class MainSettings;
class HeldButton;
class PlayListHeaderBar;
class PlayListModel;
class QAbstractButton;
class QSlider;
class SavedListPanel;
class SoundMixer;
class TMainForm;
class WaveOutDevice;

// What the player asks of the run: the timers' steps, and the fatal stop of an output error.
class PlayerRun : public TimerRun {
public:
    virtual void FatalStop() = 0;
    // The power button.
    virtual void PowerBtnClick() = 0;
    // The remote's power command: a power-down no one at the program may be there to answer.
    virtual void RemotePowerBtnClick() = 0;
    // Before play to WAV: unsaved track settings are settled as at a track change by the
    // user, and the track-ends editor is closed, so the run neither holds at a track's end
    // nor waits to replay the track being edited.
    virtual void SettleTrackEdits() = 0;
};

class WindowPlayer : public PlayListTarget, private NextTrackHost, private SavedPlayListsHost {
    // Entering and leaving play to WAV as the window does it.
    class WavWindow : public PlayToWavWindow {
    public:
        explicit WavWindow(WindowPlayer& p) : p_(p) {}
        bool CurrentPortBusy() const override;
        void StopKey() override { p_.StopBtnClick(); }
        void PlayKey() override { p_.session_.Player.PlayBtnClick(); }
        void UnloadPlayer() override { p_.session_.Loader.UnloadPlayer(); }
        void ProcessEvents() override;
        void Sleep(int ms) override;
        void ResetPlayListPlayed() override;
        void SwitchOffShuffleRepeatCrossFade() override;
        void SetPlayerControlsEnabled(bool enabled) override;
        // The output threads keep the priority they run at.
        void SetOutputPriority(int) override {}

    private:
        WindowPlayer& p_;
    };

public:
    // window, settings and run must outlive the player. The view and the buttons go into
    // the window's play-list panel, and the window's library pane adds to this play list.
    WindowPlayer(TMainForm& window, MainSettings& settings, PlayerRun& run);
    ~WindowPlayer() override;
    WindowPlayer(const WindowPlayer&) = delete;
    WindowPlayer& operator=(const WindowPlayer&) = delete;

    // The play list, decks, loader, transport and timers.
    PlayerSession& Session() { return session_; }

    // The output of the chosen card plays the decks' chain from now on (it must outlive
    // the player, or be detached with a null device first). Its errors go to WaveOutError.
    void AttachOutput(WaveOutDevice* wave_out);
    // The sound card's mixer that the volume drives (not owned; it must outlive the player
    // or be replaced by null first); null: none.
    void SetMixer(SoundMixer* mixer) { volume_fade_.SetMixer(mixer); }
    VolumeDeckVolume& MasterVolume() { return volume_fade_; }
    VolumeControl& Volume() { return volume_fade_.Control(); }
    QSlider* MasterVolumeSldr() const { return volume_fade_.MasterVolumeSldr(); }

    // The Stop button and key: the transport's stop, and play to WAV left.
    void StopBtnClick();
    // The maintenance panel's "m2w" button: the option window, and on its OK play to WAV
    // entered and the play list played.
    void Mp3ToWavBtnClick();
    bool WavMode() const { return deck_output_.WavMode(); }
    // The wave-out device's error, raised for the program's unexpected-error handling:
    // logged and shown, the run goes on.
    void WaveOutError(const QString& text);
    // A WAV file that cannot be made or written: the run into WAV files stops (as the Stop
    // key) and a message names the file and the reason; the program goes on.
    void WavFileFailed(const QString& text);

    LibraryVolumes& Volumes() { return volumes_; }
    // The track cache with its timer steps.
    WindowTrackCache& Cache() { return cache_; }
    Decks& PlayerDecks() { return deck_pair_; }
    OutputDeckOutput& Output() { return deck_output_; }
    PlayerDisplay& Display() { return window_display_; }
    WindowPlayerDisplay& DisplayPanel() { return window_display_; }
    PlayListView* View() const { return view_.data(); }
    // The saved play lists and their pane beside the play list.
    SavedPlayLists& SavedLists() { return saved_lists_; }
    SavedListPanel* SavedPane() const;
    PlayListHeaderBar* PlayListHeader() const;
    // PromoteBtn and DemoteBtn (held: codes 3 and 4).
    HeldButton* PromoteBtn() const;
    HeldButton* DemoteBtn() const;
    // The transport buttons: "Play", "Pause", "Stop", "Next", "Previous", "Repeat", "Shuffle",
    // "XFade", and the power button "Power".
    QAbstractButton* Button(const QString& object_name) const;
    void PowerBtnClick() { run_.PowerBtnClick(); }

    // Leaves play to WAV (nothing when off): Stop and the end of the play list.
    void SelectWaveOutDev();
    // Shows the repeat and shuffle switches as the settings hold them.
    void ShowSwitches();

    // PlayListTarget overrides
    int AddItemsToPlayList(const QString& name, int first, int last, int count) override;
    void RemoveItemsFromPlayList(const QString& name, int first, int last) override;
    void ClearPlayList() override { session_.List.ClearPlayList(); }
    void SetAppendMode(bool append) override { session_.List.AppendMode = append; }
    void SetResetCurrentEntry(bool reset) override { session_.List.ResetCurrentEntry = reset; }
    void StopPlayingCurrentTrack() override { session_.StopPlayingCurrentTrack(); }
    void PlayNextTrack() override { session_.Player.NextBtnClick(); }
    void PlayTrackNow(int row) override { session_.Player.TrackListDblClick(row); }
    QString LoadedTrackKey() const override { return session_.LoadedTrackKey(); }

private:
    // NextTrackHost overrides
    bool OkToCache(int record) const override { return cache_.Cache().OkToCache(record); }
    void CacheFileWaiting(int record) override { cache_.Cache().CacheFileWaiting(record); }
    void WaitWithMessages(int milliseconds) override;
    void ShowShortMessage(ShortMessage which) override;
    // No lock-down strings yet, so the play list is never locked.
    bool PlayListEnabled() const override { return true; }

    // SavedPlayListsHost overrides
    void ResetHistoryPosition() override;
    void NextBtnClick() override { session_.Player.NextBtnClick(); }

    void BuildPlayListPane(QWidget* panel);

    void BuildControls();

    void SetWaveFileName(int record);

    TMainForm& window_;
    MainSettings& run_settings_;
    PlayerRun& run_;
    // The pieces the session is made on, built before it.
    LibraryVolumes volumes_;
    LibraryPlayListTracks tracks_;
    TwisterRandom random_;
    Decks deck_pair_;
    OutputDeckOutput deck_output_;
    VolumeDeckVolume volume_fade_;
    WindowPlayerDisplay window_display_{window_, run_settings_, *this};
    WindowTrackCache cache_{window_, run_settings_, *this};
    PlayerSession session_;
    SavedPlayLists saved_lists_;
    WavWindow wav_window_{*this};
    std::unique_ptr<PlayToWav> play_to_wav_;  // once an output is attached
    QPointer<QSlider> master_slider_;
    std::unique_ptr<PlayListModel> model_;
    QPointer<PlayListView> view_;
    QPointer<PlayListHeaderBar> header_bar_;
    QPointer<SavedListPanel> saved_panel_;
    QPointer<HeldButton> promote_btn_;
    QPointer<HeldButton> demote_btn_;
};
