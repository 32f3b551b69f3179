#pragma once
// The player of the main window: the player session on the window's library, the run's
// settings and the output of the chosen sound card, with the play-list view and plain
// transport buttons in the window's play-list panel, the master volume slider on the
// player panel over the sound card's mixer, and play to WAV from the maintenance panel.
// The library pane adds to its play list. User-interface thread only.
#include "library/LibraryVolumes.h"
#include "library/PlayListTarget.h"
#include "mainwindow/OutputDeckOutput.h"
#include "mainwindow/PlayerSession.h"
#include "mainwindow/VolumeDeckVolume.h"
#include "player/LibraryPlayListTracks.h"
#include "player/PlayToWav.h"
#include "player/PlayerDisplay.h"
#include "player/RandomSource.h"

#include "player/ui/PlayListView.h"

#include <QLabel>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class MainSettings;
class PlayListModel;
class QPushButton;
class QSlider;
class SoundMixer;
class TMainForm;
class WaveOutDevice;

// What the player asks of the run; empty functions do nothing (or give false).
struct WindowPlayerHooks {
    std::function<bool()> PowerDownRequested;
    std::function<void()> CloseProgram;
    std::function<void()> PowerBtnClick;
    // An output error: the run's fatal stop.
    std::function<void()> FatalStop;
};

// The window's side of the player display until the skinned display exists: the
// marquees show in one label, the rest is not shown.
class WindowPlayerDisplay : public PlayerDisplay {
public:
    explicit WindowPlayerDisplay(QLabel* label = nullptr) : label_(label) {}
    void SetLabel(QLabel* label) { label_ = label; }
    QString MarqueeText(Marquee m) const override { return texts_[size_t(m)]; }
    void SetMarquee(Marquee m, const QString& text) override;
    void HandleException(const std::exception& error) override;

private:
    QPointer<QLabel> label_;
    std::array<QString, 3> texts_;
};

// The pieces the session is made on, built before it.
struct WindowPlayerParts : NextTrackHost {
    WindowPlayerParts(TMainForm& window, std::function<bool()> paused, std::function<void()> pause_key);
    void WaitWithMessages(int milliseconds) override;

    LibraryVolumes volumes_;
    LibraryPlayListTracks tracks_;
    TwisterRandom random_;
    Decks deck_pair_;
    OutputDeckOutput deck_output_;
    VolumeDeckVolume volume_fade_;
    WindowPlayerDisplay window_display_;
    TrackCacheHooks cache_;
};

class WindowPlayer : private WindowPlayerParts, public PlayerSession, public PlayListTarget {
    // Entering and leaving play to WAV as the window does it.
    class WavWindow : public PlayToWavWindow {
    public:
        explicit WavWindow(WindowPlayer& p) : p_(p) {}
        bool CurrentPortBusy() const override;
        void StopKey() override { p_.StopBtnClick(); }
        void PlayKey() override { p_.Player.PlayBtnClick(); }
        void UnloadPlayer() override { p_.Loader.UnloadPlayer(); }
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
    // window and settings must outlive the player. The view and the buttons go into the
    // window's play-list panel, and the window's library pane adds to this play list.
    WindowPlayer(TMainForm& window, MainSettings& settings, WindowPlayerHooks hooks);
    ~WindowPlayer() override;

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

    LibraryVolumes& Volumes() { return volumes_; }
    Decks& PlayerDecks() { return deck_pair_; }
    OutputDeckOutput& Output() { return deck_output_; }
    PlayListView* View() const { return view_.data(); }
    // The transport buttons: "Play", "Pause", "Stop", "Next", "Previous", "Repeat", "Shuffle".
    QPushButton* Button(const QString& object_name) const;

    // PlayerTimersHost overrides (the run's part)
    bool PowerDownRequested() const override;
    void CloseProgram() override;
    void PowerBtnClick() override;
    void SaveDatabase() override;
    void LoadView() override;
    bool ApplicationActive() const override;
    void AlbumHighlightTick() override;
    // Leaves play to WAV (nothing when off): the end of the play list.
    void SelectWaveOutDev() override;

    // PlayListTarget overrides
    int AddItemsToPlayList(const QString& name, int first, int last, int count) override;
    void RemoveItemsFromPlayList(const QString& name, int first, int last) override;
    void ClearPlayList() override { List.ClearPlayList(); }
    void SetAppendMode(bool append) override { List.AppendMode = append; }
    void SetResetCurrentEntry(bool reset) override { List.ResetCurrentEntry = reset; }
    void StopPlayingCurrentTrack() override { PlayerSession::StopPlayingCurrentTrack(); }
    void PlayNextTrack() override { Player.NextBtnClick(); }
    void PlayTrackNow(int row) override { Player.TrackListDblClick(row); }
    QString LoadedTrackKey() const override { return PlayerSession::LoadedTrackKey(); }

private:
    void BuildControls();
    void ShowSwitches();

    void SetWaveFileName(int record);

    TMainForm& window_;
    QPointer<TMainForm> window_alive_; // the window may go first at the end of the run
    MainSettings& run_settings_;
    WindowPlayerHooks hooks_;
    WavWindow wav_window_{*this};
    std::unique_ptr<PlayToWav> play_to_wav_;  // once an output is attached
    QPointer<QSlider> master_slider_;
    std::array<QPushButton*, 7> buttons_{};
    std::unique_ptr<PlayListModel> model_;
    QPointer<QWidget> controls_;
    QPointer<PlayListView> view_;
};
