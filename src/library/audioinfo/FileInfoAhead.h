#pragma once
// Reads, on threads of its own, the file infos of the files a caller is about to
// ask for one after another: while the caller works on one file, the next ones are
// opened and parsed, each thread with readers of its own. It reads at most kDepth files
// ahead of the one last taken. What the event log is to get is kept with each file
// and written by the caller, in its place among the caller's own lines.
#include "library/audioinfo/FileInfoParser.h"
#include "library/audioinfo/MyMpegInfo.h"

#include <QList>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct FileInfoRead {
    TMyMpegInfo info;                  // as parsed into a fresh info
    bool understood = false;           // MPEG audio or an accepted WAV file
    QList<FileInfoLogLine> log;
};

class FileInfoAhead {
public:
    static constexpr qsizetype kDepth = 64;
    // How long Take waits for a file a thread is reading before the caller reads
    // it itself: about what reading one takes.
    static constexpr int kWaitUs = 200;

    // Starts reading paths, in their order, on as many threads as the machine has
    // cores to spare, up to three; scan_limit: the MPEG reader's search limit.
    FileInfoAhead(QStringList paths, int32_t scan_limit);
    // Stops the threads once their current files are done.
    ~FileInfoAhead();
    FileInfoAhead(const FileInfoAhead&) = delete;
    FileInfoAhead& operator=(const FileInfoAhead&) = delete;

    // What was read of the file at path, when path is one of the next kDepth files
    // of the list and it could be opened; the files before it that were not asked
    // for are dropped. Nothing when path is not among them, when it could not be
    // opened (the caller's own try then gives the answer), or when it was not read
    // in time.
    std::optional<FileInfoRead> Take(const QString& path);

private:
    struct Entry {
        qsizetype index = 0;
        std::optional<FileInfoRead> read;
    };
    void Run(int32_t scan_limit);
    // Lets the threads know how far the caller got, waking them when they wait for room.
    void Publish(qsizetype next_take);

    const QStringList paths_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> ready_;  // files done and not yet fetched, in the order they were done
    qsizetype next_index_ = 0;  // the next file a thread takes up
    bool caller_waits_ = false;
    bool stop_ = false;
    // The first index the caller may still ask for, and the threads waiting for room:
    // read without the lock on the caller's side.
    std::atomic<qsizetype> next_take_{0};
    std::atomic<int> workers_waiting_{0};
    // The caller's own: files fetched from ready_ and not yet asked for, so that
    // the lock is taken once for several files. A file's slot is its index modulo
    // kDepth, as the files ahead lie within kDepth of the next one asked for; a
    // slot's index tells whose it is (-1: none).
    std::vector<std::optional<FileInfoRead>> fetched_ = std::vector<std::optional<FileInfoRead>>(kDepth);
    std::vector<qsizetype> fetched_index_ = std::vector<qsizetype>(kDepth, -1);
    // What was taken from ready_ at once; kept with its room, as is ready_.
    std::vector<Entry> batch_;
    std::vector<std::thread> workers_; // last: started when the rest is ready
};
