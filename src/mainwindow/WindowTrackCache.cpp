/*
 * Links the track cache to the main window: cache_ is given this object and, through it, reads the
 * player's session and has the window redrawn. Session values are fetched afresh on each call;
 * only the busy flag is kept here.
 */
#include "mainwindow/WindowTrackCache.h"

#include "library/ui/WidgetHelpers.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"

WindowTrackCache::WindowTrackCache(TMainForm& window, const MainSettings& settings, WindowPlayer& player)
    : window_(window), player_(player), cache_(window.Database(), settings, *this, window.Dialog()) {}

bool WindowTrackCache::StoppedByUser() const { return player_.Session().State.StoppedByUser; }

// The leading :: picks the free function; without it this method would call itself without end.
void WindowTrackCache::WaitWithMessages(int milliseconds) { ::WaitWithMessages(milliseconds); }

void WindowTrackCache::UpdateDisplayTrackStatus(const QString& key) {
    PlayList& list = player_.Session().List;
    bool found = false;
    for (int line = list.LocateItemInPlayList(0, key); line >= 0; line = list.LocateItemInPlayList(line + 1, key)) {
        list.RefreshPlayListLine(line);
        found = true;
    }
    // Once after the loop, however many lines matched, and not at all when the key isn't in the
    // play list.
    if (found)
        list.SetPLStatusLED();
    window_.RedrawTrackList();
    window_.RedrawAATreeView();
}

QStringList WindowTrackCache::PlayListKeys() const {
    QStringList keys;
    for (const PlayListEntry& entry : player_.Session().List.Entries())
        keys << entry.key;
    return keys;
}

void WindowTrackCache::SetCacheIdleCountdown(int seconds) { player_.Session().State.CacheIdleCountdown = seconds; }

void WindowTrackCache::ReloadViewAndPlayList() {
    window_.LoadView();
    player_.Session().List.RefreshPlayListDisplay();
}

// An empty CachedPlayPath means the track is not playing from a cached copy.
bool WindowTrackCache::PlayingFromCache() const { return !player_.Session().Loader.CachedPlayPath.isEmpty(); }

void WindowTrackCache::TouchCachedCopy() {
    const TrackLoader& loader = player_.Session().Loader;
    cache_.TouchCachedCopy(loader.CachedPlayPath, loader.LoadedTrackKey);
}

void WindowTrackCache::ShowCachingBusy(bool front) {
    caching_busy_ = front;
    WindowPlayerDisplay& display = player_.DisplayPanel();
    // Lowered in the stacking order, not hidden.
    if (front)
        display.BringShortMsgToFront(ShortMsg::CacheBusy);
    else
        display.ShortMsgPanel(ShortMsg::CacheBusy)->lower();
}
