#include "library/id3v2/FileEdits.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

constexpr qint64 kBlock = 16384;

// Bytes the writes may still take before the simulated failure; -1 without one.
int64_t g_fault_budget = -1;

// Writes through the test fault: past the budget only the bytes up to it go out.
bool Write(QFileDevice& out, const char* data, qint64 length) {
    qint64 allowed = length;
    if (g_fault_budget >= 0) {
        allowed = std::min<qint64>(length, g_fault_budget);
        g_fault_budget -= allowed;
    }
    if (allowed > 0 && out.write(data, allowed) != allowed)
        return false;
    return allowed == length;
}

bool Write(QFileDevice& out, const QByteArray& bytes) { return Write(out, bytes.constData(), bytes.size()); }

QString Reason(const QFileDevice& file) {
    return file.errorString().isEmpty() ? QStringLiteral("write failed") : file.errorString();
}

// Leaves out the bytes an edit would not change; false when nothing is left of it.
bool Trim(TFileEdit& edit, const QByteArray& old) {
    if (old == edit.Bytes)
        return false;
    const qsizetype common = std::min(old.size(), edit.Bytes.size());
    qsizetype front = 0;
    while (front < common && old[front] == edit.Bytes[front])
        ++front;
    qsizetype back = 0;
    if (old.size() == edit.Bytes.size()) {
        while (back < common - front && old[old.size() - 1 - back] == edit.Bytes[edit.Bytes.size() - 1 - back])
            ++back;
    }
    edit.Start += front;
    edit.OldLength -= front + back;
    edit.Bytes = edit.Bytes.mid(front, edit.Bytes.size() - front - back);
    return true;
}

// One write at the edit's place; on failure the old bytes go back.
QString WriteInPlace(const QString& path, const TFileEdit& edit, const QByteArray& old, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return file.errorString();
    const qint64 new_size = size - edit.OldLength + edit.Bytes.size();
    if (file.seek(edit.Start) && Write(file, edit.Bytes) && (new_size >= size || file.resize(new_size)))
        return {};
    const QString reason = Reason(file);
    // The write failed: the old bytes go back, written past any test fault.
    if (!file.seek(edit.Start) || file.write(old) != old.size() || !file.resize(size))
        return reason + QStringLiteral("; the old bytes could not be restored");
    return reason;
}

// What ends a write beside the file, with its reason.
struct WriteFailure {
    QString reason;
};

// The bytes of the new file, piece by piece: the old file's bytes between the edits,
// the edits' bytes at their places. Throws WriteFailure when the old file cannot be
// read, or at the test fault (after the bytes up to it).
class EditedFilePieces {
public:
    EditedFilePieces(QFile& in, const std::vector<TFileEdit>& edits, qint64 size)
        : in_(in), edits_(edits), size_(size) {}

    QByteArrayView Next() {
        if (failed_)
            throw WriteFailure{QStringLiteral("write failed")};
        for (;;) {
            const qint64 until = next_ < edits_.size() ? edits_[next_].Start : size_;
            if (position_ < until) {
                if (!in_.seek(position_) || (piece_ = in_.read(std::min(kBlock, until - position_))).isEmpty())
                    throw WriteFailure{in_.errorString()};
                position_ += piece_.size();
                return Budgeted(piece_);
            }
            if (next_ >= edits_.size())
                return {};
            const TFileEdit& edit = edits_[next_++];
            position_ = edit.Start + edit.OldLength;
            if (!edit.Bytes.isEmpty())
                return Budgeted(edit.Bytes);
        }
    }

private:
    // Past the fault's budget only the bytes up to it go out, and the next call fails.
    QByteArrayView Budgeted(QByteArrayView bytes) {
        if (g_fault_budget < 0)
            return bytes;
        const qint64 allowed = std::min<qint64>(bytes.size(), g_fault_budget);
        g_fault_budget -= allowed;
        failed_ = allowed < bytes.size();
        if (allowed == 0)
            throw WriteFailure{QStringLiteral("write failed")};
        return bytes.first(allowed);
    }

    QFile& in_;
    const std::vector<TFileEdit>& edits_;
    const qint64 size_;
    size_t next_ = 0;
    qint64 position_ = 0;
    QByteArray piece_;
    bool failed_ = false;
};

// The new file is written to a temporary beside it, named so that only this program
// takes it for its own, and renamed over it.
QString WriteBeside(const QString& path, const std::vector<TFileEdit>& edits, qint64 size,
                    const QDateTime& modified) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    EditedFilePieces pieces(in, edits, size);
    try {
        WriteFileAtomicallyInPieces(path, [&pieces] { return pieces.Next(); }, DiskWait::Wait, kTagWriteMark);
    } catch (const WriteFailure& failure) {
        return failure.reason.isEmpty() ? QStringLiteral("write failed") : failure.reason;
    } catch (const FileError& error) {
        return error.reason();
    }
    QFile written(path);
    if (written.open(QIODevice::ReadWrite))
        written.setFileTime(modified, QFileDevice::FileModificationTime);
    return {};
}

} // namespace

QString ApplyFileEdits(const QString& path, std::vector<TFileEdit> edits) {
    // What a killed write of this file left beside it.
    RemoveAtomicSaveLeftovers(path, kTagWriteMark);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const qint64 size = file.size();
    const QDateTime modified = QFileInfo(file).lastModified();

    std::vector<TFileEdit> runs;
    std::vector<QByteArray> olds;
    qint64 position = 0;
    for (TFileEdit& edit : edits) {
        if (edit.Start < position || edit.OldLength < 0 || edit.Start + edit.OldLength > size)
            return QStringLiteral("the changes do not fit the file");
        position = edit.Start + edit.OldLength;
        const int64_t first = edit.Start;
        QByteArray old;
        if (edit.OldLength > 0) {
            if (!file.seek(edit.Start) || (old = file.read(edit.OldLength)).size() != edit.OldLength)
                return file.errorString();
        }
        if (!Trim(edit, old))
            continue;
        olds.push_back(old.mid(edit.Start - first, edit.OldLength));
        runs.push_back(std::move(edit));
    }
    file.close();
    if (runs.empty())
        return {};

    const TFileEdit& only = runs.front();
    const bool in_place = runs.size() == 1 &&
                          (only.Bytes.size() == only.OldLength || only.Start + only.OldLength == size);
    QString reason;
    if (in_place) {
        reason = WriteInPlace(path, only, olds.front(), size);
        QFile touched(path);
        if (touched.open(QIODevice::ReadWrite))
            touched.setFileTime(modified, QFileDevice::FileModificationTime);
    } else {
        reason = WriteBeside(path, runs, size, modified);
    }
    return reason;
}

ScopedFileEditFault::ScopedFileEditFault(int64_t bytes) : saved_(g_fault_budget) { g_fault_budget = bytes; }

ScopedFileEditFault::~ScopedFileEditFault() { g_fault_budget = saved_; }
