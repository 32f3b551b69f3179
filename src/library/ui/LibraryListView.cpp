/*
 * Draws and scrolls a list whose rows the subclass supplies through RowCount, DrawRow and
 * DragSource. The scroll bar counts rows, not pixels: its value is the top row, and RowAt, RowRect
 * and paintEvent all work from it. Redraw must therefore run whenever the row count or row height
 * changes, or the scroll range no longer fits the rows. A drag begins in mouseMoveEvent from the
 * pressed row and runs to its end inside StartDrag.
 */
#include "library/ui/LibraryListView.h"

#include "library/ui/ViewBarWidget.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

// A list 320 wide has no time column; one 321 wide gets the full base width.
int TimeColumnWidth(int list_width, int base_width) { return list_width <= 320 ? 0 : base_width; }

LibraryListView::LibraryListView(QWidget* parent) : QAbstractScrollArea(parent) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    setFont(font);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and the hand cursor and the
    // focus on hover need the others too.
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            [this] { viewport()->update(); });
}

void LibraryListView::SetIcons(const QList<QPixmap>& icons) {
    icons_ = icons;
    // The first icon's width stands for the whole set and feeds RowHeight, so Redraw has to work
    // out the page and range again.
    icon_size_ = icons.isEmpty() ? 16 : icons.front().width();
    Redraw();
}

void LibraryListView::SetColours(const LibraryListColours& colours) {
    colours_ = colours;
    viewport()->update();
}

void LibraryListView::SetTimeBaseWidth(int width) {
    time_base_width_ = width;
    viewport()->update();
}

std::optional<int> LibraryListView::NavigatedRow(int key, int row) const {
    const int last = RowCount() - 1;
    // Whole rows only: 100 pixels at 17 a row give a page of 5. The minimum of 1 keeps the page
    // keys moving in a very low list.
    const int page = std::max(1, viewport()->height() / RowHeight());
    switch (key) {
    case Qt::Key_Up: return std::max(0, row - 1);
    case Qt::Key_Down: return std::min(last, row + 1);
    case Qt::Key_Home: return 0;
    case Qt::Key_End: return last;
    case Qt::Key_PageUp: return std::max(0, row - page);
    case Qt::Key_PageDown: return std::min(last, row + page);
    default: return std::nullopt;
    }
}

int LibraryListView::RowHeight() const {
    // With 24-pixel icons a row is at least 25 high, whatever the font.
    return std::max({17, fontMetrics().height() + 3, icon_size_ + 1});
}

void LibraryListView::SetDrawingEnabled(bool enabled) {
    drawing_enabled_ = enabled;
    // Switching off asks for no repaint; the next paint fills the background alone. Switching on
    // also catches up with a row count that changed meanwhile.
    if (enabled)
        Redraw();
}

int LibraryListView::TopRow() const { return verticalScrollBar()->value(); }

int LibraryListView::RowAt(const QPoint& pos) const {
    // Tested first because integer division rounds toward zero: -5 / 17 is 0 and would name the
    // top row.
    if (pos.y() < 0)
        return -1;
    // With top row 10 and rows 17 high, y = 40 gives 10 + 2, row 12.
    const int row = TopRow() + pos.y() / RowHeight();
    return row < RowCount() ? row : -1;
}

QRect LibraryListView::RowRect(int row) const {
    return QRect(0, (row - TopRow()) * RowHeight(), viewport()->width(), RowHeight());
}

void LibraryListView::MakeVisible(int row) {
    if (row < 0)
        return;
    const int page = std::max(1, viewport()->height() / RowHeight());
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + page)
        bar->setValue(row - page + 1);
}

void LibraryListView::Redraw() {
    const int page = std::max(1, viewport()->height() / RowHeight());
    verticalScrollBar()->setPageStep(page);
    // The range ends where the last page is full: 100 rows with a page of 20 stop at top row 80.
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - page));
    viewport()->update();
}

void LibraryListView::SetDragHooks(std::function<void()> started, std::function<void()> ended) {
    drag_started_ = std::move(started);
    drag_ended_ = std::move(ended);
}

void LibraryListView::DrawIcon(QPainter& painter, const QRect& rect, int x, int icon) const {
    if (icon < 0 || icon >= icons_.size())
        return;
    // Centred in the row: a 16-pixel icon in a row 25 high starts 4 pixels below its top.
    painter.drawPixmap(x, rect.top() + (rect.height() - icon_size_) / 2, icons_[icon]);
}

void LibraryListView::PaintRowBackground(QPainter& painter, const QRect& rect, bool selected,
                                         const QColor& text) const {
    if (selected) {
        painter.fillRect(rect, hasFocus() ? colours_.sel_bar_act : colours_.sel_bar_inact);
        painter.setPen(Qt::white);
    } else {
        painter.setPen(text);
    }
}

void LibraryListView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), colours_.background);
    if (!drawing_enabled_)
        return;
    const int count = RowCount();
    // At most 51 rows, from the top one until one lies below the control.
    for (int row = TopRow(), drawn = 0; row < count && drawn < 51; ++row, ++drawn) {
        const QRect rect = RowRect(row);
        if (rect.top() >= viewport()->height())
            break;
        // Saved for each row, so a pen or font that DrawRow sets does not reach the next one.
        painter.save();
        DrawRow(painter, rect, row);
        painter.restore();
    }
}

void LibraryListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Redraw();
}

void LibraryListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int row = RowAt(pos);
    viewport()->setCursor(row >= 0 && OnIcon(row, pos) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!(event->buttons() & Qt::LeftButton)) {
        if (window()->isActiveWindow() && QApplication::activeWindow() && isEnabled() && !hasFocus())
            setFocus(Qt::MouseFocusReason);
        return;
    }
    if (press_row_ >= 0 && (pos - press_pos_).manhattanLength() >= QApplication::startDragDistance())
        StartDrag(press_row_);
}

void LibraryListView::StartDrag(int row) {
    // Cleared before the drag, so that later moves of the same press cannot start a second one.
    press_row_ = -1;
    if (!DragAllowed)
        return;
    const std::optional<ViewDropSource> source = DragSource(row);
    if (!source)
        return;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(LibraryItemMimeType), EncodeLibraryItem(*source));
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data.
    drag->setMimeData(mime);
    if (drag_started_)
        drag_started_();
    // Returns only when the drag is over, which is why the ended hook can simply follow it.
    drag->exec(Qt::CopyAction);
    if (drag_ended_)
        drag_ended_();
}
