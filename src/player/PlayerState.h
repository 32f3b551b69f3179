#pragma once
// The player's shared state: plain values the timers, the next-track choice,
// the decks and the transport read and write. User-interface thread only.
#include <QtGlobal>

struct PlayerState {
    // A track was started on the current deck and has not ended or been unloaded.
    bool TrackActive = false;
    // The player is in the stopped state.
    bool StoppedByUser = false;
    // A user action chose the next track; cleared when the next track is taken.
    bool UserTrackChange = false;
    // The track-ends editor is open: the loaded track is loaded again at its end.
    bool TrackEndsEditing = false;
    // The direct record is a test play.
    bool TestPlay = false;
    // A test play will jump to the end part of the track.
    bool TestPlayJumpPending = false;
    // The loaded track's edited ends or presets differ from its record.
    bool TrackEndsUnsaved = false;
    bool PresetsUnsaved = false;
    // The time switch lets the player start tracks.
    bool TimeSwitchAllows = true;
    // Refresh the volumes' online state once between tracks (set when a track is loaded).
    bool VolumeCheckDue = false;
    // The play-list statistics are to be recomputed.
    bool PlayListStatsDue = false;
    // Seconds; background caching waits while above 0.
    qint32 CacheIdleCountdown = 3;

    // Track ends of the loaded track, in ms.
    qint32 TrackStart = 0;
    qint32 FadeInLength = 0;
    qint32 TrackEnd = 0;
    qint32 FadeOutLength = 0;
    qint32 LoadedLength = 0;
    // Where the loaded track stops: TrackEnd + FadeOutLength, or LoadedLength while editing.
    qint32 StopPosition = 0;
    // Deck position minus output position at the start from 0; -1 before the first measurement.
    qint32 OutputLatency = -1;
    // Deck position minus output position at the last start or seek.
    qint32 SeekOffset = 0;
    // Time added while the decoder stands at the end of its file but the output still plays.
    qint32 EndOvershoot = 0;
};
