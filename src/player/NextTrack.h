#pragma once
// The choice of the next record to play: a record chosen directly, the play
// history while going back, a pending play-list line, then the play list in
// order or shuffled, with repeat; and the test that the chosen track can be
// played now, with the wait for a missing volume. User-interface thread only.
#include "player/PlayHistory.h"

#include <QString>

class LibraryDatabase;
class LibraryVolumes;
class MainSettings;
class PlayList;
class PlayListPlayer;
class RandomSource;
struct PlayerState;

// The short message panels the choice brings to the front.
enum class ShortMessage { TestPlay, TracklistDirect, Playlist, PreviousTrack };

// What the choice asks of the window and of the track cache. The play list's
// selection goes through the play list's view (PlayList::ShowLine), the titles
// through the player (PlayListPlayer::LoadPlayerTitles).
class NextTrackHost {
public:
    virtual ~NextTrackHost() = default;
    virtual void ShowShortMessage(ShortMessage which) = 0;
    // The play-list control is enabled (the lock-down strings may disable it).
    virtual bool PlayListEnabled() const = 0;
    // The record may be copied to the track cache.
    virtual bool OkToCache(int record) const = 0;
    // Copies the record's file to the cache and waits for the copy.
    virtual void CacheFileWaiting(int record) = 0;
    // One step of the wait for a volume: about 500 ms with the window's
    // messages processed, so the housekeeping timer counts the countdowns and
    // keys reach SkipTrack.
    virtual void WaitWithMessages(int milliseconds) = 0;
};

class NextTrackChoice {
public:
    // Everything must outlive the choice.
    NextTrackChoice(LibraryDatabase& db, LibraryVolumes& volumes, PlayList& play_list,
                    PlayListPlayer& player, PlayerState& state, const MainSettings& settings,
                    NextTrackHost& host, RandomSource& random);

    // Record index chosen directly (track-list double-click, the screen saver,
    // a test play); -1 none.
    int DirectRecord = -1;
    PlayHistory History;

    // The player waits for a missing volume.
    bool WaitingForVolume = false;
    // The track waited for is to be skipped (Escape, Next, Previous, Stop,
    // power-down, the wait limit).
    bool SkipTrack = false;
    // Seconds to the next insert message and to the end of the wait.
    int InsertMsgCountdown = 0;
    int WaitLimitCountdown = 0;

    // The record index to load, or -1.
    int GetNextTrackToPlay();
    // A play-list line index, or -1.
    int NextTrackFromPlaylist();
    // Whether a track will follow the one playing when it ends: a record chosen directly,
    // a step back through the history, a pending line, a line left to play, or repeat on a
    // list with lines. Changes nothing.
    bool NextTrackFollows() const;
    // Marks the playing line played and recovers CurrentEntry.
    void ClearPLPlayingIcon();
    // True when the track's file or its cached copy can be played now; may
    // wait for its volume, bounded by [OfflineTracks] WaitForOfflineTrack.
    bool IsTrackOnline(const QString& key);

    // Plays a play-list line next (Enter, the play-selected button).
    void PlaySelectedBtnClick(int line);

    // Housekeeping seconds: the insert-message countdown, and the wait limit,
    // which skips the track at its end.
    void CountInsertMessage();
    void CountWaitLimit();

private:
    int ShuffledLine(int n);
    void MarkPlaying(int line);

    LibraryDatabase& db_;
    LibraryVolumes& volumes_;
    PlayList& play_list_;
    PlayListPlayer& player_;
    PlayerState& state_;
    const MainSettings& settings_;
    NextTrackHost& host_;
    RandomSource& random_;
};
