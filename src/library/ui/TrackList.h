#pragma once
// The track list: draws the rows of a LibraryPane's track list model (icon,
// track number and title cut with "...", time) and turns mouse and keys into
// the pane's commands. User-interface thread only.
#include "library/LibraryPane.h"
#include "library/ui/LibraryListView.h"

class TrackList : public LibraryListView {
    Q_OBJECT
public:
    // pane must outlive the widget.
    explicit TrackList(LibraryPane& pane, QWidget* parent = nullptr);

    QRect IconRect(int row) const;
    int TimeColumn() const;
    void MakeSelectionVisible() { MakeVisible(pane_.Tracks().Selected()); }

signals:
    // A row's state changed in view-edit mode: the tree is to be redrawn.
    void TreeChanged();

protected:
    int RowCount() const override { return pane_.Tracks().Count(); }
    void DrawRow(QPainter& painter, const QRect& rect, int row) override;
    std::optional<ViewDropSource> DragSource(int row) const override;
    bool OnIcon(int row, const QPoint& pos) const override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    LibraryPane& pane_;
};
