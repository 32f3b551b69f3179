#pragma once
// The transport of the main window: Play, Pause, Stop, Next, Previous, play from the
// track list, repeat, shuffle and cross-fade switches, seeking with the position slider,
// and the per-track preset handlers. The buttons, hot keys and remote commands all end
// here. User-interface thread only.
#include <QtGlobal>

class CrossFade;
class DeckOutput;
class DeckVolume;
class Decks;
class LibraryDatabase;
class MainSettings;
class NextTrackChoice;
class PlayList;
class PlayerDisplay;
class TrackLoader;
struct PlayerState;

class Transport {
public:
    // Everything must outlive the transport.
    Transport(PlayerState& state, MainSettings& settings, LibraryDatabase& db, PlayList& play_list,
              NextTrackChoice& choice, Decks& decks, CrossFade& xfade, TrackLoader& loader, DeckOutput& output,
              DeckVolume& volume, PlayerDisplay& display);

    // True while the user drags the position slider (the player timer leaves it alone).
    bool PositionSliderDragged = false;
    // The housekeeping timer's countdown of the preset cover (seconds before it closes);
    // null: none.
    int* PresetCoverCountdown = nullptr;

    // Ignored while waiting for a volume; resumes a paused output, else starts the loaded
    // track from its start, else restores the restart list into an empty play list.
    void PlayBtnClick();
    // Clears the temporary message; pauses or resumes a started output.
    void PauseBtnClick();
    void StopBtnClick();
    void NextBtnClick();
    void PrevBtnClick();
    // Plays a track-list row next (-1: no row selected, nothing happens).
    void TrackListDblClick(int record);
    // The three switches of [Buttons] RepeatOn, ShuffleOn and CrossFade: each toggles
    // its setting, sets its LED and shows (and logs) "Repeat On", "Repeat Off" and so on
    // as a temporary message for 3 seconds.
    void RepeatBtnClick();
    void ShuffleBtnClick();
    void XFadeBtnClick();
    // A click on the temporary message: the panel hides, its countdown goes on, and the
    // click acts as Play.
    void TempMsgDisplayClick();

    // Hands over to the other deck (nothing while stopped by the user).
    void StartXFade();
    // Stops the current track with its fade and clears the play list's playing mark.
    void StopPlayingCurrentTrack();

    void TrackPosSldrTrack();
    // The slider released at position ms.
    void TrackPosSldrTrackEnd(qint64 ms);

    // The preset volume slider moved to volume (power factor x 16384).
    void PresetVolSldrChange(int volume);
    // Writes the loaded track's presets into its record (fields 26, 35, 37-46).
    void SaveTrackAudioSettingsBtnClick();

private:
    void ShowSwitch(const char* name, bool on);
    // The end of Next and Previous: a wait for an offline volume gives up, the button's LED
    // lights (Next when next), and the track ends.
    void ChangeTrack(bool next);
    // By a cross-fade when it is on, else at once.
    void EndCurrentTrack();

    PlayerState& state_;
    MainSettings& settings_;
    LibraryDatabase& db_;
    PlayList& play_list_;
    NextTrackChoice& choice_;
    Decks& decks_;
    CrossFade& xfade_;
    TrackLoader& loader_;
    DeckOutput& output_;
    DeckVolume& volume_;
    PlayerDisplay& display_;
};
