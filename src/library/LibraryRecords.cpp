#include "library/LibraryRecords.h"

#include "library/RecordFields.h"
#include "library/RecordLists.h"
#include "platform/ParallelParts.h"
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

constexpr qsizetype kSortPart = 4096;

// Sorts the parts at once, then merges them pairwise, each round's pairs at once.
template <typename Less>
void SortInParts(std::vector<SortEntry>& entries, const Less& less) {
    const qsizetype count = qsizetype(entries.size());
    const int parts = PartCount(count, kSortPart);
    std::vector<qsizetype> bounds;
    RunInParts(count, kSortPart, [&](int, qsizetype begin, qsizetype end) {
        std::sort(entries.begin() + begin, entries.begin() + end, less);
    });
    for (int part = 0; part <= parts; ++part)
        bounds.push_back(count * part / parts);
    std::vector<SortEntry> merged(entries.size());
    while (bounds.size() > 2) {
        const qsizetype pairs = qsizetype(bounds.size()) / 2;
        // With an odd number of parts, the last pair is the last part and
        // nothing: it is copied over as it is.
        RunInParts(pairs, 1, [&](int, qsizetype first, qsizetype last) {
            for (qsizetype pair = first; pair < last; ++pair) {
                const auto a = entries.begin() + bounds[size_t(2 * pair)];
                const auto b = entries.begin() + bounds[size_t(2 * pair + 1)];
                const auto end = 2 * pair + 2 < qsizetype(bounds.size())
                                     ? entries.begin() + bounds[size_t(2 * pair + 2)] : entries.end();
                std::merge(a, b, b, end, merged.begin() + (a - entries.begin()), less);
            }
        });
        entries.swap(merged);
        std::vector<qsizetype> next;
        for (size_t i = 0; i < bounds.size(); i += 2)
            next.push_back(bounds[i]);
        if (next.back() != count)
            next.push_back(count);
        bounds = std::move(next);
    }
}

}  // namespace

void LibraryRecords::SortLines() {
    const qsizetype count = lines_.size();
    // Each line's key bytes in a place of their own, so that the parts can
    // make them at once.
    std::vector<qsizetype> key_starts(size_t(count) + 1, 0);
    for (qsizetype row = 0; row < count; ++row)
        key_starts[size_t(row) + 1] = key_starts[size_t(row)] + std::min(lines_[row].size(), SortKeyLength);
    std::vector<unsigned char> keys(static_cast<size_t>(key_starts.back()));
    std::vector<SortEntry> entries(static_cast<size_t>(count));
    RunInParts(count, kSortPart, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype row = begin; row < end; ++row) {
            const QString& line = lines_[row];
            const char16_t* const text = reinterpret_cast<const char16_t*>(line.constData());
            const qsizetype at = key_starts[size_t(row)];
            unsigned char* const out = keys.data() + at;
            const qsizetype i = FoldedAsciiRanks(text, key_starts[size_t(row) + 1] - at, out);
            quint64 head = 0;
            if (i >= 8)
                for (int b = 0; b < 8; ++b)
                    head = head << 8 | out[b];
            entries[size_t(row)] = {head, at, int(i), i == line.size(), int(row)};
        }
    });
    const unsigned char* const key_bytes = keys.data();
    const auto less = [&](const SortEntry& a, const SortEntry& b) {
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
    };
    SortInParts(entries, less);

    QStringList sorted(count);
    QString* const from = lines_.data();
    QString* const to = sorted.data();
    RunInParts(count, kSortPart, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i)
            to[i] = std::move(from[entries[size_t(i)].row]);
    });
    lines_ = std::move(sorted);
}
