#include "player/ui/PlayListView.h"

#include "player/PlayList.h"
#include "player/PlayListSort.h"
#include "player/ui/PlayListModel.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

PlayListView::PlayListView(PlayListModel& model, QWidget* parent) : QTreeView(parent), model_(model) {
    setModel(&model_);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The list scrolls while a drag is near its top or bottom.
    setAutoScroll(true);
    setAutoScrollMargin(8);
    setMouseTracking(true);
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { AdjustPlaylistColumnWidths(); });
    connect(&model_, &PlayListModel::ShowLineRequested, this, &PlayListView::SelectLine);
    connect(&model_, &PlayListModel::ClearSelectionRequested, this, &QAbstractItemView::clearSelection);
}

QList<int> PlayListView::SelectedLines() const {
    QList<int> lines;
    if (!selectionModel()) return lines;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        lines.append(index.row());
    std::sort(lines.begin(), lines.end());
    return lines;
}

int PlayListView::CurrentLine() const {
    const QList<int> lines = SelectedLines();
    if (lines.isEmpty()) return -1;
    const int current = currentIndex().row();
    return lines.contains(current) ? current : lines.first();
}

void PlayListView::SelectLine(int line) {
    if (line < 0 || line >= model_.rowCount()) {
        clearSelection();
        return;
    }
    const QModelIndex index = model_.index(line, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void PlayListView::SelectLines(const QList<int>& lines) {
    clearSelection();
    if (lines.isEmpty()) return;
    QItemSelection selection;
    for (int line : lines)
        if (line >= 0 && line < model_.rowCount())
            selection.select(model_.index(line, 0), model_.index(line, PlayListModel::ColumnCount - 1));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QModelIndex first = model_.index(lines.first(), 0);
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    scrollTo(first);
}

void PlayListView::PlaySelectedBtnClick() {
    const int line = CurrentLine();
    if (line >= 0 && play_selected_) play_selected_(line);
}

void PlayListView::DeleteTrackBtnClick() {
    const QList<int> lines = SelectedLines();
    if (lines.isEmpty() || deleting_) return;
    deleting_ = true;
    const int select = model_.List().DeleteTrackBtnClick(lines);
    deleting_ = false;
    if (select >= 0) {
        SelectLine(select);
        setFocus();
    }
}

void PlayListView::ClearPlayListBtnClick() {
    model_.List().ClearPlayListBtnClick();
}

void PlayListView::PromoteBtnClick() {
    const QList<int> lines = SelectedLines();
    if (!lines.isEmpty()) SelectLines(model_.List().PromoteLines(lines));
    setFocus();
}

void PlayListView::DemoteBtnClick() {
    const QList<int> lines = SelectedLines();
    if (!lines.isEmpty()) SelectLines(model_.List().DemoteLines(lines));
    setFocus();
}

void PlayListView::DropSelectedLinesAt(int line) {
    const QList<int> lines = SelectedLines();
    if (lines.isEmpty()) return;
    PlayList& list = model_.List();
    SelectLines(line < 0 ? list.MovePlayListLines(lines, list.Count(), true)
                         : list.MovePlayListLines(lines, line, false));
    setFocus();
}

void PlayListView::SetSizes(int text_size, int icon_size, int icon_width) {
    text_size_ = text_size;
    icon_size_ = icon_size;
    icon_width_ = icon_width;
    AdjustPlaylistColumnWidths();
}

void PlayListView::AdjustPlaylistColumnWidths() {
    const int scroll_bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The system scroll bar is counted whether it shows or not, as the layout's rule has it.
    columns_ = ::AdjustPlaylistColumnWidths(viewport()->width() + (verticalScrollBar()->isVisible() ? scroll_bar : 0),
                                            scroll_bar, icon_width_, text_size_, icon_size_);
    const int widths[] = {columns_.icon,  columns_.seq_no, columns_.artist, columns_.album,
                          std::max(columns_.track, 0), columns_.time, columns_.key};
    for (int column = 0; column < PlayListModel::ColumnCount; ++column) {
        setColumnHidden(column, widths[column] <= 0);
        if (widths[column] > 0) setColumnWidth(column, widths[column]);
    }
    PlayList& list = model_.List();
    if (list.AlbumColumnShown != (columns_.album > 0)) {
        list.AlbumColumnShown = columns_.album > 0;
        list.RefreshPlayListDisplay();
    }
    emit ColumnsChanged();
}

void PlayListView::keyboardSearch(const QString& search) {
    PlayList& list = model_.List();
    if (search.isEmpty() || list.Count() == 0) return;
    const bool by_artist = (QApplication::keyboardModifiers() & Qt::ShiftModifier) && columns_.artist > 0;
    const int line = QuickSearchLine(list, search.back(), CurrentLine(), by_artist);
    if (line >= 0) {
        SelectLine(line);
        setFocus();
    }
}

int PlayListView::IconPart(const QPoint& pos) const {
    if (!indexAt(pos).isValid() || columns_.icon <= 0) return 0;
    const int x = pos.x() + horizontalScrollBar()->value();
    if (x < icon_width_) return 1;
    return x < columns_.icon ? 2 : 0;
}

void PlayListView::mousePressEvent(QMouseEvent* event) {
    const int part = IconPart(event->position().toPoint());
    const int row = indexAt(event->position().toPoint()).row();
    if (event->button() == Qt::RightButton) {
        if (part > 0) {
            if (!SelectedLines().contains(row)) SelectLine(row);
            DeleteTrackBtnClick();
        } else if (CurrentLine() >= 0 && edit_line_) {
            edit_line_(CurrentLine());
        }
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || part == 0) return;
    if (part == 1)
        model_.List().TogglePlayedStatus(row);
    else
        PlaySelectedBtnClick();
}

void PlayListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) {
        PlaySelectedBtnClick();
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void PlayListView::mouseMoveEvent(QMouseEvent* event) {
    viewport()->setCursor(IconPart(event->position().toPoint()) > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QTreeView::mouseMoveEvent(event);
}

void PlayListView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    AdjustPlaylistColumnWidths();
}

void PlayListView::startDrag(Qt::DropActions) {
    if (SelectedLines().isEmpty()) return;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(PlayListLinesMime), {});
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void PlayListView::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime->hasFormat(QString::fromLatin1(PlayListLinesMime)) || mime->hasFormat(QString::fromLatin1(SavedListMime)))
        event->acceptProposedAction();
    else
        QTreeView::dragEnterEvent(event);
}

