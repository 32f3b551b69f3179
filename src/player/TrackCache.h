#pragma once
// The track cache: copies of tracks on removable and network drives in the cache folder
// (the user's own folder on the cache drive, CacheFolders.h), each named by its record
// key, so they play without the medium. A record's copy is kept in its fields 34 (the copy's packed date-time, in
// decimal) and 47 (its size); CacheUsed sums the sizes with 8192 bytes each of overhead.
// Also the space rules, the background pre-caching of play-list tracks, the
// synchronisation of the folder with the library, and the read-ahead of tracks that play
// from their own medium. The copies and the read-ahead run on worker threads that share
// only the flags, the state and the paths with this object; everything here runs on the
// user-interface thread.
#include "player/TCopyToCache.h"
#include "player/TPreRead.h"
#include "player/TrackLoader.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class LibraryDatabase;
class MainSettings;
class MessageDialog;

// The overhead CacheUsed counts for each copy, in bytes.
inline constexpr qint64 CacheCopyOverhead = 8192;
// Bytes that stay free on the cache drive.
inline constexpr qint64 CacheDriveReserve = 10000000;
// The waits of the user-interface thread for a copy, in ms: another copy's end (in 100 ms
// steps), the first look at a copy the player waits for, then each further look.
inline constexpr int OtherCopyWaitStepMs = 100;
inline constexpr int OtherCopyWaitLimitMs = 60000;
inline constexpr int CopyWaitFirstMs = 3000;
inline constexpr int CopyWaitStepMs = 300;
// A copy the player waits for that has not ended after this long is cancelled, and the
// track plays from its own medium.
inline constexpr int CopyWaitLimitMs = 600000;
// The power-down's wait for a cancelled copy, in 1000 ms steps.
inline constexpr int PowerDownCopyWaitStepMs = 1000;
inline constexpr int PowerDownCopyWaitLimitMs = 30000;
// The longest wait for the previous read-ahead to stop.
inline constexpr int PreReadStopWaitMs = 40000;

// What the cache asks of the window and the player.
class TrackCacheHost {
public:
    virtual ~TrackCacheHost() = default;
    // The player is stopped by the user (a background copy then runs without pauses).
    virtual bool StoppedByUser() const = 0;
    // One wait of the user-interface thread with its messages processed.
    virtual void WaitWithMessages(int milliseconds) = 0;
    // The "Caching Busy" short message to the front (true) or to the back.
    virtual void ShowCachingBusy(bool front) = 0;
    // Every play-list line with the key refreshed, the play list's status LED when one
    // was, the track list and the artist/album tree repainted.
    virtual void UpdateDisplayTrackStatus(const QString& key) = 0;
    // The play list's record keys, top line first.
    virtual QStringList PlayListKeys() const = 0;
    virtual void SetCacheIdleCountdown(int seconds) = 0;
    // After a synchronisation: the view reloaded and the play list refreshed.
    virtual void ReloadViewAndPlayList() = 0;
};

class TrackCache : public TrackCacheHooks {
public:
    // Everything must outlive the cache. The orphan prompt goes through dialog.
    TrackCache(LibraryDatabase& db, const MainSettings& settings, TrackCacheHost& host, MessageDialog& dialog);
    // Cancels a running copy and stops the read-ahead, and waits for both threads.
    ~TrackCache() override;
    TrackCache(const TrackCache&) = delete;
    TrackCache& operator=(const TrackCache&) = delete;

    // Bytes the copies take, as the records tell; never below 0.
    qint64 CacheUsed = 0;

    // [Cache] CacheRemovable or CacheNetwork, until the power-down switched caching off.
    bool CachingOn() const;
    // The power-down: caching is off for the rest of the run.
    void SwitchOff() { switched_off_ = true; }
    // The cache folder, with its trailing "/".
    QString CacheFolder() const;
    int CopyState() const { return flags_.state.load(); }
    bool PreReadRunning() const { return pre_read_ && pre_read_->Running(); }
    bool PreCacheRequested() const { return pre_cache_; }
    // The key of a background copy that finished and is not recorded yet; empty when none.
    QString FinishedBackgroundKey() const;

