#include "library/LibraryRecords.h"

#include "library/RecordFields.h"
#include "library/RecordLists.h"

#include <algorithm>

QString LibraryRecords::GetField(int row, int n) const { return ::GetField(lines_[row], n); }

qint64 LibraryRecords::GetIntField(int row, int n) const { return ::GetIntField(lines_[row], n); }

int LibraryRecords::RemoveEmptyLines() {
    return int(lines_.removeIf([](const QString& line) { return line.isEmpty(); }));
}

void LibraryRecords::SortLines() {
    std::sort(lines_.begin(), lines_.end(),
              [](const QString& a, const QString& b) { return CompareRecordTextCase(a, b) < 0; });
}
