#pragma once
// The saved-list pane: the list of saved play lists with its header labels, the
// name box for saving and renaming, and the Save, Load, Add and Delete buttons,
// over a SavedPlayLists model. A saved list dragged onto the play list is added.
// User-interface thread only.
#include <QWidget>
#include <functional>

class HeaderLabel;
class HeldButton;
class QLineEdit;
class QPushButton;
class QTreeView;
class SavedListModel;
class SavedPlayLists;

class SavedListPanel : public QWidget {
public:
    // saved must outlive the panel.
    SavedListPanel(SavedPlayLists& saved, QWidget* parent);
    ~SavedListPanel() override;

    QTreeView* SavedList() const { return list_; }
    QLineEdit* SavePLEdit() const { return edit_; }
    QWidget* SaveNamePnl() const { return name_pnl_; }
    QPushButton* SaveBtn() const { return save_btn_; }
    QPushButton* LoadBtn() const { return load_btn_; }
    QPushButton* AddToBtn() const { return add_btn_; }
    QPushButton* DeleteBtn() const { return delete_btn_; }
    HeaderLabel* Label(const QString& object_name) const;
    // The held scroll buttons (codes 17 and 18).
    HeldButton* UpBtn() const { return up_btn_; }
    HeldButton* DownBtn() const { return down_btn_; }

    // Lays the columns and labels out for the list's width and the text and icon sizes.
    void AdjustSavedListColumnWidths();
    void SetSizes(int text_size, int icon_size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowModel();
    bool SavedListKeyDown(QKeyEvent* event);
    bool SavedListMouseDown(QMouseEvent* event);
    bool SavePLEditKeyPress(QKeyEvent* event);
    void StartDrag();

    SavedPlayLists& saved_;
    SavedListModel* model_;
    QTreeView* list_;
    QWidget* name_pnl_;
    QLineEdit* edit_;
    QPushButton* save_btn_;
    QPushButton* load_btn_;
    QPushButton* add_btn_;
    QPushButton* delete_btn_;
    HeldButton* up_btn_;
    HeldButton* down_btn_;
    HeaderLabel* name_label_;
    HeaderLabel* tracks_label_;
    HeaderLabel* time_label_;
    int text_size_ = 1;
    int icon_size_ = 1;
    bool showing_ = false;
    QPoint press_pos_;
    bool press_on_line_ = false;
};