    // TrackCacheHooks overrides
    // Caching is on, the record is not on a fixed disk, its drive type is cached by the
    // settings ([Cache] CacheRemovable for any type but network, CacheNetwork for
    // network), and its file is no shortcut (".lnk" in any case).
    bool OkToCache(int record) const override;
    // Starts the read-ahead of path; the previous one is asked to stop and waited for,
    // up to 40 s; when it still runs, nothing starts.
    void PreRead(const QString& path) override;

    // Copies the record's file into the cache unless the record has a copy: after the
    // space rules, and after any other copy has ended. A cache folder that cannot be
    // made ends it in CopyFolderNotMade, and is reported once a run. With wait the call waits for the
    // copy, processing messages, and records it. True when no copy runs afterwards.
    bool CacheFile(const QString& key, bool wait);
    // The next-track choice's copy of a record it is about to play.
    void CacheFileWaiting(int record);

    // Makes room for a copy of bytes: older copies are deleted, oldest first, while the
    // allocation would be reached. False, with both reasons logged, when the copy cannot
    // fit in the allocation or on the drive; then nothing is deleted.
    bool ClearCacheSpace(qint64 bytes);
    // Deletes the copy with the oldest date; a copy already gone counts as deleted. True
    // when a record lost its copy.
    bool DeleteOldestCacheFile();
    // CacheUsed from the records.
    void GetCacheUsed();
    // Fields 34 and 47 rebuilt from the user's own files in the cache folder; those that
    // belong to no record off a fixed disk are offered for deletion, and one that cannot
    // be deleted is reported once. True when a record got a copy.
    bool SyncCacheWithdb();
    // Fields 34 and 47 of every record emptied.
    bool DiscCacheFromDb();
    // Field 34 = now; unless size is -1 (only the date moves), field 47 = size and
    // CacheUsed counts it. Nothing for a key not in the library.
    void AddTrackCacheStatus(const QString& key, qint64 size);
    // Fields 34 and 47 emptied and CacheUsed lowered by the copy.
    void RemTrackCacheStatus(const QString& key);

    // The play list refreshed a line of this record: pre-caching is requested when the
    // record may be cached but is not.
    void CheckPreCache(int record);
    // Pre-caching was requested and the last copy ended well (or none ran).
    bool PreCacheAllowed() const;
    // One housekeeping step of pre-caching: the first play-list track that may be cached
    // and is online is copied in the background; an offline one asks for its disk.
    void CacheNextPlaylistTrack();
    // The housekeeping timer records a background copy that finished.
    void RecordFinishedCacheCopy();
    // A track that played from its copy ended: the copy's file date and its record's
    // cache date become now, so the copies played longest ago go first.
    void TouchCachedCopy(const QString& copy_path, const QString& key);
    // The power-down: a running copy is cancelled and waited for, up to 30 s.
    void EndRunningCopy();

private:
    // Starts a copy of the record's file; false when none started.
    bool StartCopy(int row, const QString& key, bool wait);
    void CopyEnded();
    // The first time for subject in this run, logs text and shows it in a warning box.
    void ReportOnce(const QString& subject, const QString& text);
    // Deletes a file of the cache folder; one that cannot be deleted is reported once.
    bool RemoveCopy(const QString& path);
    // Waits for the copy to leave the running state, in steps of step_ms up to limit_ms;
    // before each step, message (when not empty) shows for 2 seconds.
    bool WaitWhileCopying(int step_ms, int limit_ms, const QString& message);

    LibraryDatabase& db_;
    const MainSettings& settings_;
    TrackCacheHost& host_;
    MessageDialog& dialog_;
    bool switched_off_ = false;
    bool pre_cache_ = false;
    // The folders and files whose failure was shown already.
    QSet<QString> reported_;
    CacheCopyJob job_;
    // The last job was a background copy not recorded yet.
    bool background_pending_ = false;
    // Receives the copy thread's queued report; declared before the threads, it outlives them.
    QObject receiver_;
    CacheCopyFlags flags_;
    std::unique_ptr<TCopyToCache> copy_;
    std::unique_ptr<TPreRead> pre_read_;
};
