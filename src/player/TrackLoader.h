#pragma once
// Loading a record onto the current deck and starting it: the file or its cache copy,
// the play history, the track's presets and ends, the titles, the file format, the
// cover, the track bar and the play-time digits; StartAudioPlayer is also the seek of
// the position slider and of the test play. User-interface thread only.
#include "player/PlayerDisplay.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

class DeckOutput;
class Decks;
class LibraryDatabase;
class MainSettings;
struct PlayHistory;
struct PlayerState;

// Name of the history file in the user folder.
inline constexpr char PlayHistoryFileName[] = "PlayHistory.vlh";

// Reads the 11 history slots, slot 0 first, one a line; a missing or unreadable file
// gives an empty history; a file of other than 11 lines fills the slots it has.
void LoadPlayHistory(const QString& path, PlayHistory& history);
// Writes the 11 slots, one a line. Throws FileError.
void SavePlayHistory(const QString& path, const PlayHistory& history);

// What the loader asks of the track cache and the read-ahead.
class TrackCacheHooks {
public:
    virtual ~TrackCacheHooks() = default;
    // The record may be copied to (and played from) the cache.
    virtual bool OkToCache(int record) const = 0;
    // Starts reading the file ahead of the decoder.
    virtual void PreRead(const QString& path) = 0;
};

// The loaded track's presets as the preset sliders hold them.
struct TrackPresets {
    int Volume = 16384; // power factor x 16384
    int Pitch = 0;      // percent
    std::array<int, 10> Bands{}; // dB
};

// The effect plug-in as a track start asks it: a start that is not a cross-fade switches
// it off while the output is closed, so no sound it holds from before plays on.
class TrackStartDsp {
public:
    virtual ~TrackStartDsp() = default;
    virtual bool DspLoaded() const = 0;
    virtual bool DspEnabled() const = 0;
    virtual void SetDspEnabled(bool on) = 0;
    virtual void SleepMs(int ms) = 0;
};

// Rounds to the nearest pixel (halves to even), but 1 for a width strictly between 0 and 1.
int RoundBarWidth(double x);

class TrackLoader {
public:
    // Everything must outlive the loader. user_folder holds the history file.
    TrackLoader(LibraryDatabase& db, const MainSettings& settings, PlayerState& state, PlayHistory& history,
                Decks& decks, DeckOutput& output, PlayerDisplay& display, TrackCacheHooks& cache);

    // Key of the track loaded on the current deck; empty when none.
    QString LoadedTrackKey;
    // The cache copy the track plays from; empty when it plays its own file.
    QString CachedPlayPath;
    // True until the first track start of the run (the screen saver waits for it).
    bool ScreenSaverStartBlock = true;
    TrackPresets Presets;

    // Called for each started deck (the player timer's next tick comes after 500 ms),
    // and for the play list's playing mark when the player is unloaded.
    std::function<void()> OnTrackStarted;
    std::function<void()> OnClearPLPlayingIcon;
    // The preset sliders took a loaded track's presets; the track-ends editor shows its ends.
    std::function<void()> OnAudioSettingsLoaded;
    std::function<void()> OnTrackEndsShown;
    // The titles of record r (-1: none) were shown: the screen saver's texts follow.
    std::function<void(int r)> OnTitlesLoaded;
    // A start is about to give sound (a pending visualisation saver shows first).
    std::function<void()> BeforeSoundStarts;

    // Record index of LoadedTrackKey; -1 when none.
    int LoadedTrackRecord() const;

    // Puts record r on the current deck and starts it. A missing file shows why on the
    // marquees and is logged; a file that cannot be opened is reported and logged; in
    // both cases the track is not started.
    void LoadPlayer(int r);
    // Starts the loaded track from TrackStart with its fades.
    void PlayLoadedTrack();
    // Starts (or repositions) the current deck at p ms. A positioning that fails is
    // retried 100 ms earlier, down to 0; when 0 fails too, the track is not started and
    // the failure is logged.
    void StartAudioPlayer(qint64 p);
    // The start in play-to-WAV mode.
    void PlayToWaveFile(qint64 p);
    void UnloadPlayer();

    void LoadTrackAudioSettings(int r);
    // The current deck's gain from the volume preset and [Volume] PreAmpVolume.
    void SetupNormVolume();

    // The three marquees for record r; -1 clears the album and track marquees.
    void LoadPlayerTitles(int r);
    // The artist marquee's text of a record: the album artist, and " - " and the track artist
    // when they differ.
    QString ArtistTitle(int r) const;
    void SetMarqueeText(Marquee marquee, const QString& text);
    void ClearMarquee(Marquee marquee) { SetMarqueeText(marquee, QString()); }

    // The cover search: the picture is shown and true given when one is found.
    bool ReadCoverFile(const QString& path);
    bool ReadCDCoverFile(const QString& path);
    // The cover of record r: its picture, else the drawn card; nothing for -1.
    void ShowCDCover(int r);

    // The effect plug-in's host; null: none.
    void SetDsp(TrackStartDsp* dsp) { dsp_ = dsp; }

    void ShowPlayTime(qint64 ms, bool count_up);
    void ClearTrackBar();
    void DrawTrackBar();

private:
    bool TryStart(qint64 p, bool& crossing);

    LibraryDatabase& db_;
    const MainSettings& settings_;
    PlayerState& state_;
    PlayHistory& history_;
    Decks& decks_;
    DeckOutput& output_;
    PlayerDisplay& display_;
    TrackCacheHooks& cache_;
    TrackStartDsp* dsp_ = nullptr;
    int last_titles_ = -2;
    bool wav_file_named_ = false;  // the loaded track's WAV file is named and not yet started
};
