#pragma once
// The sorted index of record keys: one line per record, the key (field 10), a
// TAB, the row in decimal and a TAB, so that a key's row is found by
// bisection. Stale after any change of row order until rebuilt.
#include <QList>
#include <QString>
#include <QStringList>

class KeyIndex {
public:
    // Builds the index from the record lines. Returns the rows whose key
    // equals (exactly) that of the index line before them: of two records
    // with one key, the one whose row number sorts later as text.
    QList<int> Rebuild(const QStringList& records);
    // Row of the record with this key (compared ignoring case), -1 when absent.
    int Find(const QString& key) const;

    const QStringList& Lines() const { return lines_; }
    int Count() const { return int(lines_.size()); }
    void Clear() { lines_.clear(); }

private:
    QStringList lines_;
};
