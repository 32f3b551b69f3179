#pragma once
// The database utilities' spreadsheet as a table model over a copy of the record table taken
// at load: column 0 the record index, column 1 the removal mark "Rem", columns 2..48 the
// fields of column-table entries 1..47. Edits and marks are kept beside the copy, by row,
// until they are applied (DBUtilities::UpdateDatabase) or dropped by a reload, so the live
// table may change meanwhile. Qt Core only; user-interface thread only.
#include "library/ColumnTable.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <functional>
#include <vector>

inline constexpr int SpreadsheetIndexColumn = 0;
inline constexpr int SpreadsheetRemoveColumn = 1;
inline constexpr int SpreadsheetColumnCount = SpreadsheetEntries + 2;

class DBSpreadsheetModel : public QAbstractTableModel {
public:
    explicit DBSpreadsheetModel(const ColumnTable& table = ColumnTable::Standard(), QObject* parent = nullptr);

    // Shows these record lines, dropping every edit and mark.
    void Load(const QStringList& lines);

    const ColumnTable& Table() const { return table_; }
    // The record field of a column; 0 for columns 0 and 1.
    int FieldOfColumn(int column) const;
    // Album Artist, Album, Track, Swap Names, Track Artist and Comment.
    static bool EditableField(int field);
    bool EditableColumn(int column) const { return EditableField(FieldOfColumn(column)); }

    // Editing ("Allow Edit"): while off no cell is editable.
    void SetEditAllowed(bool allowed);
    bool EditAllowed() const { return edit_allowed_; }

    // The text a cell shows (its edit when it has one).
    QString CellText(int row, int column) const;
    // Writes a cell of an editable column while editing is allowed, with TAB, CR and LF
    // removed; a "Swap Names" cell takes only "", "0" or "1". False when refused.
    bool SetCell(int row, int column, const QString& text);

    // "Mark for Removal" over rows (in selection order): all marked when the first is not
    // marked, else all cleared.
    void ToggleRemovalMarks(const QList<int>& rows);
    bool Marked(int row) const { return row >= 0 && row < int(marks_.size()) && marks_[size_t(row)]; }

    // The record line a row was loaded from.
    const QString& LoadedLine(int row) const { return lines_[row]; }
    // Edited fields by row: row -> (field -> text).
    const QHash<int, QHash<int, QString>>& Edits() const { return edits_; }
    QList<int> MarkedRows() const;
    bool HasChanges() const { return !edits_.isEmpty() || marked_count_ > 0; }

    // Called after each edit or mark change.
    void SetChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    const ColumnTable& table_;
    QStringList lines_;
    std::vector<bool> marks_;
    int marked_count_ = 0;
    QHash<int, QHash<int, QString>> edits_;
    bool edit_allowed_ = false;
    std::function<void()> changed_;
};
