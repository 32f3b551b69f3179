#include "library/LibraryDatabase.h"

#include "library/BusySlot.h"
#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "library/RecordLists.h"

#include <iterator>
#include <optional>

namespace {

// Whether two rows belong to one group by a field (1 artist, 2 album): the
// sort's comparison, so that a group is always one run of rows.
bool SameGroup(const QString& a, const QString& b, int n) {
    return CompareRecordText(FieldView(a, n), FieldView(b, n)) == 0;
}

// Whether field n of the line holds exactly the decimal text of value, as
// StoreField would find it unchanged; saves making the text for every row.
bool FieldHolds(const QString& line, int n, int value) {
    char16_t digits[12];
    char16_t* const end = digits + std::size(digits);
    char16_t* first = end;
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        *--first = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--first = u'-';
    const std::optional<QStringView> field = RawFieldView(line, n);
    return field && *field == QStringView(first, end - first);
}

}  // namespace

LibraryDatabase::LibraryDatabase(LibraryStatusView& view) : view_(view) {
    LoadDefaultViewNames();
}

QStringList LibraryDatabase::DefaultViewNames() {
    QStringList names{QStringLiteral("~ New ~")};
    for (int view = 1; view <= 29; ++view)
        names.append(QStringLiteral("View ") + QString::number(view + 1));
    names.append(QStringLiteral("No Catg."));
    names.append(QStringLiteral("Defects"));
    return names;
}

bool LibraryDatabase::StoreField(int index, const QString& value, int n) {
    if (index < 0 || index >= records_.Count() || n < 1 || n > RecordFieldCount)
        return false;
    const QString& line = records_.At(index);
    QString changed = ReplaceField(line, value, n);
    if (changed.size() == line.size() && changed == line)
        return false;
    records_.SetLine(index, changed);
    if (n != 17)
        state_.SaveCountdown = SaveDelaySeconds;
    if (n <= 4) {
        state_.OrderCheckRequested = true;
        if (FieldView(records_.At(index), 17) == QLatin1String("1"))
            state_.ViewReloadPending = true;
    }
    return true;
}

bool LibraryDatabase::SetRecordField(int index, const QString& value, int n) {
    if (index >= 0 && index < records_.Count() && n >= 1 && n <= RecordFieldCount) {
        const QString& line = records_.At(index);
        // A TAB would shift the fields behind it, a CR or LF split the line at the next opening.
        if (HoldsFieldBreak(value)) {
            WriteEventLog(QStringLiteral("Field %1 of record %2 not changed - the value holds a TAB, CR "
                                         "or LF")
                              .arg(n)
                              .arg(GetField(line, 10)),
                          true);
            return false;
        }
        const QString changed = ReplaceField(line, value, n);
        // A line already past the limit may still shrink.
        if (changed.size() > line.size() && !WithinRecordLimit(changed)) {
            WriteEventLog(QStringLiteral("Field %1 of record %2 not changed - the record would be "
                                         "longer than %3 characters")
                              .arg(n)
                              .arg(GetField(line, 10))
                              .arg(MaxRecordTail),
                          true);
            return false;
        }
    }
    return StoreField(index, value, n);
}

int LibraryDatabase::FindRecordByKey(const QString& key) const {
    if (!state_.DatabaseOpen)
        return -1;
    return index_.Find(key);
}

void LibraryDatabase::RebuildKeyIndex() {
    const QList<int> duplicates = index_.Rebuild(records_.Lines());
    if (duplicates.isEmpty())
        return;
    for (int row : duplicates) {
        if (row >= 0 && row < records_.Count())
            records_.SetLine(row, QString());
    }
    records_.RemoveEmptyLines();
    state_.SortRequested = true;
    SortDatabase();
}

bool LibraryDatabase::CheckDatabaseOrder() {
    const QStringList& lines = records_.Lines();
    bool in_order = true;
    for (qsizetype row = 1; row < lines.size() && in_order; ++row)
        in_order = CompareRecordTextCase(lines[row], lines[row - 1]) >= 0;
    state_.OrderCheckRequested = false;
    state_.SortRequested = !in_order;
    return in_order;
}

void LibraryDatabase::SortDatabase() {
    if (before_sort_)
        before_sort_();
    BusySlot busy;
    const bool order_check = !state_.SortRequested && state_.OrderCheckRequested;
    if (order_check && CheckDatabaseOrder()) {
        // In order, but an artist or album may have changed: the groups may not.
        UpdateGroupRanges(false);
        return;
    }
    if (!state_.SortRequested)
        return;
    view_.ShowTempMessage(QStringLiteral("Sorting Database"), TempMsgForever, 0, MsgAlign::Centre,
                          InfoMsg);
    view_.SetLibraryStatusLED(LibraryLedRed);
    records_.SortLines();
    state_.SaveCountdown = SaveDelaySeconds;
    state_.SortRequested = false;
    state_.OrderCheckRequested = false;
    RebuildKeyIndex();
    view_.SetLibraryStatusLED(LibraryLedOrange);
    UpdateGroupRanges(true);
    view_.ClearTempMessage();
}

void LibraryDatabase::UpdateGroupRanges(bool show_progress) {
    const int count = records_.Count();
    const auto store = [this](int row, int value, int n) {
        if (!FieldHolds(records_.At(row), n, value))
            StoreField(row, QString::number(value), n);
    };
    int first_artist = 0, first_album = 0;
    for (int row = 0; row < count; ++row) {
        if (row == 0 || !SameGroup(records_.At(row), records_.At(row - 1), 1)) {
            first_artist = row;
            first_album = row;
        } else if (!SameGroup(records_.At(row), records_.At(row - 1), 2)) {
            first_album = row;
        }
        store(row, first_artist, 6);
        store(row, first_album, 8);
    }
    if (show_progress)
        view_.SetLibraryStatusLED(LibraryLedLime);
    int last_artist = count - 1, last_album = count - 1;
    for (int row = count - 1; row >= 0; --row) {
        if (row == count - 1 || !SameGroup(records_.At(row), records_.At(row + 1), 1)) {
            last_artist = row;
            last_album = row;
        } else if (!SameGroup(records_.At(row), records_.At(row + 1), 2)) {
            last_album = row;
        }
        store(row, last_artist, 7);
        store(row, last_album, 9);
    }
}
