#pragma once
// A file opened once for reading, whose head and tail are read up front in one
// pread each: the parsers of a music file read their headers, tags and trailers
// from memory, and a read outside both windows costs one more pread. One fstat
// gives the size, the date and the mode. Read-only; one thread at a time.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <sys/stat.h>

// What opening a file reads: the open descriptor, its facts and its two windows.
// Plain memory and a descriptor, so that one thread may open a file and hand it to
// another. Move-only; closes the descriptor when it goes.
class LoadedWindows {
public:
    // Bytes read from the start, and from the end.
    static constexpr qint64 kHeadSize = 64 * 1024;
    static constexpr qint64 kTailSize = 4 * 1024;

    LoadedWindows() = default;
    ~LoadedWindows();
    LoadedWindows(LoadedWindows&& other) noexcept;
    LoadedWindows& operator=(LoadedWindows&& other) noexcept;
    LoadedWindows(const LoadedWindows&) = delete;
    LoadedWindows& operator=(const LoadedWindows&) = delete;

    // Opens a regular file and reads its windows into this object's memory; false
    // (and nothing open) when the file cannot be opened, is no regular file, or the
    // first reads fail.
    bool Load(const QString& path);
    // Closes the descriptor; the windows keep their memory for the next Load.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    friend class FileWindows;
    void Swap(LoadedWindows& other) noexcept;

    int fd_ = -1;
    struct stat facts_ {};
    QByteArray head_;
    QByteArray tail_;
    qint64 tail_start_ = 0;
};

class FileWindows : public QIODevice {
public:
    static constexpr qint64 kHeadSize = LoadedWindows::kHeadSize;
    static constexpr qint64 kTailSize = LoadedWindows::kTailSize;
    // Bytes read at a time beyond the windows.
    static constexpr qint64 kSpillSize = 16 * 1024;

    FileWindows() = default;
    ~FileWindows() override;
    FileWindows(const FileWindows&) = delete;
    FileWindows& operator=(const FileWindows&) = delete;

    // Opens a regular file and reads its windows; false (and not open) when the
    // file cannot be opened, is no regular file, or the first reads fail.
    bool Open(const QString& path);
    // Takes over a file another thread opened (Load succeeded); loaded gets this
    // reader's old memory.
    void Adopt(LoadedWindows& loaded);
    // Hands the open file, with its windows, to into (which closes what it held),
    // leaving this reader closed.
    void Release(LoadedWindows& into);
    // Closes the file; the windows keep their memory for the next Open.
    void close() override;

    const struct stat& Facts() const { return file_.facts_; }
    // The owner may write it.
    bool OwnerWritable() const { return (file_.facts_.st_mode & S_IWUSR) != 0; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return file_.facts_.st_size; }

protected:
    qint64 readData(char* data, qint64 max_size) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    LoadedWindows file_;
    QByteArray spill_;
    qint64 spill_start_ = 0;
};
