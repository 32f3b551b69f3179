/*
 * Draws the pane's track rows and turns mouse and key input into pane commands. The selection
 * lives in the pane's track model, not here, so handlers read it from there, change it through
 * TrackListSelectItem and then repaint the viewport. A click on another row selects that row
 * before the click command runs. In view-edit mode a left click on the icon or the space key also
 * emits TreeChanged, as both act on a row's state.
 */
#include "library/ui/TrackList.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TrackList::TrackList(LibraryPane& pane, QWidget* parent) : LibraryListView(parent), pane_(pane) {
    setObjectName(QStringLiteral("TrackList"));
}

QRect TrackList::IconRect(int row) const {
    const QRect rect = RowRect(row);
    // Centred vertically: a 16-pixel icon in a 20-pixel row starts 2 pixels below the row's top.
    return QRect(0, rect.top() + (rect.height() - icon_size_) / 2, icon_size_, icon_size_);
}

bool TrackList::OnIcon(int row, const QPoint& pos) const { return IconRect(row).contains(pos); }

int TrackList::TimeColumn() const { return TimeColumnWidth(width(), time_base_width_); }

void TrackList::DrawRow(QPainter& painter, const QRect& rect, int row) {
    const TrackRowFace face = pane_.RowFace(row);
    PaintRowBackground(painter, rect, pane_.Tracks().Selected() == row, colours_.track);
    DrawIcon(painter, rect, 0, face.icon);
    const int text_x = icon_size_ + 2;
    const int time_col = TimeColumn();
    // In a narrow list this goes negative: width 40, icon 16 and time 30 give -11, which is why
    // the rectangle below is held at 0.
    const int space = rect.width() - icon_size_ - time_col - 5;
    const QFontMetrics metrics(font());
    const auto width_of = [&metrics](const QString& s) { return metrics.horizontalAdvance(s); };
    painter.drawText(QRect(text_x, rect.top(), std::max(0, space), rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, ClipWithDots(face.text, space, space - 15, width_of));
    if (time_col > 0)
        painter.drawText(QRect(rect.width() - 8 - time_col, rect.top(), time_col, rect.height()),
                         Qt::AlignRight | Qt::AlignVCenter, face.time);
}

std::optional<ViewDropSource> TrackList::DragSource(int row) const {
    const int record = pane_.Tracks().RecordAt(row);
    if (record < 0)
        return std::nullopt;
    return ViewDropSource{ViewDropSource::Track, record};
}

void TrackList::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int row = RowAt(pos);
    // Cleared first, so that a middle or right press, or one below the rows, leaves no drag start
    // behind; only a left press sets it again.
    press_row_ = -1;
    if (row < 0 || event->button() == Qt::MiddleButton)
        return;
    if (row != pane_.Tracks().Selected())
        pane_.TrackListSelectItem(row);
    const bool on_icon = OnIcon(row, pos);
    if (event->button() == Qt::LeftButton) {
        press_pos_ = pos;
        press_row_ = row;
        pane_.TrackLeftClick(row, on_icon);
        if (on_icon && pane_.ViewEditMode)
            emit TreeChanged();
    } else if (event->button() == Qt::RightButton) {
        pane_.TrackRightClick(row, on_icon);
    }
    viewport()->update();
}

// The second press of a double click plays the row instead of repeating the first press.
void TrackList::mouseDoubleClickEvent(QMouseEvent* event) {
    const int row = RowAt(event->position().toPoint());
    if (row < 0 || event->button() != Qt::LeftButton)
        return;
    // A row already selected is not selected a second time.
    if (row != pane_.Tracks().Selected())
        pane_.TrackListSelectItem(row);
    pane_.TrackListDblClick(row);
    viewport()->update();
}

// The mouse-up does nothing but end a possible drag start.
void TrackList::mouseReleaseEvent(QMouseEvent*) { press_row_ = -1; }

void TrackList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    int row = pane_.Tracks().Selected();
    // A navigation key is used up even when it yields a row below 0; then the selection stays as
    // it was.
    if (const std::optional<int> moved = NavigatedRow(key, row)) {
        row = *moved;
        if (row >= 0) {
            pane_.TrackListSelectItem(row);
            MakeSelectionVisible();
            viewport()->update();
        }
        event->accept();
        return;
    }
    if (row < 0) {
        LibraryListView::keyPressEvent(event);
        return;
    }
    // Space acts only in view-edit mode and Enter only outside it; in the other mode each goes to
    // the base class like any unknown key.
    const bool edit = pane_.ViewEditMode;
    if (edit && key == Qt::Key_Space) {
        pane_.TrackSpace(row);
        emit TreeChanged();
    } else if (!edit && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        pane_.TrackEnter(row, event->modifiers() & Qt::ShiftModifier);
    } else {
        LibraryListView::keyPressEvent(event);
        return;
    }
    event->accept();
    viewport()->update();
}

void TrackList::focusInEvent(QFocusEvent* event) {
    LibraryListView::focusInEvent(event);
    pane_.TrackListEnter();
    // Repainted on entering and leaving, so the rows are drawn afresh for the new focus state.
    viewport()->update();
}

void TrackList::focusOutEvent(QFocusEvent* event) {
    LibraryListView::focusOutEvent(event);
    viewport()->update();
}
