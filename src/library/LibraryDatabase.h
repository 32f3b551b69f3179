#pragma once
// The library database in memory: the record table, its key index, the view
// names and the change state, with the record access every subsystem uses.
// The main window holds one from the first view until power-down and hands
// it to the parts that read or change records. The file form is DatabaseFile.
// User-interface thread only; nothing here throws but GetIntField.
#include "library/KeyIndex.h"
#include "library/LibraryChangeState.h"
#include "library/LibraryRecords.h"
#include "library/LibraryStatusView.h"

#include <QString>
#include <QStringList>
#include <functional>

inline constexpr int LibraryViewCount = 32;
// SaveCountdown after a change, in seconds.
inline constexpr int SaveDelaySeconds = 20;

class LibraryDatabase {
public:
    // view must outlive the database.
    explicit LibraryDatabase(LibraryStatusView& view);

    LibraryRecords& Records() { return records_; }
    const LibraryRecords& Records() const { return records_; }
    const KeyIndex& Index() const { return index_; }
    LibraryChangeState& State() { return state_; }
    const LibraryChangeState& State() const { return state_; }
    // The 32 view names, view 0 first, in caption form ("&" doubled).
    QStringList& ViewNames() { return view_names_; }
    const QStringList& ViewNames() const { return view_names_; }
    LibraryStatusView& StatusView() { return view_; }
    // Empties the record table and the key index.
    void ClearTable() {
        records_.Clear();
        index_.Clear();
    }

    // "~ New ~", "View 2" to "View 30", "No Catg.", "Defects".
    static QStringList DefaultViewNames();
    void LoadDefaultViewNames() { view_names_ = DefaultViewNames(); }

    // Sets field n (1..53) of a row as ReplaceField does. False, and nothing
    // changed, for a row or field out of range, for the value already there,
    // and for a change that would make the part of the line behind a field
    // longer than MaxRecordTail (logged). On a change: a field other than 17
    // sets SaveCountdown to 20; a field 1 to 4 sets OrderCheckRequested and,
    // when the record's field 17 is "1", ViewReloadPending.
    bool SetRecordField(int index, const QString& value, int n);

    // Row of the record with this key; -1 when absent or the database is not open.
    int FindRecordByKey(const QString& key) const;

    // Rebuilds the key index. Of two records with one key, one is removed
    // (no message) and the table sorted again. places: as KeyIndex::Rebuild.
    void RebuildKeyIndex(const std::vector<KeyIndex::KeyPlace>* places = nullptr);

    // Sorts when SortRequested is set, or when OrderCheckRequested is set and
    // the rows are out of order; then rebuilds the key index and the group
    // ranges (fields 6-9). When the order check finds the rows in order, only
    // the group ranges are brought up to date. Otherwise nothing happens.
    void SortDatabase();

    // True when no row compares below the row before it (CompareTextCase).
    // Clears OrderCheckRequested and sets SortRequested to the opposite.
    bool CheckDatabaseOrder();

    // Called first by every SortDatabase; the normalisation scan sets it to
    // wait once while it stores a result.
    void SetBeforeSortHook(std::function<void()> hook) { before_sort_ = std::move(hook); }

private:
    // SetRecordField without the length limit, for the table's own bookkeeping.
    bool StoreField(int index, const QString& value, int n);
    // Puts changed, row index with field n replaced, in its place, with the change state.
    bool StoreChangedLine(int index, QString changed, int n);
    // The forward pass writes fields 6 and 8, the backward pass 7 and 9; with
    // show_progress the LED turns lime between them.
    void UpdateGroupRanges(bool show_progress);

    LibraryStatusView& view_;
    LibraryRecords records_;
    KeyIndex index_;
    LibraryChangeState state_;
    QStringList view_names_;
    std::function<void()> before_sort_;
};
