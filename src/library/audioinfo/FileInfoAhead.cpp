#include "library/audioinfo/FileInfoAhead.h"

#include "library/id3v2/Tid3v2tag.h"
#include "platform/FileWindows.h"

#include <algorithm>
#include <chrono>
#include <utility>

FileInfoAhead::FileInfoAhead(QStringList paths, int32_t scan_limit) : paths_(std::move(paths)) {
    // The caller keeps a core busy with what it does with each file.
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned threads = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 2u);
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
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(mutex_);
            // Files the caller went past are not read.
            next_index_ = std::max(next_index_, next_take_);
            if (next_index_ >= next_take_ + kDepth) {
                ++workers_waiting_;
                changed_.wait(lock, [&] { return stop_ || next_index_ < next_take_ + kDepth / 2; });
                --workers_waiting_;
            }
            if (stop_ || next_index_ >= paths_.size())
                return;
            entry.index = next_index_++;
        }
        const QString& path = paths_[entry.index];
        if (file.Open(path)) {
            FileInfoRead& read = entry.read.emplace();
            read.understood = parser.Parse(&file, path, file.Facts(), read.info, read.log);
            // The tags are read of MPEG audio only.
            read.tags_read = read.info.FileType == QLatin1String("MPEG");
            file.close();
        }
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            if (entry.index >= next_take_) {
                ready_.push_back(std::move(entry));
                wake = caller_waits_;
            }
        }
        if (wake)
            changed_.notify_all();
    }
}

std::optional<FileInfoRead> FileInfoAhead::Take(const QString& path) {
    std::unique_lock lock(mutex_);
    const qsizetype end = std::min(paths_.size(), next_take_ + kDepth);
    qsizetype index = next_take_;
    while (index < end && paths_[index] != path)
        ++index;
    if (index == end)
        return std::nullopt;
    const auto done = [&] {
        return std::find_if(ready_.begin(), ready_.end(), [&](const Entry& e) { return e.index == index; });
    };
    auto found = done();
    if (found == ready_.end()) {
        caller_waits_ = true;
        changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return (found = done()) != ready_.end(); });
        caller_waits_ = false;
    }
    std::optional<FileInfoRead> taken;
    if (found != ready_.end())
        taken = std::move(found->read);
    // This file and the ones before it are done with.
    next_take_ = index + 1;
    ready_.erase(std::remove_if(ready_.begin(), ready_.end(), [&](const Entry& e) { return e.index < next_take_; }),
                 ready_.end());
    const bool wake = workers_waiting_ > 0 && next_index_ < next_take_ + kDepth / 2;
    lock.unlock();
    if (wake)
        changed_.notify_all();
    return taken;
}
