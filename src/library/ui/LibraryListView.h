#pragma once
// The owner-drawn list both library lists share: fixed-height rows drawn by
// the subclass, a vertical scroll bar, the selection colours, the icons, the
// time column and the drag of a library item. User-interface thread only.
#include "library/ViewBar.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QPixmap>
#include <functional>
#include <optional>

struct LibraryListColours {
    // [Colors] Artist, Album, Track, SelBarAct, SelBarInact (built-in scheme).
    QColor artist = QColor(0x76, 0xE2, 0xCA);
    QColor album = QColor(0x7C, 0xB9, 0xFE);
    QColor track = QColor(0x76, 0xE2, 0xCA);
    QColor sel_bar_act = QColor(0x00, 0x00, 0xFF);
    QColor sel_bar_inact = QColor(0x00, 0x00, 0x80);
    QColor background = QColor(0x00, 0x00, 0x00);
};

// Time column width for a list of this width: 0 while 320 pixels or narrower.
int TimeColumnWidth(int list_width, int base_width);

class LibraryListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LibraryListView(QWidget* parent = nullptr);

    void SetIcons(const QList<QPixmap>& icons);
    int IconSize() const { return icon_size_; }
    void SetColours(const LibraryListColours& colours);
    const LibraryListColours& Colours() const { return colours_; }
    // The time column's base width of the list text size (62 for size 2).
    void SetTimeBaseWidth(int width);
    int RowHeight() const;
    // Drawing is off during a view load and while the database is closed.
    void SetDrawingEnabled(bool enabled);
    // Lock-down: rows are dragged only while this is set.
    bool DragAllowed = true;
    bool DrawingEnabled() const { return drawing_enabled_; }

    // Row under a point of the viewport; -1 when none.
    int RowAt(const QPoint& pos) const;
    // The rectangle of a row in viewport coordinates.
    QRect RowRect(int row) const;
    // Scrolls so that the row shows.
    void MakeVisible(int row);
    int TopRow() const;
    // Repaints the rows shown and sets up the scroll bar for the row count.
    void Redraw();

    // Called when a drag of a library item starts and ends.
    void SetDragHooks(std::function<void()> started, std::function<void()> ended);

protected:
    virtual int RowCount() const = 0;
    virtual void DrawRow(QPainter& painter, const QRect& rect, int row) = 0;
    // The item a drag from this row carries.
    virtual std::optional<ViewDropSource> DragSource(int row) const = 0;

    // The row a navigation key (up, down, home, end, page up, page down) moves to from
    // row, kept within the rows; nothing for any other key.
    std::optional<int> NavigatedRow(int key, int row) const;

    void DrawIcon(QPainter& painter, const QRect& rect, int x, int icon) const;
    // Selection colours: fills the row and sets the pen.
    void PaintRowBackground(QPainter& painter, const QRect& rect, bool selected,
                            const QColor& text) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Set the hand cursor over icons.
    virtual bool OnIcon(int row, const QPoint& pos) const = 0;

    QList<QPixmap> icons_;
    int icon_size_ = 16;
    LibraryListColours colours_;
    int time_base_width_ = 62;
    bool drawing_enabled_ = true;
    QPoint press_pos_;
    int press_row_ = -1;

private:
    void StartDrag(int row);
    std::function<void()> drag_started_;
    std::function<void()> drag_ended_;
};
