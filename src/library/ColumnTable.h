#pragma once
// The column table of the database utilities' spreadsheet and the text export: which record
// field each column shows, its width and its caption. It is the only place that gives the
// record fields their captions. Immutable once filled; any thread.
#include <QString>
#include <array>

// One entry of the column table.
struct TXLARec {
    qint32 field = 0;  // record field 1..53; 0 for an empty entry
    qint32 width = 0;  // pixels
    QString caption;
};

inline constexpr int ColumnTableSize = 53;
// Entries 1..49 are filled; 48 and 49 have no spreadsheet column.
inline constexpr int FilledColumnEntries = 49;
inline constexpr int SpreadsheetEntries = 47;

class ColumnTable {
public:
    // Empty: every entry has field 0.
    ColumnTable() = default;

    // Appends one entry; ignored once all ColumnTableSize entries are used.
    void AddToXLA(int field, int width, const QString& caption);
    // Empties the table and fills entries 1..49 in their standard order.
    void LoadXLA();

    // Entry i (1..ColumnTableSize); an empty entry for any other i.
    const TXLARec& Entry(int i) const;
    // The entry number showing field n (1..53); 0 for the fields without one.
    int EntryOfField(int n) const;

    // The filled table, made once.
    static const ColumnTable& Standard();

private:
    std::array<TXLARec, ColumnTableSize> entries_{};
    std::array<int, ColumnTableSize + 1> entry_of_field_{};
    int used_ = 0;
};
