#pragma once
// The artist/album tree: draws the nodes of a LibraryPane's tree model
// (icon, caption cut with "...", in-view count and time) and turns mouse and
// keys into the pane's commands. Rows are the visible nodes, top first.
// User-interface thread only.
#include "library/LibraryPane.h"
#include "library/ui/LibraryListView.h"

class AATreeView : public LibraryListView {
    Q_OBJECT
public:
    static constexpr int Indent = 20;
    static constexpr int CountColumnWidth = 40;

    // pane must outlive the widget.
    explicit AATreeView(LibraryPane& pane, QWidget* parent = nullptr);

    // The node shown in a row; -1 when none.
    int NodeAtRow(int row) const;
    // The row a node shows in; -1 when its artist is collapsed.
    int RowOfNode(int node) const;
    // The node under a point of the viewport; -1 when none.
    int NodeAt(const QPoint& pos) const;
    // The icon's rectangle of a row, in viewport coordinates.
    QRect IconRect(int row) const;
    // Rebuilds the rows from the model and repaints.
    void Reload();
    void MakeSelectionVisible();
    int TimeColumn() const;

signals:
    // The track list is to show the pane's list again.
    void TrackListChanged();
    // The selected node changed (the cover may follow).
    void SelectionChanged();

protected:
    int RowCount() const override { return int(rows_.size()); }
    void DrawRow(QPainter& painter, const QRect& rect, int row) override;
    std::optional<ViewDropSource> DragSource(int row) const override;
    bool OnIcon(int row, const QPoint& pos) const override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void AfterCommand(int listed_before);

    LibraryPane& pane_;
    QList<int> rows_;
};