void PlayListView::dragMoveEvent(QDragMoveEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime->hasFormat(QString::fromLatin1(PlayListLinesMime)) || mime->hasFormat(QString::fromLatin1(SavedListMime))) {
        // The base class scrolls near the edges; the drop itself is ours.
        QTreeView::dragMoveEvent(event);
        event->acceptProposedAction();
    } else {
        QTreeView::dragMoveEvent(event);
    }
}

void PlayListView::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime->hasFormat(QString::fromLatin1(SavedListMime))) {
        if (saved_list_dropped_) saved_list_dropped_();
        event->acceptProposedAction();
    } else if (mime->hasFormat(QString::fromLatin1(PlayListLinesMime))) {
        DropSelectedLinesAt(indexAt(event->position().toPoint()).row());
        event->acceptProposedAction();
    } else {
        QTreeView::dropEvent(event);
    }
}

void PlayListView::keyPressEvent(QKeyEvent* event) {
    const int line = CurrentLine();
    if (line < 0) {
        QTreeView::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: PlaySelectedBtnClick(); break;
    case Qt::Key_Up:
        if (mods != Qt::ControlModifier) {
            QTreeView::keyPressEvent(event);
            return;
        }
        PromoteBtnClick();
        break;
    case Qt::Key_Down:
        if (mods != Qt::ControlModifier) {
            QTreeView::keyPressEvent(event);
            return;
        }
        DemoteBtnClick();
        break;
    case Qt::Key_Delete:
        if (mods & Qt::ShiftModifier)
            ClearPlayListBtnClick();
        else
            DeleteTrackBtnClick();
        break;
    case Qt::Key_Space: model_.List().TogglePlayedStatus(line); break;
    case Qt::Key_F24:
        MoveMouseTo(play_button_, -1, -1);
        model_.List().TogglePlayedStatus(line);
        break;
    default: QTreeView::keyPressEvent(event); return;
    }
    event->accept();
}

void MoveMouseTo(QWidget* control, int x, int y) {
    if (!control || !control->window()->isActiveWindow()) return;
    const QPoint point(x < 0 ? control->width() / 2 : x, y < 0 ? control->height() / 2 : y);
    QCursor::setPos(control->mapToGlobal(point));
}
