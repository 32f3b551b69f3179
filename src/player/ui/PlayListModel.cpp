/*
 * Presents the play list as a table without keeping a copy: cells are read from the list's entries
 * whenever a view asks. The list's callbacks are turned into model signals, which tell the views
 * when to ask again, and into requests to show a line or clear the selection.
 */
#include "player/ui/PlayListModel.h"

#include "player/PlayList.h"

#include <QBrush>
#include <QFont>
#include <QPalette>

PlayListModel::PlayListModel(PlayList& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {
    // The first handler stands for a change of any extent: a reset makes the views read everything
    // again and drop their selection. The second covers lines first to last, both included, over
    // all columns.
    list_.SetChangeHandlers(
        [this] {
            beginResetModel();
            endResetModel();
        },
        [this](int first, int last) {
            emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
        });
    list_.SetSelectionHandlers([this](int line) { emit ShowLineRequested(line); },
                               [this] { emit ClearSelectionRequested(); });
}

// The handlers hold a pointer to this model, so the list must not keep them once it is gone.
PlayListModel::~PlayListModel() {
    list_.SetChangeHandlers({}, {});
    list_.SetSelectionHandlers({}, {});
}

// A valid parent is a cell, and cells of a table have no children.
int PlayListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_.Count();
}

int PlayListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlayListModel::data(const QModelIndex& index, int role) const {
    // A row past the end, as an index from before the list shrank may have, gives an empty value
    // instead of a read beyond the entries.
    if (!index.isValid() || index.row() >= list_.Count()) return {};
    const PlayListEntry& entry = list_.Entries()[index.row()];
    // A line still marked playing that is not the current one shows as played.
    const int state = entry.state == PlayingState && index.row() != list_.CurrentEntry ? PlayedState : entry.state;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case SeqNoColumn: return entry.seq_no;
        case ArtistColumn: return entry.artist;
        case AlbumColumn: return entry.album;
        case TitleColumn: return entry.title;
        case TimeColumn: return entry.time;
        case KeyColumn: return entry.key;
        // The icon column has no text; its icon number is fetched through IconRole.
        default: return {};
        }
    case Qt::TextAlignmentRole:
        if (index.column() == SeqNoColumn || index.column() == TimeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::FontRole:
        if (state == PlayingState) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (state == PlayedState) return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
        if (state == PlayingState && playing_colour_.isValid()) return QBrush(playing_colour_);
        return {};
    case IconRole: return entry.image;
    // The stored state, without the correction used for font and colour: a line left marked as
    // playing still gives PlayingState here.
    case StateRole: return entry.state;
    case KeyRole: return entry.key;
    default: return {};
    }
}

void PlayListModel::SetPlayingColour(const QColor& colour) {
    if (colour == playing_colour_)
        return;
    playing_colour_ = colour;
    // With an empty list the last row would be -1, which gives no valid index. With 5 lines, rows
    // 0 to 4 are announced, for the text colour only.
    if (list_.Count() > 0)
        emit dataChanged(index(0, 0), index(list_.Count() - 1, ColumnCount - 1), {Qt::ForegroundRole});
}

QVariant PlayListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case SeqNoColumn: return QStringLiteral("SeqNo");
    case ArtistColumn: return QStringLiteral("Artist");
    case AlbumColumn: return QStringLiteral("Album");
    case TitleColumn: return QStringLiteral("Track");
    case TimeColumn: return QStringLiteral("Time");
    case KeyColumn: return QStringLiteral("dbKey");
    default: return {};
    }
}
