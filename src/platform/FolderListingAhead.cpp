/*
 * Runs a worker that lists waiting folders before the walk asks for them. Paths go from waiting_
 * through busy_ to listed_, where Take collects the result; Take lists the folder itself if the
 * worker has not begun it or is not done in time. mutex_ guards these fields and is released
 * during the worker's listing, and changed_ signals new work, a finished folder and the stop.
 */
#include "platform/FolderListingAhead.h"

#include <algorithm>
#include <chrono>
#include <utility>

FolderListingAhead::FolderListingAhead(FolderWalkStep step) : step_(std::move(step)), worker_([this] { Run(); }) {}

FolderListingAhead::~FolderListingAhead() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

FolderListingAhead::Listed FolderListingAhead::List(const QString& path) const {
    Listed listed;
    // The folder's identity is kept for the walk's own enter, asked when it takes it.
    FolderWalkStep step;
    // Accepts each folder, so ListFolder cannot return nullopt and the dereference below holds.
    step.enter = [&listed](const FolderIdentity& identity) {
        listed.identity = identity;
        return true;
    };
    step.look_at = step_.look_at;
    listed.listing = *ListFolder(path, step);
    return listed;
}

std::optional<FolderListing> FolderListingAhead::Entered(Listed listed) const {
    if (step_.enter && listed.identity && !step_.enter(*listed.identity))
        return std::nullopt;
    return std::move(listed.listing);
}

void FolderListingAhead::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || !waiting_.empty(); });
        if (stop_)
            return;
        // The walk lists the folder it needs next itself; this thread takes the one
        // after that, so that it is done by the time the walk gets there.
        const auto next = waiting_.size() >= 2 ? waiting_.end() - 2 : waiting_.end() - 1;
        // With C, B and A waiting, A added last, B is taken; a single waiting folder is taken as
        // it is.
        const QString path = std::move(*next);
        waiting_.erase(next);
        busy_ = path;
        busy_dropped_ = false;
        lock.unlock();
        Listed listed = List(path);
        lock.lock();
        // The walk has already listed a dropped folder itself, so the result would only linger in
        // listed_.
        if (!busy_dropped_)
            listed_.insert(path, std::move(listed));
        busy_.clear();
        lock.unlock();
        changed_.notify_all();
        lock.lock();
    }
}

void FolderListingAhead::Expect(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    {
        const std::lock_guard lock(mutex_);
        waiting_.insert(waiting_.end(), paths.begin(), paths.end());
    }
    changed_.notify_all();
}

std::optional<FolderListing> FolderListingAhead::Take(const QString& path, bool expected) {
    if (!expected)
        return ListFolder(path, step_);
    std::unique_lock lock(mutex_);
    // The wait gives up the lock, which the worker needs to store its result.
    if (busy_ == path && !busy_dropped_)
        changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return busy_ != path; });
    const auto found = listed_.find(path);
    if (found != listed_.end()) {
        Listed listed = std::move(*found);
        listed_.erase(found);
        lock.unlock();
        return Entered(std::move(listed));
    }
    if (busy_ == path)
        busy_dropped_ = true; // not ready in time
    // Taking the path off waiting_ keeps the worker from listing it again. base() of a reverse
    // iterator points one element further on, hence the step by std::next before erasing.
    const auto waiting = std::find(waiting_.rbegin(), waiting_.rend(), path);
    if (waiting != waiting_.rend())
        waiting_.erase(std::next(waiting).base());
    lock.unlock();
    return ListFolder(path, step_);
}
