#pragma once
// The play list's record facts taken from the library: the list artist, the
// track number and title, the played length and the availability. Pre-caching
// is asked for through a hook that the player points at its track cache.
#include "player/PlayList.h"

#include <functional>

class LibraryDatabase;

class LibraryPlayListTracks : public PlayListTracks {
public:
    // db must outlive this object.
    explicit LibraryPlayListTracks(const LibraryDatabase& db) : db_(db) {}

    // Called with a row the play list refreshes; empty: nothing.
    void SetPreCacheCheck(std::function<void(int row)> check) { pre_cache_check_ = std::move(check); }

    QString Artist(int row) const override;
    QString TrackNoAndTitle(int row) const override;
    qint64 TrimmedTime(int row) const override;
    int AvailabilityStatus(int row) const override;
    void CheckPreCache(int row) override;

private:
    const LibraryDatabase& db_;
    std::function<void(int row)> pre_cache_check_;
};
