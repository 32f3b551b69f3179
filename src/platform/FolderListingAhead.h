#pragma once
// Lists, on a thread of its own, the folders a walk will enter soon, while the walk
// lists others: the walk names the folders it has ahead of it (Expect), and asks for
// each when it gets there (Take). A folder the thread has not begun is listed by the
// walk itself, so the walk never waits for one it could list as fast.
#include "platform/FolderListing.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class FolderListingAhead {
public:
    // How long Take waits for a folder the thread is listing before listing it itself:
    // a thread that lost its core on a busy machine would hold the walk up.
    static constexpr int kWaitMs = 2;

    // step.look_at is asked on the thread as well, so it must be safe to call from
    // there; step.enter is asked only in Take, on the walk's thread.
    explicit FolderListingAhead(FolderWalkStep step);
    // Stops the thread once its current folder is done.
    ~FolderListingAhead();
    FolderListingAhead(const FolderListingAhead&) = delete;
    FolderListingAhead& operator=(const FolderListingAhead&) = delete;

    // Folders the walk will take, the one it will take first last. The thread takes
    // the second-newest folder waiting, as the walk itself lists the newest.
    void Expect(const QStringList& paths);
    // What ListFolder(path, step) gives, with step.enter asked here. expected: path
    // was named to Expect (a folder never named is listed here at once).
    std::optional<FolderListing> Take(const QString& path, bool expected);

private:
    struct Listed {
        FolderListing listing;
        std::optional<FolderIdentity> identity;
    };
    Listed List(const QString& path) const;
    std::optional<FolderListing> Entered(Listed listed) const;
    void Run();

    const FolderWalkStep step_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<QString> waiting_; // the thread takes the last one first
    QHash<QString, Listed> listed_;
    QString busy_;                 // the folder the thread is listing
    bool busy_dropped_ = false;    // the walk listed it meanwhile
    bool stop_ = false;
    std::thread worker_;           // last: started when the rest is ready
};
