/*
 * Shows record lines as a table, with cell edits and removal marks held beside the lines rather
 * than written into them. Load replaces the lines and drops both. The column table turns a column
 * into a record field; CellText then prefers a pending edit to the stored line, and both data and
 * SetCell read through it. Views write through setData, which passes the text to SetCell. Edits
 * and marks are stored first, then announced to the views, then reported to the change callback.
 */
#include "library/DBSpreadsheetModel.h"

#include "library/RecordFields.h"

namespace {

// Fields are separated by TABs and records are lines, so these characters inside a value would
// break the record apart.
QString WithoutFieldBreaks(QString text) {
    text.remove(QLatin1Char('\t'));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

}  // namespace

DBSpreadsheetModel::DBSpreadsheetModel(const ColumnTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

void DBSpreadsheetModel::Load(const QStringList& lines) {
    beginResetModel();
    lines_ = lines;
    // One mark per line, so marks_ can be indexed by any valid row.
    marks_.assign(size_t(lines_.size()), false);
    marked_count_ = 0;
    edits_.clear();
    endResetModel();
}

int DBSpreadsheetModel::FieldOfColumn(int column) const {
    // Column 2 shows entry 1, and so on; 0 means that the column shows no record field.
    return column >= 2 && column < SpreadsheetColumnCount ? table_.Entry(column - 1).field : 0;
}

bool DBSpreadsheetModel::EditableField(int field) {
    switch (field) {
    case Field::AlbumArtist:
    case Field::Album:
    case Field::Track:
    case Field::SwapNames:
    case Field::TrackArtist:
    case Field::Comment: return true;
    default: return false;
    }
}

void DBSpreadsheetModel::SetEditAllowed(bool allowed) {
    if (allowed == edit_allowed_)
        return;
    edit_allowed_ = allowed;
    // Whether a cell can be edited comes from flags, so the views must ask again for all cells;
    // the empty role list means that anything may have changed. An empty table has no last row to
    // name.
    if (!lines_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, SpreadsheetColumnCount - 1), {});
}

QString DBSpreadsheetModel::CellText(int row, int column) const {
    if (row < 0 || row >= lines_.size())
        return {};
    if (column == SpreadsheetIndexColumn)
        return QString::number(row);
    if (column == SpreadsheetRemoveColumn)
        return Marked(row) ? QStringLiteral("Rem") : QString();
    const int field = FieldOfColumn(column);
    if (field == 0)
        return {};
    const auto edited = edits_.constFind(row);
    if (edited != edits_.constEnd()) {
        const auto cell = edited->constFind(field);
        if (cell != edited->constEnd())
            return *cell;
    }
    return FieldView(lines_[row], field).toString();
}

bool DBSpreadsheetModel::SetCell(int row, int column, const QString& text) {
    if (!edit_allowed_ || row < 0 || row >= lines_.size() || !EditableColumn(column))
        return false;
    const int field = FieldOfColumn(column);
    const QString value = WithoutFieldBreaks(text);
    // SwapNames takes only "0", "1" or nothing; other text is refused before anything is stored.
    if (field == Field::SwapNames && !value.isEmpty() && value != QLatin1String("0") && value != QLatin1String("1"))
        return false;
    // Entering the text already shown succeeds without recording an edit or calling changed_.
    if (value == CellText(row, column))
        return true;
    edits_[row][field] = value;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
    if (changed_)
        changed_();
    return true;
}

void DBSpreadsheetModel::ToggleRemovalMarks(const QList<int>& rows) {
    if (rows.isEmpty())
        return;
    // The first row decides for the whole selection: if row 3 is marked and rows 4 and 5 are not,
    // the call unmarks row 3 and leaves the others as they are.
    const bool mark = !Marked(rows.first());
    for (int row : rows) {
        // Skipping rows already in the wanted state keeps marked_count_ exact, even when a row
        // stands twice in the list.
        if (row < 0 || row >= lines_.size() || Marked(row) == mark)
            continue;
        marks_[size_t(row)] = mark;
        marked_count_ += mark ? 1 : -1;
        const QModelIndex cell = index(row, SpreadsheetRemoveColumn);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
    if (changed_)
        changed_();
}

QList<int> DBSpreadsheetModel::MarkedRows() const {
    QList<int> rows;
    for (size_t row = 0; row < marks_.size(); ++row)
        if (marks_[row])
            rows.append(int(row));
    return rows;
}

int DBSpreadsheetModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(lines_.size());
}

int DBSpreadsheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : SpreadsheetColumnCount;
}

QVariant DBSpreadsheetModel::data(const QModelIndex& index, int role) const {
    // Both roles give the same text, so an editor opens with what the cell shows.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return CellText(index.row(), index.column());
}

QVariant DBSpreadsheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        if (section == SpreadsheetIndexColumn)
            return QStringLiteral("Index");
        if (section == SpreadsheetRemoveColumn)
            return QStringLiteral("Remove");
        // The same offset as in FieldOfColumn, so each caption stands above its own field.
        return table_.Entry(section - 1).caption;
    }
    return {};
}

Qt::ItemFlags DBSpreadsheetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (edit_allowed_ && EditableColumn(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DBSpreadsheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    return SetCell(index.row(), index.column(), value.toString());
}
