#pragma once
// The index of record keys (field 10): a hash table on the case-folded key, so
// that a key's row is found without a search of the table. Keys are equal when
// CompareText finds them equal; of several records with keys equal that way,
// the index gives the one whose row number sorts first as text (the first of
// them in the sorted key list Lines() shows). Holds copies of the keys: stale
// after any change of row order or key until rebuilt.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class KeyIndex {
public:
    // Where a line's key (its FieldView of field 10) lies, and its hash.
    struct KeyPlace {
        quint64 hash;
        qint32 start;
        qint32 size;
    };
    static KeyPlace PlaceOf(const QString& line, QStringView key);

    // Builds the index from the record lines. Returns, in ascending order, the
    // rows whose key equals (exactly) that of the line before them in Lines():
    // of two records with one key, the one whose row number sorts later as text.
    // places, when given, holds PlaceOf of every row's line (or of one whose
    // fields up to 10 were the same), found while the lines were read.
    QList<int> Rebuild(const QStringList& records, const std::vector<KeyPlace>* places = nullptr);
    // Row of the record with this key (compared ignoring case), -1 when absent.
    int Find(QStringView key) const;
    int Find(const QString& key) const { return Find(QStringView(key)); }

    // The keys as a sorted list: the key, a TAB, the row in decimal and a TAB
    // for every record, ordered by CompareTextCase. Made when asked for.
    QStringList Lines() const;
    int Count() const { return starts_.empty() ? 0 : int(starts_.size() - 1); }
    void Clear();

private:
    struct Entry {
        quint64 hash;  // of the folded key
        int row;       // the row Find gives
    };
    QStringView RowKey(qsizetype row) const {
        return QStringView(keys_).mid(starts_[row], starts_[row + 1] - starts_[row]);
    }
    // Slot of the entry whose key equals key, or the empty slot where it belongs.
    size_t Probe(QStringView key, quint64 hash) const;

    QString keys_;                  // every row's key, one after the other
    std::vector<qsizetype> starts_; // of each row's key in keys_, and the end
    std::vector<Entry> entries_;    // one for each distinct key
    std::vector<int> slots_;        // entry number or -1; size a power of two
};
