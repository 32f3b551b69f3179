#include "library/KeyIndex.h"

#include "library/RecordFields.h"
#include "library/RecordLists.h"
#include "platform/LargeBuffer.h"
#include "platform/ParallelParts.h"
#include "platform/TextCompare.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

namespace {

constexpr qsizetype kIndexPart = 4096;
constexpr int kAhead = 8;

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

KeyIndex::KeyPlace KeyIndex::PlaceOf(const QString& line, QStringView key) {
    if (key.isEmpty())
        return {FoldedTextHash(key), 0, 0};
    return {FoldedTextHash(key), qint32(key.data() - line.constData()), qint32(key.size())};
}

QList<int> KeyIndex::Rebuild(const QStringList& records, const std::vector<KeyPlace>* places) {
    Clear();
    const qsizetype count = records.size();
    // Each row's key is found and hashed in parts at once, then copied, in
    // parts again, one after the other into keys_.
    LargeArray<const QChar*> keys(count);
    LargeArray<quint64> hashes(count);
    starts_.assign(size_t(count) + 1, 0);
    RunInParts(count, kIndexPart, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype row = begin; row < end; ++row) {
            if (places) {
                const KeyPlace& place = (*places)[size_t(row)];
                keys[row] = records[row].constData() + place.start;
                hashes[row] = place.hash;
                starts_[size_t(row) + 1] = place.size;
                continue;
            }
            FetchLineAhead(records, row, end);
            const QStringView key = FieldView(records[row], Field::DbKey);
            keys[row] = key.data();
            hashes[row] = FoldedTextHash(key);
            starts_[size_t(row) + 1] = key.size();
        }
    });
    std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
    keys_.resize(starts_.back());
    QChar* const key_text = keys_.data();
    RunInParts(count, kIndexPart, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype row = begin; row < end; ++row)
            std::copy(keys[row], keys[row] + (starts_[size_t(row) + 1] - starts_[size_t(row)]),
                      key_text + starts_[size_t(row)]);
    });

    size_t capacity = 16;
    while (capacity < size_t(count) * 2)
        capacity *= 2;
    slots_.assign(capacity, -1);
    entries_.reserve(count);
    // Rows whose key an earlier row holds, each with its entry: the first
    // row of an entry is put in with its first repeat.
    std::vector<std::pair<int, int>> repeats;
    std::vector<bool> repeated;  // by entry; made at the first repeat
    for (int row = 0; row < count; ++row) {
        const quint64 hash = hashes[row];
        // The slots of the rows a few ahead are fetched while this row's are
        // looked at: the table is far larger than a cache.
        if (row + kAhead < count)
            __builtin_prefetch(&slots_[hashes[row + kAhead] & (capacity - 1)]);
        const QStringView key = RowKey(row);
        const size_t slot = Probe(key, hash);
        if (slots_[slot] < 0) {
            slots_[slot] = int(entries_.size());
            entries_.push_back({hash, row});
            continue;
        }
        const int entry = slots_[slot];
        if (repeated.empty())
            repeated.resize(size_t(count));
        if (!repeated[size_t(entry)]) {
            repeated[size_t(entry)] = true;
            repeats.emplace_back(entry, entries_[entry].row);
        }
        repeats.emplace_back(entry, row);
        if (RowTextLess(row, entries_[entry].row))
            entries_[entry].row = row;
    }

    QList<int> duplicates;
    if (repeats.empty())
        return duplicates;
    // By entry, then rows in the order of their text: the order Lines() gives.
    std::stable_sort(repeats.begin(), repeats.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : RowTextLess(a.second, b.second);
    });
    for (size_t i = 1; i < repeats.size(); ++i) {
        if (repeats[i].first == repeats[i - 1].first && RowKey(repeats[i].second) == RowKey(repeats[i - 1].second))
            duplicates.append(repeats[i].second);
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
