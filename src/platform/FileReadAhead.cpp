/*
 * Runs a worker thread that loads listed files in order into a queue, from which Take hands them
 * to the caller. One mutex guards the queue, the returned files and the two positions, next_take_
 * and done_, that tell each side how far the other has come. Loading happens outside the lock.
 * Files passed to GiveBack go back to the worker, which loads later paths into them.
 */
#include "platform/FileReadAhead.h"

#include <chrono>
#include <utility>

FileReadAhead::FileReadAhead(QStringList paths) : paths_(std::move(paths)), worker_([this] { Run(); }) {}

FileReadAhead::~FileReadAhead() {
    {
        // Setting the flag under the mutex keeps the worker from missing it between testing its
        // condition and falling asleep. The join must finish before the members that Run uses are
        // destroyed.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void FileReadAhead::Run() {
    for (qsizetype index = 0; index < paths_.size(); ++index) {
        Entry entry;
        entry.index = index;
        {
            std::unique_lock lock(mutex_);
            if (index >= next_take_ + kDepth) {
                worker_waits_ = true;
                // Waiting for half the room lets the worker load in runs instead of waking for
                // each file taken. Stopped at index 64, it resumes once next_take_ reaches 33 and
                // can then go on through index 96.
                changed_.wait(lock, [&] { return stop_ || index < next_take_ + kDepth / 2; });
                worker_waits_ = false;
            }
            if (stop_)
                return;
            if (index < next_take_) {
                // The caller went past it already.
                done_ = index + 1;
                continue;
            }
            if (!returned_.empty()) {
                entry.file = std::move(returned_.back());
                returned_.pop_back();
            }
        }
        // Load closes what a returned file still held first.
        entry.opened = entry.file.Load(paths_[index]);
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            ready_.push_back(std::move(entry));
            done_ = index + 1;
            wake = caller_waits_;
        }
        if (wake)
            changed_.notify_all();
    }
}

bool FileReadAhead::Take(const QString& path, FileWindows& file) {
    std::unique_lock lock(mutex_);
    const qsizetype end = std::min(paths_.size(), next_take_ + kDepth);
    qsizetype index = next_take_;
    while (index < end && paths_[index] != path)
        ++index;
    if (index == end)
        return false;
    bool ready = done_ > index;
    if (!ready) {
        caller_waits_ = true;
        ready = changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return done_ > index; });
        caller_waits_ = false;
    }
    // The position moves on even after a timeout or a failed opening, so that file cannot be asked
    // for again. If the worker finishes it late, the loop below drops it in a later call.
    next_take_ = index + 1;
    while (!ready_.empty() && ready_.front().index < index)
        ready_.pop_front();
    bool taken = false;
    if (ready && !ready_.empty() && ready_.front().index == index) {
        if (ready_.front().opened) {
            file.Adopt(ready_.front().file);
            taken = true;
        }
        ready_.pop_front();
    }
    // This is the worker's own wait condition: while it sleeps, done_ equals the index it is
    // waiting to load.
    const bool wake = worker_waits_ && done_ < next_take_ + kDepth / 2;
    lock.unlock();
    if (wake)
        changed_.notify_all();
    return taken;
}

void FileReadAhead::GiveBack(FileWindows& file) {
    LoadedWindows loaded;
    file.Release(loaded);
    std::unique_lock lock(mutex_);
    // Once the thread is through, or too far behind, the caller closes its files.
    if (done_ == paths_.size() || qsizetype(returned_.size()) >= kDepth) {
        // Closing happens after unlocking so that the worker is not held up by it.
        lock.unlock();
        loaded.Close();
        return;
    }
    returned_.push_back(std::move(loaded));
}
