#pragma once
// The record table: one line of 53 TAB-ended fields per music file; row i is
// record index i. Kept sorted by the library (LibraryDatabase::SortDatabase),
// briefly ordered by key during a scan. Plain storage: changing one field of
// a row goes through LibraryDatabase::SetRecordField, which keeps the change
// state; the whole-line calls here leave that state to the caller.
// User-interface thread only.
#include "library/RecordFields.h"
#include "platform/ParallelParts.h"

#include <QString>
#include <QStringList>

#include <numeric>
#include <vector>

class LibraryRecords {
public:
    int Count() const { return int(lines_.size()); }
    bool IsEmpty() const { return lines_.isEmpty(); }
    // Row must lie in 0..Count()-1.
    const QString& At(int row) const { return lines_[row]; }
    // GetField / GetIntField of a row; row must lie in 0..Count()-1.
    QString GetField(int row, int n) const;
    qint64 GetIntField(int row, int n) const;

    // All lines, for work on the whole table (conversions, the scan's key
    // order, the utilities' rebuild).
    const QStringList& Lines() const { return lines_; }
    QStringList& Lines() { return lines_; }

    void Append(const QString& line) { lines_.append(line); }
    // Stores a whole record line in place of a row (track editor, utilities).
    void SetLine(int row, const QString& line) { lines_[row] = line; }
    void Clear() { lines_.clear(); }
    // Removes every empty line; returns how many went.
    int RemoveEmptyLines();
    // Orders the rows by whole lines: CompareText, ties broken by case.
    void SortLines();
    // The sum of of_line(line) over every row, taken in parts of at least min_part
    // rows at once: a start-up adds a field up over the whole table.
    template <class OfLine>
    qint64 SumOverLines(qsizetype min_part, const OfLine& of_line) const;

private:
    QStringList lines_;
};

template <class OfLine>
qint64 LibraryRecords::SumOverLines(qsizetype min_part, const OfLine& of_line) const {
    std::vector<qint64> sums(static_cast<size_t>(PartCount(lines_.size(), min_part)), 0);
    RunInParts(lines_.size(), min_part, [&](int part, qsizetype begin, qsizetype end) {
        qint64 sum = 0;
        for (qsizetype row = begin; row < end; ++row) {
            FetchLineAhead(lines_, row, end);
            sum += of_line(lines_[row]);
        }
        sums[size_t(part)] = sum;
    });
    return std::accumulate(sums.begin(), sums.end(), qint64(0));
}
