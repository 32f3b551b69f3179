#pragma once
// The track cache as the main window's player runs it: the cache model on the window's
// library, the run's settings and the window's message dialog, with the player's state,
// play list and loader behind its host, and the housekeeping and player timers' steps.
// User-interface thread only.
#include "mainwindow/PlayerTimers.h"
#include "player/TrackCache.h"

class MainSettings;
class TMainForm;
class WindowPlayer;

class WindowTrackCache : public TrackCacheHost, public TimerCache {
public:
    // window, settings and player must outlive this object; the player's session is
    // reached only once it exists.
    WindowTrackCache(TMainForm& window, const MainSettings& settings, WindowPlayer& player);

    TrackCache& Cache() { return cache_; }
    const TrackCache& Cache() const { return cache_; }
    // The "Caching Busy" note of the short message area.
    bool CachingBusyShown() const { return caching_busy_; }

    // TrackCacheHost overrides
    bool StoppedByUser() const override;
    void WaitWithMessages(int milliseconds) override;
    void ShowCachingBusy(bool front) override;
    void UpdateDisplayTrackStatus(const QString& key) override;
    QStringList PlayListKeys() const override;
    void SetCacheIdleCountdown(int seconds) override;
    void ReloadViewAndPlayList() override;

    // TimerCache overrides
    bool PlayingFromCache() const override;
    void TouchCachedCopy() override;
    void RecordFinishedCacheCopy() override { cache_.RecordFinishedCacheCopy(); }
    bool PreCacheAllowed() const override { return cache_.PreCacheAllowed(); }
    void CacheNextPlaylistTrack() override { cache_.CacheNextPlaylistTrack(); }

private:
    TMainForm& window_;
    WindowPlayer& player_;
    bool caching_busy_ = false;
    TrackCache cache_;
};
