#include "library/LibraryRecords.h"

#include "library/RecordFields.h"
#include "library/RecordLists.h"
#include "platform/TextCompare.h"

#include <algorithm>
#include <cstring>
#include <vector>

QString LibraryRecords::GetField(int row, int n) const { return ::GetField(lines_[row], n); }

qint64 LibraryRecords::GetIntField(int row, int n) const { return ::GetIntField(lines_[row], n); }

int LibraryRecords::RemoveEmptyLines() {
    return int(lines_.removeIf([](const QString& line) { return line.isEmpty(); }));
}

namespace {

// The first characters of a line, each as its place in the folded order
// (FoldedAsciiRank), up to the first character beyond ASCII: two lines whose
// keys differ are ordered by memcmp of the keys, as CompareRecordTextCase
// orders them. Found once per line instead of once per comparison.
constexpr qsizetype SortKeyLength = 80;

struct SortEntry {
    quint64 head;         // the first 8 key bytes, first in the highest; with 8 at least
    qsizetype key_start;  // in the key bytes
    int key_size;
    bool whole;  // the key is the whole line
    int row;
};

}  // namespace

void LibraryRecords::SortLines() {
    const qsizetype count = lines_.size();
    std::vector<SortEntry> entries;
    entries.reserve(size_t(count));
    qsizetype total = 0;
    for (const QString& line : lines_)
        total += std::min(line.size(), SortKeyLength);
    std::vector<unsigned char> keys(static_cast<size_t>(total));
    qsizetype at = 0;
    for (qsizetype row = 0; row < count; ++row) {
        const QString& line = lines_[row];
        const char16_t* const text = reinterpret_cast<const char16_t*>(line.constData());
        const qsizetype most = std::min(line.size(), SortKeyLength);
        unsigned char* const out = keys.data() + at;
        const qsizetype i = FoldedAsciiRanks(text, most, out);
        quint64 head = 0;
        if (i >= 8)
            for (int b = 0; b < 8; ++b)
                head = head << 8 | out[b];
        entries.push_back({head, at, int(i), i == line.size(), int(row)});
        at += i;
    }
    const unsigned char* const key_bytes = keys.data();
    std::sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
        // Most lines differ in their first bytes: told apart without a look
        // at the key bytes, which lie all over memory.
        if (a.head != b.head && a.key_size >= 8 && b.key_size >= 8)
            return a.head < b.head;
        const int common = std::min(a.key_size, b.key_size);
        if (common > 0) {
            const int order = std::memcmp(key_bytes + a.key_start, key_bytes + b.key_start, size_t(common));
            if (order != 0)
                return order < 0;
        }
        // A whole line that is the beginning of the other (folded) sorts first.
        if (a.whole && common == a.key_size && b.key_size > common)
            return true;
        if (b.whole && common == b.key_size && a.key_size > common)
            return false;
        return CompareRecordTextCase(lines_[a.row], lines_[b.row]) < 0;
    });
    QStringList sorted;
    sorted.reserve(count);
    for (const SortEntry& entry : entries)
        sorted.append(std::move(lines_[entry.row]));
    lines_ = std::move(sorted);
}
