/*
 * Turns library lines into what a track list shows and keeps the listed record indexes in order.
 * Rows are appended by record index and drawn through RowFace, which reads the record's fields
 * afresh on each call, so no text is cached here. Both ways of changing the order end in Reorder,
 * which also carries the selection along.
 */
#include "library/TrackListModel.h"

#include "library/AATreeModel.h"
#include "library/RecordFields.h"
#include "library/RecordText.h"
#include "library/TextHelpers.h"
#include "library/TrackAvailability.h"

#include <algorithm>
#include <cstdlib>

QString TrackNoAndTitle(const QString& line) {
    const QString number = GetField(line, Field::TrackNo);
    // Padding only lengthens: "7" becomes "07", while "123" stays as it is.
    const QString shown = number.isEmpty() ? QStringLiteral(" -- ")
                                           : number.rightJustified(2, QLatin1Char('0'));
    return shown + QStringLiteral("  ") + GetField(line, Field::Track);
}

QString ClipWithDots(const QString& text, int threshold, int target,
                     const std::function<int(const QString&)>& width) {
    if (width(text) <= threshold)
        return text;
    QString cut = text;
    // The dots are not measured, so target must leave room for them. If nothing fits, the result
    // is "..." alone.
    while (!cut.isEmpty() && width(cut) > target)
        cut.chop(1);
    return cut + QStringLiteral("...");
}

QString TrackListHeaderText(const QString& text, const QString& second, bool filter_on) {
    if (text.isEmpty() && second.isEmpty())
        return QString();
    if (second == QLatin1String("f"))
        return text;
    const QString tail = !second.isEmpty() ? second
                         : filter_on       ? QStringLiteral("Filtered")
                                           : QStringLiteral("All Tracks");
    return text + QStringLiteral("  ----  ") + tail;
}

void TrackListModel::Clear() {
    rows_.clear();
    selected_ = -1;
    title_order_ = false;
}

bool TrackListModel::Append(int record) {
    if (IsFull())
        return false;
    rows_.append(record);
    // In title order the new row moves to its sorted place, so its index need not be the last one.
    if (title_order_)
        Reorder();
    return true;
}

void TrackListModel::SetTableOrder() {
    if (!title_order_)
        return;
    title_order_ = false;
    Reorder();
}

void TrackListModel::ToggleOrder() {
    title_order_ = !title_order_;
    Reorder();
}

void TrackListModel::Reorder() {
    // The selection is remembered as a record, because sorting changes what its row number refers
    // to.
    const int selected_record = RecordAt(selected_);
    if (title_order_) {
        // A stable sort keeps tracks with equal titles in the order they had before.
        std::stable_sort(rows_.begin(), rows_.end(), [this](int a, int b) {
            return FieldView(records_.At(a), Field::Track)
                       .compare(FieldView(records_.At(b), Field::Track), Qt::CaseInsensitive)
                   < 0;
        });
    } else {
        std::sort(rows_.begin(), rows_.end());
    }
    selected_ = selected_record < 0 ? -1 : int(rows_.indexOf(selected_record));
}

// Scans in list order, so in title order the result is the first match shown, not necessarily the
// lowest record.
int TrackListModel::FirstAtOrAbove(int record) const {
    for (int i = 0; i < Count(); ++i)
        if (rows_[i] >= record)
            return i;
    return -1;
}

TrackRowFace TrackListModel::RowFace(int i, int loaded_row, bool view_edit_mode) const {
    TrackRowFace face;
    const int record = RecordAt(i);
    if (record < 0 || record >= records_.Count())
        return face;
    const QString& line = records_.At(record);
    face.text = TrackNoAndTitle(line);
    const bool in_view = FieldView(line, Field::ViewMark) == QLatin1String("1");
    if (!in_view)
        face.icon = NoListIcon;
    else if (!view_edit_mode && record == loaded_row)
        face.icon = LoadedTrackIcon;
    else
        face.icon = TrackStatusToIcon(TrackAvailabilityStatus(records_, record));
    const qint64 trimmed = GetTrimmedTime(line);
    // The sign only selects the "~"; -185500 gives "~" and the time for 185 seconds.
    face.time = (trimmed < 0 ? QStringLiteral("~") : QString()) +
                SecsToTimeStr(std::llabs(trimmed) / 1000, 4);
    return face;
}
