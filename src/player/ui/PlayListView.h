#pragma once
// The play list's list view with its own keys: Enter plays the selected line,
// Ctrl+Up and Ctrl+Down move it, Delete deletes the selected lines and
// Shift+Delete clears the list, Space (and F24, after moving the pointer to
// the play-selected button) toggles the played mark. Keys act only while a
// line is selected. The play list's selection requests (the playing line)
// scroll the view and select. Lines are dragged to move them, saved lists
// dropped on it are added; typing an initial finds a line (the artist's with
// Shift). The columns follow the view's width. User-interface thread only.
#include "player/PlayListPaneLayout.h"

#include <QTreeView>
#include <functional>

class PlayListModel;

// What a drag of play-list lines carries (the lines are the view's selection).
inline constexpr char PlayListLinesMime[] = "application/x-velorand-play-list-lines";
// What a drag of a saved list carries (the list is the saved-list pane's selection).
inline constexpr char SavedListMime[] = "application/x-velorand-saved-list";

class PlayListView : public QTreeView {
    Q_OBJECT
public:
    explicit PlayListView(PlayListModel& model, QWidget* parent = nullptr);
    PlayListModel& ListModel() const { return model_; }

    // What Enter does with the selected line (the player's play selected).
    void SetPlaySelected(std::function<void(int line)> play) { play_selected_ = std::move(play); }
    // The play-selected button, which F24 moves the pointer to.
    void SetPlaySelectedButton(QWidget* button) { play_button_ = button; }
    // A saved list dropped on the view: the pane adds its selected list.
    void SetSavedListDropped(std::function<void()> dropped) { saved_list_dropped_ = std::move(dropped); }
    // A right press off the icons with a line selected (the track editor); null: nothing.
    void SetEditLine(std::function<void(int line)> edit) { edit_line_ = std::move(edit); }
    // Text and icon sizes (1 to 5, 1 to 3) and one icon's width for the column layout.
    void SetSizes(int text_size, int icon_size, int icon_width);

    // The selected lines, in row order.
    QList<int> SelectedLines() const;
    int CurrentLine() const;
    void SelectLine(int line);
    void SelectLines(const QList<int>& lines);

    void PlaySelectedBtnClick();
    void DeleteTrackBtnClick();
    void ClearPlayListBtnClick();
    void PromoteBtnClick();
    void DemoteBtnClick();
    // Drops the selected lines at a line (before it) or, at -1, below the last line.
    void DropSelectedLinesAt(int line);

    // Lays the columns out for the view's width.
    void AdjustPlaylistColumnWidths();
    const PlayListColumns& Columns() const { return columns_; }

    void keyboardSearch(const QString& search) override;

signals:
    // The columns were laid out anew (the header labels follow).
    void ColumnsChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // 1 over a line's state icon, 2 over its icon, 0 elsewhere.
    int IconPart(const QPoint& pos) const;

    PlayListModel& model_;
    std::function<void(int line)> play_selected_;
    std::function<void()> saved_list_dropped_;
    std::function<void(int line)> edit_line_;
    QWidget* play_button_ = nullptr;
    bool deleting_ = false;
    int text_size_ = 1;
    int icon_size_ = 1;
    int icon_width_ = 16;
    PlayListColumns columns_;
};

// Moves the mouse pointer to a point of the control while the main window is
// active; -1 for x or y means the middle of the control.
void MoveMouseTo(QWidget* control, int x, int y);
