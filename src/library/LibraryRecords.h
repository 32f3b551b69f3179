#pragma once
// The record table: one line of 53 TAB-ended fields per music file; row i is
// record index i. Kept sorted by the library (LibraryDatabase::SortDatabase),
// briefly ordered by key during a scan. Plain storage: changing one field of
// a row goes through LibraryDatabase::SetRecordField, which keeps the change
// state; the whole-line calls here leave that state to the caller.
// User-interface thread only.
#include <QString>
#include <QStringList>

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

private:
    QStringList lines_;
};
