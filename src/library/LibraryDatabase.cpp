/*
 * Keeps the record lines, the key index and the pending-change flags in step with one another. A
 * field write ends in StoreChangedLine, which swaps the whole line and notes in the change state
 * what is now out of date; SortDatabase later acts on those notes. A sort moves rows, so it is
 * followed by a rebuild of the key index, which may drop rows, and only then by UpdateGroupRanges,
 * which stores row numbers in the lines. The group pass works on parts of the table side by side
 * and leaves all shared state to the code after the parts.
 */
#include "library/LibraryDatabase.h"

#include "library/BusySlot.h"
#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "library/RecordLists.h"
#include "platform/LargeBuffer.h"
#include "platform/ParallelParts.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// The decimal text of value, without a QString.
struct DecimalText {
    // Fills digits from its end backwards, so no reversal is needed: 42 puts "2" in the last place
    // and "4" before it, first points at the "4" and size is 2.
    explicit DecimalText(int value) {
        char16_t* const end = digits + std::size(digits);
        first = end;
        // Negated as unsigned, because the smallest int has no positive counterpart: -2147483648
        // gives the magnitude 2147483648 without overflow.
        unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
        // The test comes after the first digit so that 0 gives "0" and not an empty text.
        do {
            *--first = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            *--first = u'-';
        size = end - first;
    }
    // Not copyable: first points into the object's own digits, and a copied pointer would still
    // point into the source object.
    DecimalText(const DecimalText&) = delete;
    DecimalText& operator=(const DecimalText&) = delete;
    // The view points into this object, so it must not be used after the object is gone.
    operator QStringView() const { return QStringView(first, size); }
    // The longest text, "-2147483648", takes 11 places.
    char16_t digits[12];
    char16_t* first;
    qsizetype size;
};

// Whether field n of the line holds exactly the decimal text of value, as
// StoreField would find it unchanged; saves making the text for every row.
bool FieldHolds(const QString& line, int n, int value) {
    // A missing field counts as not holding the value, so the caller goes on to store it.
    const std::optional<QStringView> field = RawFieldView(line, n);
    return field && *field == QStringView(DecimalText(value));
}

constexpr qsizetype kGroupPart = 4096;
constexpr int kFirstGroupField = 6, kLastGroupField = 9;

enum class GroupRangesStored { Same, Changed, ShortLine };

// Sets fields 6 to 9 of the line to values[0..3] with one change of it. A
// line without field 9 is left as it is.
GroupRangesStored StoreGroupRanges(QString& line, const int* values) {
    const RecordFieldScan fields(line, kLastGroupField);
    // RawField gives an optional that is dereferenced without a test below; this count is what
    // permits it.
    if (fields.TabCount() < kLastGroupField)
        return GroupRangesStored::ShortLine;
    // Compared before anything is written, so that an unchanged line is neither rewritten nor
    // reported as a reason to save.
    bool same = true;
    for (int n = kFirstGroupField; n <= kLastGroupField && same; ++n)
        same = *fields.RawField(n) == QStringView(DecimalText(values[n - kFirstGroupField]));
    if (same)
        return GroupRangesStored::Same;
    // Fields 6 to 9 lie side by side: one replacement for all four.
    const qsizetype start = fields.RawField(kFirstGroupField)->data() - line.constData();
    const QStringView last = *fields.RawField(kLastGroupField);
    // The replaced stretch runs from the first character of field 6 to the end of field 9 and so
    // takes in the three TABs between them, which the new text must bring along.
    const qsizetype end = last.data() - line.constData() + last.size();
    // Room for four numbers of up to 12 characters and three TABs. The values 0, 9, 3 and 5 use 7
    // places of it: four digits and the TABs.
    char16_t text[4 * 12 + 3];
    qsizetype size = 0;
    for (int n = kFirstGroupField; n <= kLastGroupField; ++n) {
        if (n > kFirstGroupField)
            text[size++] = u'\t';
        // A named object, since the view made from it must stay valid until the copy is done.
        const DecimalText decimal(values[n - kFirstGroupField]);
        const QStringView value = decimal;
        std::copy(value.utf16(), value.utf16() + value.size(), text + size);
        size += value.size();
    }
    // In place: the line keeps its room when the new text fits in it.
    line.replace(start, end - start, reinterpret_cast<const QChar*>(text), size);
    return GroupRangesStored::Changed;
}

}  // namespace

LibraryDatabase::LibraryDatabase(LibraryStatusView& view) : view_(view) {
    LoadDefaultViewNames();
}

