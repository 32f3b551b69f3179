#pragma once
// One copy of a track's file into the cache folder, on its own thread: 32768-byte blocks,
// a pause after each block of a background copy, a cancel flag read between blocks. The
// copy is written beside its final name and renamed to the record key only once every
// byte was read and written, so a cancelled, failed or interrupted copy never leaves a
// file that passes for a copy.
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

class BlockPacer;
class QThread;

// Copy states; the thread writes the final one last, after closing its files.
enum CacheCopyState : int {
    CopyIdle = 0,            // none, or the last copy is complete
    CopyRunning = 1,
    CopySourceMissing = 101,
    CopyFolderNotMade = 102,
    CopyCancelled = 103,
    CopyFailed = 104,        // the source could not be read or the copy not written whole
};

inline constexpr int CacheCopyBlockSize = 32768;
// The pause after each block of a background copy while the player plays.
inline constexpr int BackgroundCopyPauseMs = 20;

// What the user-interface thread fills before the thread starts; the thread only reads it.
struct CacheCopyJob {
    QString source;  // the track's file
    QString folder;  // the cache folder, with its trailing "/"
    QString key;     // the copy's file name
    qint64 size = 0; // the source's size when the copy was asked for
    bool wait = false; // the player waits: normal priority, no pauses
};

// Shared between the user-interface thread and the copy thread.
struct CacheCopyFlags {
    std::atomic<int> state{CopyIdle};
    // Set by the user-interface thread; the thread clears it when it acted on it.
    std::atomic<bool> cancel{false};
    // The player is stopped by the user: a background copy does not pause.
    std::atomic<bool> stopped_by_user{false};
};

// The name the copy is written under until it is complete.
QString CacheCopyPartPath(const QString& folder, const QString& key);

class TCopyToCache {
public:
    // Starts the copy (flags.state must be CopyRunning). flags, pacer and receiver must
    // outlive this object. When the copy has ended, after the final state is written,
    // on_end runs on receiver's thread through a queued call.
    TCopyToCache(const CacheCopyJob& job, CacheCopyFlags& flags, BlockPacer& pacer, QObject& receiver,
                 std::function<void()> on_end);
    // Waits for the thread; set the cancel flag first to make that short.
    ~TCopyToCache();
    TCopyToCache(const TCopyToCache&) = delete;
    TCopyToCache& operator=(const TCopyToCache&) = delete;

    // The thread body: makes the folder, copies, and returns the final state (the cancel
    // flag cleared when it ended the copy). Any thread.
    static int Execute(const CacheCopyJob& job, CacheCopyFlags& flags, BlockPacer& pacer);

private:
    std::unique_ptr<QThread> thread_;
};
