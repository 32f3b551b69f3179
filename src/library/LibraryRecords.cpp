#include "library/LibraryRecords.h"

#include "library/RecordFields.h"
#include "library/RecordLists.h"
#include "platform/TextCompare.h"

#include <algorithm>
#include <vector>

QString LibraryRecords::GetField(int row, int n) const { return ::GetField(lines_[row], n); }

qint64 LibraryRecords::GetIntField(int row, int n) const { return ::GetIntField(lines_[row], n); }

int LibraryRecords::RemoveEmptyLines() {
    return int(lines_.removeIf([](const QString& line) { return line.isEmpty(); }));
}

namespace {

// A row and the places of its first eight characters in the folded order, one
// byte each (0 past the end of the line), up to the first character beyond
// ASCII: most pairs of lines are ordered by these alone, without reading the
// lines themselves.
struct SortKey {
    quint64 prefix;
    int known;  // characters in prefix
    int row;
};

SortKey MakeSortKey(const QString& line, int row) {
    SortKey key{0, 8, row};
    const char16_t* const text = reinterpret_cast<const char16_t*>(line.constData());
    for (int i = 0; i < 8; ++i) {
        quint64 place = 0;
        if (i < line.size()) {
            if (text[i] >= 0x80) {
                key.known = i;
                break;
            }
            place = quint64(FoldedAsciiRank(text[i])) + 1;
        }
        key.prefix |= place << (56 - 8 * i);
    }
    return key;
}

}  // namespace

void LibraryRecords::SortLines() {
    std::vector<SortKey> keys;
    keys.reserve(lines_.size());
    for (qsizetype row = 0; row < lines_.size(); ++row)
        keys.push_back(MakeSortKey(lines_[row], int(row)));
    std::sort(keys.begin(), keys.end(), [this](const SortKey& a, const SortKey& b) {
        // Characters whose places differ decide the order; equal places leave
        // it to the whole lines.
        const int known = std::min(a.known, b.known);
        if (known > 0) {
            const int shift = 64 - 8 * known;
            const quint64 pa = shift == 0 ? a.prefix : a.prefix >> shift;
            const quint64 pb = shift == 0 ? b.prefix : b.prefix >> shift;
            if (pa != pb)
                return pa < pb;
        }
        return CompareRecordTextCase(lines_[a.row], lines_[b.row]) < 0;
    });
    QStringList sorted;
    sorted.reserve(lines_.size());
    for (const SortKey& key : keys)
        sorted.append(std::move(lines_[key.row]));
    lines_ = std::move(sorted);
}