// The list must come to LibraryViewCount entries: one, then 29 from the loop, then two. The number
// in a name is the view's index plus one, so index 1 is "View 2" and index 29 is "View 30".
QStringList LibraryDatabase::DefaultViewNames() {
    QStringList names{QStringLiteral("~ New ~")};
    for (int view = 1; view <= 29; ++view)
        names.append(QStringLiteral("View ") + QString::number(view + 1));
    names.append(QStringLiteral("No Catg."));
    names.append(QStringLiteral("Defects"));
    return names;
}

// Makes no test for TABs or line breaks either, so it is only for values that cannot hold them,
// such as the decimal row numbers UpdateGroupRanges passes.
bool LibraryDatabase::StoreField(int index, const QString& value, int n) {
    if (index < 0 || index >= records_.Count() || n < 1 || n > RecordFieldCount)
        return false;
    return StoreChangedLine(index, ReplaceField(records_.At(index), value, n), n);
}

// The caller has already checked index and n. False means that the line came out the same, in
// which case no flag is touched and no save is started.
bool LibraryDatabase::StoreChangedLine(int index, QString changed, int n) {
    const QString& line = records_.At(index);
    if (changed.size() == line.size() && changed == line)
        return false;
    records_.SetLine(index, std::move(changed));
    // A change of the view mark alone does not start the save countdown.
    if (n != Field::ViewMark)
        state_.SaveCountdown = SaveDelaySeconds;
    // These fields decide the sort order, but the sort is only requested here: rows keep their
    // numbers until SortDatabase runs, so a caller may go on using its row.
    if (n <= Field::Track) {
        state_.OrderCheckRequested = true;
        if (FieldView(records_.At(index), Field::ViewMark) == QLatin1String("1"))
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
                              .arg(GetField(line, Field::DbKey)),
                          true);
            return false;
        }
        QString changed = ReplaceField(line, value, n);
        // A line already past the limit may still shrink.
        if (changed.size() > line.size() && !WithinRecordLimit(changed)) {
            WriteEventLog(QStringLiteral("Field %1 of record %2 not changed - the record would be "
                                         "longer than %3 characters")
                              .arg(n)
                              .arg(GetField(line, Field::DbKey))
                              .arg(MaxRecordTail),
                          true);
            return false;
        }
        return StoreChangedLine(index, std::move(changed), n);
    }
    return false;
}

// The row holds only until rows move. A write to the key field does not update the index, so the
// new key is found only after RebuildKeyIndex.
int LibraryDatabase::FindRecordByKey(const QString& key) const {
    if (!state_.DatabaseOpen)
        return -1;
    return index_.Find(key);
}

// Calls SortDatabase when it has removed rows, and SortDatabase calls this again; the recursion
// ends when Rebuild reports no more duplicates. The nested call passes no places, as those
// described the rows before the removal.
void LibraryDatabase::RebuildKeyIndex(const std::vector<KeyIndex::KeyPlace>* places) {
    const QList<int> duplicates = index_.Rebuild(records_.Lines(), places);
    if (duplicates.isEmpty())
        return;
    // Duplicates are blanked first and removed together afterwards, because removing one at once
    // would shift the row numbers still to come in the list.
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
    // Equal neighbours count as in order, and the loop stops at the first row out of place. A
    // table of no rows or one row is in order.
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
    // An explicit sort request skips the check. Otherwise a failed CheckDatabaseOrder has set
    // SortRequested itself, which carries the call past the next test and into the sort.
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
    // Cleared before the index is rebuilt, since RebuildKeyIndex sets SortRequested anew when it
    // removes duplicates and then runs a sort of its own.
    state_.SortRequested = false;
    state_.OrderCheckRequested = false;
    // Must come before the group ranges: it can remove rows, and the ranges are row numbers.
    RebuildKeyIndex();
    view_.SetLibraryStatusLED(LibraryLedOrange);
    UpdateGroupRanges(true);
    view_.ClearTempMessage();
}

