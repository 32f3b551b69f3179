#pragma once
// Changes of a music file's bytes (its tags) that land whole or not at all.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// [Start, Start + OldLength) of the file becomes Bytes.
struct TFileEdit {
    int64_t Start = 0;
    int64_t OldLength = 0;
    QByteArray Bytes;
};

// Applies the edits (sorted, not overlapping, inside the file) as one whole. Bytes
// that would not change are left out first. When what is left is one run of bytes
// that keeps its length, or one run at the file's end, it is written in place by a
// single write (a failure writes the old bytes back); otherwise the new file is
// written beside the old one and renamed over it, so a failure or a kill leaves
// the old file whole. The modification time is kept. Returns an empty text on
// success, else the reason. User-interface thread only.
QString ApplyFileEdits(const QString& path, std::vector<TFileEdit> edits);

// Tests: while one exists, the writes of ApplyFileEdits fail once `bytes` bytes
// have been written, the bytes up to there written.
class ScopedFileEditFault {
public:
    explicit ScopedFileEditFault(int64_t bytes);
    ~ScopedFileEditFault();
    ScopedFileEditFault(const ScopedFileEditFault&) = delete;
    ScopedFileEditFault& operator=(const ScopedFileEditFault&) = delete;

private:
    int64_t saved_;
};
