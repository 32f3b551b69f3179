/*
 * Connects a pane's artist/album tree to the list widget through rows_, a copy of the visible node
 * indexes; painting, dragging and hit tests all go from row to node through it. Clicks, Enter and
 * Space are handed to the pane, after which AfterCommand reloads the rows, scrolls to the
 * selection and emits the signals. Moving the selection by key skips the reload. The copy is as
 * fresh as the last Reload, so a change to the tree's visible nodes needs one before rows are used
 * again.
 */
#include "library/ui/AATreeView.h"

#include "library/TextHelpers.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

AATreeView::AATreeView(LibraryPane& pane, QWidget* parent) : LibraryListView(parent), pane_(pane) {
    setObjectName(QStringLiteral("AATreeView"));
}

// Accepts any row number, so hit-test results can be passed in unchecked.
int AATreeView::NodeAtRow(int row) const { return (row >= 0 && row < rows_.size()) ? rows_[row] : -1; }

int AATreeView::RowOfNode(int node) const { return node < 0 ? -1 : int(rows_.indexOf(node)); }

int AATreeView::NodeAt(const QPoint& pos) const { return NodeAtRow(RowAt(pos)); }

// Album rows (level 1) start Indent pixels further right; DrawRow uses the same offset, and the
// two must agree for clicks to hit the drawn icon.
QRect AATreeView::IconRect(int row) const {
    const int node = NodeAtRow(row);
    const QRect rect = RowRect(row);
    const int x = (node >= 0 && pane_.Tree().Node(node).level == 1) ? Indent : 0;
    return QRect(x, rect.top() + (rect.height() - icon_size_) / 2, icon_size_, icon_size_);
}

bool AATreeView::OnIcon(int row, const QPoint& pos) const { return IconRect(row).contains(pos); }

void AATreeView::Reload() {
    rows_ = pane_.Tree().VisibleNodes();
    Redraw();
}

void AATreeView::MakeSelectionVisible() { MakeVisible(RowOfNode(pane_.Tree().Selected())); }

int AATreeView::TimeColumn() const {
    return TimeColumnWidth(width(), time_base_width_ * 5 / 4);
}

void AATreeView::DrawRow(QPainter& painter, const QRect& rect, int row) {
    const int node = NodeAtRow(row);
    if (node < 0)
        return;
    const AANodeData node_data = pane_.GetNodeData(node);
    const AANodeFace face = pane_.NodeFace(node);
    const bool album = node_data.level == 1;
    QFont font = this->font();
    if (album) {
        if (font.pixelSize() > 11)
            font.setItalic(true);
    } else {
        // Artists are drawn a tenth larger, in whole pixels: 20 becomes 22, while 9 stays 9.
        font.setPixelSize(font.pixelSize() * 11 / 10);
    }
    painter.setFont(font);
    PaintRowBackground(painter, rect, pane_.Tree().Selected() == node,
                       album ? colours_.album : colours_.artist);

    const int icon_x = album ? Indent : 0;
    DrawIcon(painter, rect, icon_x, face.icon);
    const int text_x = icon_x + icon_size_ + 2;
    const int time_col = TimeColumn();
    // What is left for the caption between icon and number columns. For an album in a 300 pixel
    // row with a 16 pixel icon and a 60 pixel time column: 300 - 38 - 60 - 40 = 162. It can go
    // negative in a narrow widget, hence the clamp when drawing.
    const int space = rect.width() - text_x - time_col - CountColumnWidth;
    const QFontMetrics metrics(font);
    const auto width_of = [&metrics](const QString& s) { return metrics.horizontalAdvance(s); };
    const QString caption = ClipWithDots(node_data.caption, space - 3, space - 13, width_of);
    painter.drawText(QRect(text_x, rect.top(), std::max(0, space), rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, caption);

    // Without a time column the count moves to the right edge.
    const int count_right = time_col > 0 ? rect.width() - time_col - 4 : rect.width() - 4;
    painter.drawText(QRect(count_right - CountColumnWidth, rect.top(), CountColumnWidth, rect.height()),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(face.count));
    if (time_col > 0)
        painter.drawText(QRect(rect.width() - 4 - time_col, rect.top(), time_col, rect.height()),
                         Qt::AlignRight | Qt::AlignVCenter, SecsToTimeStr(face.time_ms / 1000, 4));
}

std::optional<ViewDropSource> AATreeView::DragSource(int row) const {
    const int node = NodeAtRow(row);
    if (node < 0)
        return std::nullopt;
    const ViewNode& n = pane_.Tree().Node(node);
    return ViewDropSource{n.level == 0 ? ViewDropSource::ArtistNode : ViewDropSource::AlbumNode, n.row};
}

// listed_before must be read before the command runs, since the command may change it. The track
// list signal is left out only if the listed node is the same and the list is empty.
void AATreeView::AfterCommand(int listed_before) {
    Reload();
    MakeSelectionVisible();
    if (pane_.ListedNode() != listed_before || pane_.Tracks().Count() > 0)
        emit TrackListChanged();
    emit SelectionChanged();
}

void AATreeView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int row = RowAt(pos);
    const int node = NodeAtRow(row);
    // Cleared first, so that only a left press on a node leaves a row behind.
    press_row_ = -1;
    if (node < 0)
        return;
    const bool on_icon = OnIcon(row, pos);
    const int listed = pane_.ListedNode();
    if (event->button() == Qt::LeftButton) {
        press_pos_ = pos;
        press_row_ = row;
        pane_.TreeLeftClick(node, on_icon, event->modifiers() & Qt::ShiftModifier);
    } else if (event->button() == Qt::RightButton) {
        pane_.TreeRightClick(node, on_icon);
    } else {
        return;
    }
    AfterCommand(listed);
}

void AATreeView::mouseReleaseEvent(QMouseEvent*) { press_row_ = -1; }

void AATreeView::keyPressEvent(QKeyEvent* event) {
    const int node = pane_.Tree().Selected();
    const int listed = pane_.ListedNode();
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Navigation is tried before the check for a selected node, so the keys can also make a first
    // selection. A target row without a node changes nothing, yet the key still counts as handled.
    if (const std::optional<int> moved = NavigatedRow(key, RowOfNode(node))) {
        const int row = *moved;
        if (NodeAtRow(row) >= 0) {
            pane_.Tree().Select(NodeAtRow(row));
            MakeSelectionVisible();
            viewport()->update();
            emit SelectionChanged();
        }
        event->accept();
        return;
    }
    if (node < 0) {
        LibraryListView::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        pane_.TreeEnter(node, mods & Qt::ShiftModifier);
    } else if (key == Qt::Key_Space || key == Qt::Key_F24) {
        pane_.TreeSpace(node, mods & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier));
    } else {
        LibraryListView::keyPressEvent(event);
        return;
    }
    event->accept();
    AfterCommand(listed);
}

void AATreeView::focusInEvent(QFocusEvent* event) {
    LibraryListView::focusInEvent(event);
    viewport()->update();
}

void AATreeView::focusOutEvent(QFocusEvent* event) {
    LibraryListView::focusOutEvent(event);
    viewport()->update();
}
