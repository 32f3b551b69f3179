#pragma once
// The track list of the library pane without its widget: the rows (record
// indexes) of the listed node, at most 1000, in table or title order, the
// selected row, the header line and what each row draws.
// User-interface thread only.
#include "library/LibraryRecords.h"

#include <QList>
#include <QString>
#include <functional>

inline constexpr int MaxTrackListRows = 1000;

// Field 3 zero-padded to two digits (" -- " when empty), two blanks, field 4.
QString TrackNoAndTitle(const QString& line);

// When width(text) exceeds threshold: characters are removed from the end
// until width(text) is at most target, and "..." is appended. Otherwise the
// text as it stands.
QString ClipWithDots(const QString& text, int threshold, int target,
                     const std::function<int(const QString&)>& width);

// The header line: both empty gives ""; second "f" gives text alone;
// otherwise text + "  ----  " + second, an empty second reading "Filtered"
// while the filter is on and "All Tracks" otherwise.
QString TrackListHeaderText(const QString& text, const QString& second, bool filter_on);

// What a row draws.
struct TrackRowFace {
    QString text;
    int icon = 0;
    // Absolute played length, "~" in front for a trimmed track.
    QString time;
};

class TrackListModel {
public:
    // records must outlive the model.
    explicit TrackListModel(const LibraryRecords& records) : records_(records) {}

    const QList<int>& Rows() const { return rows_; }
    int Count() const { return int(rows_.size()); }
    bool IsFull() const { return Count() >= MaxTrackListRows; }
    // The record of list row i; -1 outside the list.
    int RecordAt(int i) const { return (i >= 0 && i < Count()) ? rows_[i] : -1; }

    // Empties the list; the order goes back to table order.
    void Clear();
    // Appends a record row unless the list is full; false then.
    bool Append(int record);

    // Title order (field 4, ignoring case) or table order; every new listing
    // starts in table order. The selection follows its record.
    bool TitleOrder() const { return title_order_; }
    void SetTableOrder();
    void ToggleOrder();

    // The selected list row, -1 when none.
    int Selected() const { return selected_; }
    void Select(int i) { selected_ = (i >= 0 && i < Count()) ? i : -1; }
    // The first row whose record is at or above record; -1 when none.
    int FirstAtOrAbove(int record) const;

    const QString& Header() const { return header_; }
    void SetHeader(const QString& header) { header_ = header; }

    // What list row i draws. loaded_row: the row of the track on the player.
    TrackRowFace RowFace(int i, int loaded_row, bool view_edit_mode) const;

private:
    void Reorder();

    const LibraryRecords& records_;
    QList<int> rows_;
    int selected_ = -1;
    bool title_order_ = false;
    QString header_;
};
