#include "library/audioinfo/FileInfoAhead.h"

#include "library/id3v2/Tid3v2tag.h"
#include "platform/FileWindows.h"

#include <algorithm>
#include <chrono>
#include <utility>

FileInfoAhead::FileInfoAhead(QStringList paths, int32_t scan_limit) : paths_(std::move(paths)) {
    ready_.reserve(size_t(kDepth));
    batch_.reserve(size_t(kDepth));
    // The caller keeps a core busy with what it does with each file. Reading and
    // parsing a file takes more than twice what the caller does with it; a fourth
    // thread only adds to the contention for the memory allocator.
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned threads = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u);
    for (unsigned i = 0; i < threads && i < unsigned(paths_.size()); ++i)
        workers_.emplace_back([this, scan_limit] { Run(scan_limit); });
}

FileInfoAhead::~FileInfoAhead() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void FileInfoAhead::Run(int32_t scan_limit) {
    // The thread's own readers and file, kept from file to file.
    TAudioInfo audio;
    audio.ScanLimit = scan_limit;
    TWAVFile wav;
    Tid3v2tag tag;
    FileInfoParser parser(audio, wav, tag);
    FileWindows file;
    std::unique_lock lock(mutex_);
    for (;;) {
        // Files the caller went past are not read.
        next_index_ = std::max(next_index_, next_take_.load());
        if (next_index_ >= next_take_.load() + kDepth) {
            ++workers_waiting_;
            changed_.wait(lock, [&] { return stop_ || next_index_ < next_take_.load() + kDepth / 2; });
            --workers_waiting_;
        }
        if (stop_ || next_index_ >= paths_.size())
            return;
        Entry entry;
        entry.index = next_index_++;
        lock.unlock();
        const QString& path = paths_[entry.index];
        if (file.Open(path)) {
            FileInfoRead& read = entry.read.emplace();
            read.understood = parser.Parse(&file, path, file.Facts(), read.info, read.log);
            file.close();
        }
        lock.lock();
        if (entry.index >= next_take_.load()) {
            ready_.push_back(std::move(entry));
            if (caller_waits_)
                changed_.notify_all();
        }
    }
}

void FileInfoAhead::Publish(qsizetype next_take) {
    next_take_.store(next_take);
    if (workers_waiting_.load() > 0) {
        const std::lock_guard lock(mutex_);
        if (next_index_ < next_take + kDepth / 2)
            changed_.notify_all();
    }
}

std::optional<FileInfoRead> FileInfoAhead::Take(const QString& path) {
    const qsizetype first = next_take_.load();
    const qsizetype end = std::min(paths_.size(), first + kDepth);
    qsizetype index = first;
    while (index < end && paths_[index] != path)
        ++index;
    if (index == end)
        return std::nullopt;
    const size_t slot = size_t(index % kDepth);
    if (fetched_index_[slot] != index) {
        std::unique_lock lock(mutex_);
        const auto done = [&] {
            return std::any_of(ready_.begin(), ready_.end(), [index](const Entry& e) { return e.index == index; });
        };
        if (!done()) {
            // A file not begun yet, or one whose thread lost its core on a busy
            // machine, would hold the caller up: it reads that file itself instead.
            const bool begun = index < next_index_;
            if (begun) {
                caller_waits_ = true;
                changed_.wait_for(lock, std::chrono::microseconds(kWaitUs), done);
                caller_waits_ = false;
            }
        }
        // Sorted out without the lock, which the threads wait for.
        batch_.swap(ready_);
        lock.unlock();
        for (Entry& entry : batch_) {
            // Files before this one were skipped: they are dropped below or never kept.
            if (entry.index < first)
                continue;
            const size_t at = size_t(entry.index % kDepth);
            fetched_[at] = std::move(entry.read);
            fetched_index_[at] = entry.index;
        }
        batch_.clear();
    }
    std::optional<FileInfoRead> taken;
    if (fetched_index_[slot] == index)
        taken = std::move(fetched_[slot]);
    // This file and the ones before it are done with.
    for (qsizetype done_index = first; done_index <= index; ++done_index) {
        const size_t at = size_t(done_index % kDepth);
        if (fetched_index_[at] == done_index) {
            fetched_[at].reset();
            fetched_index_[at] = -1;
        }
    }
    Publish(index + 1);
    return taken;
}
