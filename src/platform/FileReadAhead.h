#pragma once
// Opens and reads, on a thread of its own, the files a caller is about to read one
// after another: while the caller works on one file, the next ones are opened and
// their windows read, so that waiting for the system overlaps that work. It reads
// at most kDepth files ahead of the one last taken, and the files given back are
// closed on that thread too, their memory used for the next ones.
#include "platform/FileWindows.h"

#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class FileReadAhead {
public:
    static constexpr qsizetype kDepth = 64;
    // How long Take waits for one file before the caller opens it itself.
    static constexpr int kWaitMs = 5000;

    // Starts reading paths, in their order.
    explicit FileReadAhead(QStringList paths);
    // Stops the thread once its current file is done, and closes what was not taken.
    ~FileReadAhead();
    FileReadAhead(const FileReadAhead&) = delete;
    FileReadAhead& operator=(const FileReadAhead&) = delete;

    // Hands the file at path over to file, opened, when path is one of the next
    // kDepth files of the list; the files before it that were not asked for are
    // dropped. False, with file untouched, when path is not among them, when its
    // opening failed (the caller's own try gives the same answer), or when it was
    // not ready in time.
    bool Take(const QString& path, FileWindows& file);
    // Takes file (taken or not), closed on the thread; file is left closed.
    void GiveBack(FileWindows& file);

private:
    struct Entry {
        qsizetype index = 0;
        LoadedWindows file;
        bool opened = false;
    };
    void Run();

    const QStringList paths_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> ready_;             // in list order
    std::vector<LoadedWindows> returned_; // to be closed, their memory reused
    qsizetype next_take_ = 0;             // the first index the caller may still ask for
    qsizetype done_ = 0;                  // files the thread has finished
    // Who sleeps on changed_, so that the other wakes it only when there is cause:
    // the thread once half the room is free again, the caller when its file is done.
    bool worker_waits_ = false;
    bool caller_waits_ = false;
    bool stop_ = false;
    std::thread worker_;                  // last: started when the rest is ready
};
