#include "library/KeyIndex.h"

#include "library/RecordFields.h"
#include "library/RecordLists.h"
#include "platform/TextCompare.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Whether row a's decimal text sorts before row b's: the order of rows with
// equal keys in Lines(), where "10" comes before "9".
bool RowTextLess(int a, int b) {
    char text_a[16] = {}, text_b[16] = {};
    std::to_chars(text_a, text_a + sizeof text_a - 1, a);
    std::to_chars(text_b, text_b + sizeof text_b - 1, b);
    return std::strcmp(text_a, text_b) < 0;
}

}  // namespace

void KeyIndex::Clear() {
    keys_.clear();
    starts_.clear();
    entries_.clear();
    slots_.clear();
}

size_t KeyIndex::Probe(QStringView key, quint64 hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const int entry = slots_[slot];
        if (entry < 0)
            return slot;
        if (entries_[entry].hash != hash)
            continue;
        const QStringView stored = RowKey(entries_[entry].row);
        if (stored == key || CompareRecordText(stored, key) == 0)
            return slot;
    }
}

QList<int> KeyIndex::Rebuild(const QStringList& records) {
    Clear();
    const qsizetype count = records.size();
    std::vector<QStringView> views;
    views.reserve(count);
    qsizetype total = 0;
    for (const QString& line : records) {
        views.push_back(FieldView(line, Field::DbKey));
        total += views.back().size();
    }
    keys_.resize(total);
    starts_.reserve(count + 1);
    starts_.push_back(0);
    char16_t* out = reinterpret_cast<char16_t*>(keys_.data());
    for (const QStringView key : views) {
        std::copy(key.utf16(), key.utf16() + key.size(), out);
        out += key.size();
        starts_.push_back(starts_.back() + key.size());
    }

    size_t capacity = 16;
    while (capacity < size_t(count) * 2)
        capacity *= 2;
    slots_.assign(capacity, -1);
    entries_.reserve(count);
    // The rows of each entry, chained in row order, for the duplicate check.
    std::vector<int> first_row, last_row, next_row(count, -1);
    bool shared = false;
    for (int row = 0; row < count; ++row) {
        const QStringView key = RowKey(row);
        const quint64 hash = FoldedTextHash(key);
        const size_t slot = Probe(key, hash);
        if (slots_[slot] < 0) {
            slots_[slot] = int(entries_.size());
            entries_.push_back({hash, row});
            first_row.push_back(row);
            last_row.push_back(row);
            continue;
        }
        const int entry = slots_[slot];
        next_row[last_row[entry]] = row;
        last_row[entry] = row;
        if (RowTextLess(row, entries_[entry].row))
            entries_[entry].row = row;
        shared = true;
    }

    QList<int> duplicates;
    if (!shared)
        return duplicates;
    std::vector<int> rows;
    for (size_t entry = 0; entry < entries_.size(); ++entry) {
        if (next_row[first_row[entry]] < 0)
            continue;
        rows.clear();
        for (int row = first_row[entry]; row >= 0; row = next_row[row])
            rows.push_back(row);
        std::sort(rows.begin(), rows.end(), RowTextLess);
        for (size_t i = 1; i < rows.size(); ++i) {
            if (RowKey(rows[i]) == RowKey(rows[i - 1]))
                duplicates.append(rows[i]);
        }
    }
    std::sort(duplicates.begin(), duplicates.end());
    return duplicates;
}

int KeyIndex::Find(QStringView key) const {
    if (slots_.empty())
        return -1;
    const int entry = slots_[Probe(key, FoldedTextHash(key))];
    return entry < 0 ? -1 : entries_[entry].row;
}

QStringList KeyIndex::Lines() const {
    QStringList lines;
    lines.reserve(Count());
    for (int row = 0; row < Count(); ++row) {
        const QStringView key = RowKey(row);
        QString line;
        line.reserve(key.size() + 12);
        line.append(key).append(QLatin1Char('\t')).append(QString::number(row)).append(QLatin1Char('\t'));
        lines.append(line);
    }
    std::sort(lines.begin(), lines.end(),
              [](const QString& a, const QString& b) { return CompareRecordTextCase(a, b) < 0; });
    return lines;
}
