#include "library/RecordLists.h"

#include "library/RecordFields.h"
#include "platform/TextCompare.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Length of the common beginning, never ending between the two halves of a
// surrogate pair. Equal characters weigh equally in both comparisons, so the
// order is decided by what follows.
qsizetype CommonStart(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* const pa = a.utf16();
    const char16_t* const pb = b.utf16();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Record lines share long beginnings: eight characters at a time.
    for (; n - i >= 8; i += 8) {
        const __m128i equal = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + i)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + i)));
        const unsigned mask = unsigned(_mm_movemask_epi8(equal));
        if (mask != 0xFFFFu) {
            i += std::countr_zero(~mask) / 2;
            break;
        }
    }
#endif
    // The rest, or nothing when the loop above stopped at a difference.
    i = std::mismatch(pa + i, pa + n, pb + i).first - pa;
    if (i > 0 && a[i - 1].isHighSurrogate())
        --i;
    return i;
}

QString Rest(QStringView text, qsizetype from) {
    return QString::fromRawData(text.data() + from, text.size() - from);
}

}  // namespace

int CompareRecordText(QStringView a, QStringView b) {
    const qsizetype start = CommonStart(a, b);
    return CompareText(Rest(a, start), Rest(b, start));
}

int CompareRecordTextCase(QStringView a, QStringView b) {
    const qsizetype start = CommonStart(a, b);
    return CompareTextCase(Rest(a, start), Rest(b, start));
}

int FindByField(const QStringList& list, int n, const QString& value) {
    qsizetype low = 0, high = list.size() - 1;
    while (low <= high) {
        const qsizetype mid = low + (high - low) / 2;
        const int order = CompareRecordText(FieldView(list[mid], n), value);
        if (order < 0) {
            low = mid + 1;
        } else if (order > 0) {
            high = mid - 1;
        } else {
            qsizetype first = mid;
            while (first > 0 && CompareRecordText(FieldView(list[first - 1], n), value) == 0)
                --first;
            return int(first);
        }
    }
    return -1;
}

std::optional<QStringList> SortByField(QStringList& list, int n, bool ignore_case, bool drop_equal,
                                       bool report) {
    const auto compare = ignore_case ? CompareRecordText : CompareRecordTextCase;
    std::vector<QStringView> fields;
    fields.reserve(list.size());
    for (const QString& line : list)
        fields.push_back(FieldView(line, n));
    std::vector<qsizetype> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort puts a line behind every equal line met before it, as
    // inserting the lines one by one would.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return compare(fields[a], fields[b]) < 0;
    });

    QStringList sorted;
    sorted.reserve(list.size());
    std::vector<std::pair<qsizetype, qsizetype>> skipped;  // dropped line, kept line
    size_t run_start = 0;  // first line of the current run of equal fields
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compare(fields[order[run_start]], fields[order[i]]) == 0) {
            // The kept line of an equal run is its first, the earliest in input order.
            if (drop_equal) {
                skipped.emplace_back(order[i], order[run_start]);
                continue;
            }
        } else {
            run_start = i;
        }
        sorted.append(list[order[i]]);
    }

    std::optional<QStringList> duplicates;
    if (report && drop_equal && !skipped.empty()) {
        std::sort(skipped.begin(), skipped.end());
        duplicates.emplace();
        for (const auto& [dropped, kept] : skipped) {
            duplicates->append(QStringLiteral("Using -\t") + list[kept]);
            duplicates->append(QStringLiteral("Skipped -\t") + list[dropped]);
        }
    }
    fields.clear();  // the views point into list
    list = sorted;
    return duplicates;
}
