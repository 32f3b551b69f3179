/*
 * Turns keys and button handlers into calls on the PlayList behind the model and moves the
 * selection to match the result. A handler reads its target from CurrentLine or SelectedLines,
 * passes it to model_.List() and gives the line it gets back to SelectLine. keyPressEvent calls
 * the same handlers as the buttons, so both ways in follow the same rules. In the other direction
 * the model asks for a line or for no selection through the two signals connected in the
 * constructor.
 */
#include "player/ui/PlayListView.h"

#include "player/PlayList.h"
#include "player/ui/PlayListModel.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

PlayListView::PlayListView(PlayListModel& model, QWidget* parent) : QTreeView(parent), model_(model) {
    setModel(&model_);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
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

// Returns the focused row only if it is also selected, otherwise the topmost selected row, or -1
// with no selection. With rows 2, 5 and 7 selected, focus on 5 gives 5 and focus on 9 gives 2.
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

void PlayListView::PlaySelectedBtnClick() {
    const int line = CurrentLine();
    if (line >= 0 && play_selected_) play_selected_(line);
}

void PlayListView::DeleteTrackBtnClick() {
    const QList<int> lines = SelectedLines();
    if (lines.isEmpty() || deleting_) return;
    // Set for the length of the call, so a second delete that arrives before the first has
    // returned is dropped.
    deleting_ = true;
    const int select = model_.List().DeleteTrackBtnClick(lines);
    deleting_ = false;
    // A negative result leaves the selection and the focus as they are.
    if (select >= 0) {
        SelectLine(select);
        setFocus();
    }
}

void PlayListView::ClearPlayListBtnClick() {
    model_.List().ClearPlayListBtnClick();
}

void PlayListView::PromoteBtnClick() {
    const int line = CurrentLine();
    // The line moves to a new row, so the selection follows the row PromoteLine returns; one
    // outside the model clears it.
    if (line >= 0) SelectLine(model_.List().PromoteLine(line));
}

void PlayListView::DemoteBtnClick() {
    const int line = CurrentLine();
    if (line >= 0) SelectLine(model_.List().DemoteLine(line));
}

void PlayListView::keyPressEvent(QKeyEvent* event) {
    const int line = CurrentLine();
    if (line < 0) {
        QTreeView::keyPressEvent(event);
        return;
    }
    // Arrow keys on the number pad carry KeypadModifier. Without removing it, Ctrl with such an
    // arrow would fail the exact comparison with ControlModifier below.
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

void PlayListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton && index.isValid() && show_track_info_) {
        SelectLine(index.row());
        show_track_info_(index.row());
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void MoveMouseTo(QWidget* control, int x, int y) {
    if (!control || !control->window()->isActiveWindow()) return;
    // A negative coordinate is replaced by the middle: -1, -1 on an 80 by 20 control gives the
    // point 40, 10.
    const QPoint point(x < 0 ? control->width() / 2 : x, y < 0 ? control->height() / 2 : y);
    QCursor::setPos(control->mapToGlobal(point));
}