void LibraryDatabase::UpdateGroupRanges(bool show_progress) {
    const int count = records_.Count();
    // Where each group begins, by the sort's comparison of each row with the
    // row before it, so that a group is always one run of rows. One pass of
    // comparisons serves both ends: a row ends its group where the next row
    // begins one.
    enum : unsigned char { SameAlbum, NewAlbum, NewArtist };
    LargeArray<unsigned char> begins(count + 1);
    // An entry past the last row that acts as the start of another artist, so the backward pass
    // closes the last artist and album without a special case.
    begins[count] = NewArtist;
    RunInParts(count, kGroupPart, [&](int, qsizetype first, qsizetype end) {
        QStringView previous_artist, previous_album;
        // A part that does not start at row 0 reads the row before it, which belongs to another
        // part. Without this, a group running across the border would be cut in two.
        if (first > 0) {
            const RecordFieldScan fields(records_.At(int(first) - 1), 2);
            previous_artist = fields.Field(Field::AlbumArtist);
            previous_album = fields.Field(Field::Album);
        }
        for (qsizetype row = first; row < end; ++row) {
            FetchLineAhead(records_.Lines(), row, end);
            const RecordFieldScan fields(records_.At(int(row)), 2);
            const QStringView artist = fields.Field(Field::AlbumArtist), album = fields.Field(Field::Album);
            // The artist is compared first, so an album title repeated under the next artist
            // begins a new album. NewArtist therefore implies a new album as well.
            begins[row] = row == 0 || CompareRecordText(artist, previous_artist) != 0 ? NewArtist
                          : CompareRecordText(album, previous_album) == 0                ? SameAlbum
                                                                                         : NewAlbum;
            previous_artist = artist;
            previous_album = album;
        }
    });
    // ranges[4 * row + i] is the value of field 6 + i.
    LargeArray<int> ranges(qsizetype(count) * 4);
    int first_artist = 0, first_album = 0;
    // Rows A/X, A/X, A/Y, B/Y are marked NewArtist, SameAlbum, NewAlbum, NewArtist. This pass
    // gives them the first artist rows 0, 0, 0, 3 and the first album rows 0, 0, 2, 3.
    for (int row = 0; row < count; ++row) {
        const unsigned char begin = begins[row];
        if (begin == NewArtist)
            first_artist = row;
        if (begin != SameAlbum)
            first_album = row;
        ranges[qsizetype(row) * 4] = first_artist;
        ranges[qsizetype(row) * 4 + 2] = first_album;
    }
    if (show_progress)
        view_.SetLibraryStatusLED(LibraryLedLime);
    int last_artist = count - 1, last_album = count - 1;
    // Looks at the mark of the following row. For the same four rows the last artist rows come out
    // as 2, 2, 2, 3 and the last album rows as 1, 1, 2, 3.
    for (int row = count - 1; row >= 0; --row) {
        const unsigned char next = begins[row + 1];
        if (next == NewArtist)
            last_artist = row;
        if (next != SameAlbum)
            last_album = row;
        ranges[qsizetype(row) * 4 + 1] = last_artist;
        ranges[qsizetype(row) * 4 + 3] = last_album;
    }

    // Each part changes its own lines; a short line is left to StoreField.
    QString* const lines = records_.Lines().data();
    // Must use the same part size as the RunInParts call below, as the part number indexes both
    // vectors.
    const int parts = PartCount(count, kGroupPart);
    std::vector<std::vector<int>> short_rows(static_cast<size_t>(parts));
    // Elements of char and not bool: a vector of bool packs several flags into one byte, and parts
    // writing neighbouring flags at the same time would disturb each other.
    std::vector<char> changed(size_t(parts), false);
    RunInParts(count, kGroupPart, [&](int part, qsizetype first, qsizetype end) {
        for (qsizetype row = first; row < end; ++row) {
            FetchLineAhead(records_.Lines(), row, end);
            switch (StoreGroupRanges(lines[row], &ranges[qsizetype(row) * 4])) {
            case GroupRangesStored::Same:
                break;
            case GroupRangesStored::Changed:
                changed[size_t(part)] = true;
                break;
            case GroupRangesStored::ShortLine:
                short_rows[size_t(part)].push_back(int(row));
                break;
            }
        }
    });
    // The change state is shared, so it is set once here, after the parts are done, and not from
    // inside them.
    if (std::find(changed.begin(), changed.end(), true) != changed.end())
        state_.SaveCountdown = SaveDelaySeconds;
    for (const std::vector<int>& rows : short_rows) {
        for (const int row : rows) {
            // Each field as StoreField would set it.
            for (int n = kFirstGroupField; n <= kLastGroupField; ++n) {
                const int value = ranges[qsizetype(row) * 4 + (n - kFirstGroupField)];
                // The line is fetched again for each field, because the StoreField before it may
                // have replaced it.
                if (!FieldHolds(records_.At(row), n, value))
                    StoreField(row, QString::number(value), n);
            }
        }
    }
}
