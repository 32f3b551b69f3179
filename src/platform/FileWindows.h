#pragma once
// A file opened once for reading, whose head and tail are read up front in one
// pread each: the parsers of a music file read their headers, tags and trailers
// from memory, and a read outside both windows costs one more pread. One fstat
// gives the size, the date and the mode. Read-only; one thread at a time.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <sys/stat.h>

class FileWindows : public QIODevice {
public:
    // Bytes read from the start, and from the end, at Open.
    static constexpr qint64 kHeadSize = 64 * 1024;
    static constexpr qint64 kTailSize = 4 * 1024;
    // Bytes read at a time beyond the windows.
    static constexpr qint64 kSpillSize = 16 * 1024;

    FileWindows() = default;
    ~FileWindows() override;
    FileWindows(const FileWindows&) = delete;
    FileWindows& operator=(const FileWindows&) = delete;

    // Opens a regular file and reads its windows; false (and not open) when the
    // file cannot be opened, is no regular file, or the first reads fail.
    bool Open(const QString& path);
    // Closes the file; the windows keep their memory for the next Open.
    void close() override;

    const struct stat& Facts() const { return facts_; }
    // The owner may write it.
    bool OwnerWritable() const { return (facts_.st_mode & S_IWUSR) != 0; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return facts_.st_size; }

protected:
    qint64 readData(char* data, qint64 max_size) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Copies from a window that holds [position, position + length); false when it does not.
    static bool CopyFrom(const QByteArray& window, qint64 window_start, qint64 position, char* data,
                         qint64 length);
    bool ReadWindow(QByteArray& window, qint64& window_start, qint64 position, qint64 length);

    int fd_ = -1;
    struct stat facts_ {};
    QByteArray head_;
    QByteArray tail_;
    qint64 tail_start_ = 0;
    QByteArray spill_;
    qint64 spill_start_ = 0;
};
