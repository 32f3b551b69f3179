#include "library/RecordLists.h"

#include "library/RecordFields.h"
#include "platform/TextCompare.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// A QString over the field's characters, without a copy; valid while line lives.
QString RawField(const QString& line, int n) {
    const QStringView view = FieldView(line, n);
    return QString::fromRawData(view.data(), view.size());
}

}  // namespace

int FindByField(const QStringList& list, int n, const QString& value) {
    qsizetype low = 0, high = list.size() - 1;
    while (low <= high) {
        const qsizetype mid = low + (high - low) / 2;
        const int order = CompareText(RawField(list[mid], n), value);
        if (order < 0) {
            low = mid + 1;
        } else if (order > 0) {
            high = mid - 1;
        } else {
            qsizetype first = mid;
            while (first > 0 && CompareText(RawField(list[first - 1], n), value) == 0)
                --first;
            return int(first);
        }
    }
    return -1;
}

std::optional<QStringList> SortByField(QStringList& list, int n, bool ignore_case, bool drop_equal,
                                       bool report) {
    const auto compare = ignore_case ? CompareText : CompareTextCase;
    std::vector<QString> fields;
    fields.reserve(list.size());
    for (const QString& line : list)
        fields.push_back(RawField(line, n));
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
    fields.clear();  // the raw fields point into list
    list = sorted;
    return duplicates;
}
