#pragma once
// A file kept open for appending, for logs written a line at a time: each Append is
// one write to the system, so what was appended is in the file (and survives the
// process ending abruptly) when the call returns. Other writers of the same file
// append behind it, never over it. Move-only; one thread at a time.
#include <QByteArrayView>
#include <QString>

#include <optional>

class AppendFile {
public:
    // Opens path for appending, creating it (0666 less the umask) when it is missing.
    // IsOpen() tells whether that worked: it fails, for one, when the folder is missing.
    explicit AppendFile(const QString& path);
    ~AppendFile();
    AppendFile(AppendFile&& other) noexcept;
    AppendFile& operator=(AppendFile&& other) noexcept;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    // The size of the open file now, in bytes, whoever wrote it. Nothing when the file
    // is no longer in any folder (deleted, or replaced by another file of its name),
    // when it cannot be measured, or when it is not open.
    std::optional<qint64> CurrentSize() const;

    // Appends bytes whole; false when the system took fewer (a full disk) or none.
    bool Append(QByteArrayView bytes);

private:
    int fd_ = -1;
};
