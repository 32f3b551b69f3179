#pragma once
// The play list's list view with its own keys: Enter plays the selected line,
// Ctrl+Up and Ctrl+Down move it, Delete deletes the selected lines and
// Shift+Delete clears the list, Space (and F24, after moving the pointer to
// the play-selected button) toggles the played mark. Keys act only while a
// line is selected. The play list's selection requests (the playing line)
// scroll the view and select. User-interface thread only.
#include <QTreeView>
#include <functional>

class PlayListModel;

class PlayListView : public QTreeView {
    Q_OBJECT
public:
    explicit PlayListView(PlayListModel& model, QWidget* parent = nullptr);

    // What Enter does with the selected line (the player's play selected).
    void SetPlaySelected(std::function<void(int line)> play) { play_selected_ = std::move(play); }
    // The play-selected button, which F24 moves the pointer to.
    void SetPlaySelectedButton(QWidget* button) { play_button_ = button; }
    // What a right click on a line does (the track editor on it).
    void SetShowTrackInfo(std::function<void(int line)> show) { show_track_info_ = std::move(show); }

    // The selected lines, in row order.
    QList<int> SelectedLines() const;
    int CurrentLine() const;
    void SelectLine(int line);

    void PlaySelectedBtnClick();
    void DeleteTrackBtnClick();
    void ClearPlayListBtnClick();
    void PromoteBtnClick();
    void DemoteBtnClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    PlayListModel& model_;
    std::function<void(int line)> play_selected_;
    std::function<void(int line)> show_track_info_;
    QWidget* play_button_ = nullptr;
    bool deleting_ = false;
};

// Moves the mouse pointer to a point of the control while the main window is
// active; -1 for x or y means the middle of the control.
void MoveMouseTo(QWidget* control, int x, int y);
