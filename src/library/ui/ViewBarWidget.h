#pragma once
// The view bar: the scroll buttons and up to 10 view buttons, showing a
// ViewBar model and forwarding clicks, Shift-clicks, renames and drops of
// library items to it. The window installs the hooks that reach beyond the
// bar (the caption editor, the view load, the player timer's auto-repeat).
// User-interface thread only.
#include "library/ViewBar.h"
#include "library/ui/HeldButton.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QFont;
class QMimeData;
class QPushButton;

// The MIME type of a library item dragged from the tree or the track list.
inline constexpr char LibraryItemMimeType[] = "application/x-velorand-library-item";
// The drag data of an item: its kind and row.
QByteArray EncodeLibraryItem(const ViewDropSource& source);
std::optional<ViewDropSource> DecodeLibraryItem(const QByteArray& data);

class ViewBarWidget : public QWidget {
public:
    // The caption editor (left and top in screen pixels): the new text in
    // caption form, or empty when nothing changed.
    using CaptionEditor = std::function<QString(int left, int width, int top, const QFont& font,
                                                const QString& text)>;
    // Repeat codes of the two scroll buttons.
    static constexpr int ScrollRightCode = 1;
    static constexpr int ScrollLeftCode = 2;
    // Library items dragged over a scroll button scroll the bar after this
    // many ticks, one step every as many ticks.
    static constexpr int DragScrollTicks = 3;

    // bar must outlive the widget.
    explicit ViewBarWidget(ViewBar& bar, QWidget* parent = nullptr);

    void SetCaptionEditor(CaptionEditor editor) { edit_caption_ = std::move(editor); }
    // Called after a left click made a view current: the window updates the
    // online state and loads the view.
    void SetViewSelected(std::function<void()> hook) { view_selected_ = std::move(hook); }
    // Called after a view moved or was renamed: the focus goes to the tree.
    void SetFocusTree(std::function<void()> hook) { focus_tree_ = std::move(hook); }
    // The player timer's auto-repeat of both scroll buttons; without it a
    // click on one scrolls the bar one step.
    void SetRepeatHooks(HeldButton::RepeatStart start, HeldButton::RepeatStop stop);
    // [Colors] ActViewBtn and InactViewBtn.
    void SetColours(const QColor& active, const QColor& inactive);

    // Lays the buttons out for the bar's width (SetupViewBtnPnl).
    void SetupViewBtnPnl();
    // Shows the model's captions and current view again.
    void Recaption();
    // One step of the scroll buttons (also the auto-repeat's step).
    void ScrollViewsRight();
    void ScrollViewsLeft();
    // Ends a repeat of either scroll button (a drag of a library item started).
    void EndScrolling();

    // A library item dropped on view button i (0 = first): its in-view
    // tracks join the button's view. False when the data is no library item.
    bool ViewButtonDragDrop(int i, const QMimeData* mime);

    QPushButton* ViewButton(int i) const { return buttons_.value(i); }
    HeldButton* ScrollViewsRightBtn() const { return scroll_right_; }
    HeldButton* ScrollViewsLeftBtn() const { return scroll_left_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ViewButtonMouseDown(int i, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void ViewButtonMouseUp(int i, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void EditViewName(int i);

    ViewBar& bar_;
    QList<QPushButton*> buttons_;
    HeldButton* scroll_right_ = nullptr;
    HeldButton* scroll_left_ = nullptr;
    QColor active_ = QColor(0xE8, 0x74, 0x00);
    QColor inactive_ = QColor(0x6A, 0x6A, 0x6A);
    CaptionEditor edit_caption_;
    std::function<void()> view_selected_;
    std::function<void()> focus_tree_;
};
