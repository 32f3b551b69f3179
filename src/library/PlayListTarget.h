#pragma once
// What the library pane asks of the play list and the player: adding and
// removing record ranges, clearing, the append mode and the transport calls
// the tree and the track list make. The play list implements it.
// User-interface thread only.
#include <QString>

class PlayListTarget {
public:
    virtual ~PlayListTarget() = default;

    // Adds the in-view records of rows first..last under name; count is 1 for
    // one record, 0 for a tree node or a whole view. Returns the lines added.
    virtual int AddItemsToPlayList(const QString& name, int first, int last, int count) = 0;
    // Removes the play-list lines of the in-view records of rows first..last.
    virtual void RemoveItemsFromPlayList(const QString& name, int first, int last) = 0;
    // Empties the play list.
    virtual void ClearPlayList() = 0;
    virtual void SetAppendMode(bool append) = 0;
    virtual void SetResetCurrentEntry(bool reset) = 0;
    virtual void StopPlayingCurrentTrack() = 0;
    // As the Next button: starts the next track.
    virtual void PlayNextTrack() = 0;
    // Plays a record at once, as a double click on it does.
    virtual void PlayTrackNow(int row) = 0;
    // Record key of the track loaded on the player; empty when none.
    virtual QString LoadedTrackKey() const = 0;
};
