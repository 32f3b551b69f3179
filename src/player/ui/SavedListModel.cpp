/*
 * Presents the lines of SavedPlayLists as a flat read-only table. It keeps no copy: each call
 * reads saved_ directly, so Reload must follow a change of the lines for the views to notice it.
 */
#include "player/ui/SavedListModel.h"

#include "player/SavedPlayLists.h"

SavedListModel::SavedListModel(SavedPlayLists& saved, QObject* parent) : QAbstractTableModel(parent), saved_(saved) {}

// A full reset also clears a view's current index and selection, so the caller has to select the
// line again.
void SavedListModel::Reload() {
    beginResetModel();
    endResetModel();
}

int SavedListModel::rowCount(const QModelIndex& parent) const {
    // Table cells have no children, hence 0 rows below a valid parent.
    return parent.isValid() ? 0 : int(saved_.Lines().size());
}

int SavedListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant SavedListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= saved_.Lines().size()) return {};
    const SavedListLine& line = saved_.Lines()[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case NameColumn: return line.caption;
        case TracksColumn: return line.tracks;
        case TimeColumn: return line.time;
        default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() != NameColumn) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags SavedListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}
