/*
 * Shows the saved play lists with their header labels, scroll buttons, name box and action
 * buttons, and turns input into calls on SavedPlayLists. The state lives there: a change comes
 * back through the change handler, and ShowModel then brings the list, the selection and the name
 * box into line with it. Keys and mouse presses on the list and in the name box are caught by
 * eventFilter, which hands them to the three handlers that decide whether the widget still sees
 * them. showing_ stops the panel's own updates from being taken for the user's.
 */
#include "player/ui/SavedListPanel.h"

#include "library/ui/HeldButton.h"
#include "library/ui/WidgetHelpers.h"
#include "player/SavedPlayLists.h"
#include "player/ui/HeaderLabel.h"
#include "player/ui/PlayListView.h"
#include "player/ui/SavedListModel.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The width of a line's icon, where a left press adds the list.
constexpr int kIconWidth = 20;

QPushButton* PaneButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // The name box keeps the focus while Save is pressed a second time.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

SavedListPanel::SavedListPanel(SavedPlayLists& saved, QWidget* parent) : QWidget(parent), saved_(saved) {
    setObjectName(QStringLiteral("SavedListPnl"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("SavedListHdrPnl"));
    header->setFixedHeight(18);
    // The labels are in no layout. AdjustSavedListColumnWidths places them by hand so that they
    // stay above their columns.
    name_label_ = new HeaderLabel(QStringLiteral("SLHName"), QStringLiteral("Playlists"), header);
    tracks_label_ = new HeaderLabel(QStringLiteral("SLHTrack"), QStringLiteral("Tracks"), header);
    time_label_ = new HeaderLabel(QStringLiteral("SLHTime"), QStringLiteral("Time"), header);
    name_label_->SetClick([this] { saved_.SortBy(SavedListHeader::Name); });
    tracks_label_->SetClick([this] { saved_.SortBy(SavedListHeader::Tracks); });
    time_label_->SetClick([this] { saved_.SortBy(SavedListHeader::Time); });
    column->addWidget(header);

    auto* list_row = new QHBoxLayout;
    list_row->setSpacing(0);
    model_ = new SavedListModel(saved_, this);
    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("SavedList"));
    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setHeaderHidden(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAllColumnsShowFocus(true);
    list_->header()->setStretchLastSection(false);
    // Without tracking, move events arrive only while a button is held, and the pointer shape over
    // the icons would not follow the mouse.
    list_->viewport()->setMouseTracking(true);
    // Two filters are needed: key events go to the view itself, mouse events to its viewport.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    list_row->addWidget(list_, 1);
    auto* scroll = new QVBoxLayout;
    scroll->setSpacing(0);
    up_btn_ = new HeldButton(17, QStringLiteral("SLUpBtn"), QStringLiteral("\u25B2"), this);
    down_btn_ = new HeldButton(18, QStringLiteral("SLDnBtn"), QStringLiteral("\u25BC"), this);
    for (HeldButton* button : {up_btn_, down_btn_}) {
        button->setFixedWidth(16);
        button->setFocusPolicy(Qt::NoFocus);
    }
    up_btn_->SetStep([this](bool page) { StepScrollBar(*list_, true, page); });
    down_btn_->SetStep([this](bool page) { StepScrollBar(*list_, false, page); });
    scroll->addWidget(up_btn_);
    scroll->addStretch(1);
    scroll->addWidget(down_btn_);
    list_row->addLayout(scroll);
    column->addLayout(list_row, 1);

    name_pnl_ = new QWidget(this);
    name_pnl_->setObjectName(QStringLiteral("SaveNamePnl"));
    auto* name_row = new QHBoxLayout(name_pnl_);
    name_row->setContentsMargins(0, 0, 0, 0);
    edit_ = new QLineEdit(name_pnl_);
    edit_->setObjectName(QStringLiteral("SavePLEdit"));
    edit_->installEventFilter(this);
    name_row->addWidget(edit_);
    name_pnl_->hide();
    column->addWidget(name_pnl_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    save_btn_ = PaneButton(QStringLiteral("SaveBtn"), QStringLiteral("Save"), this);
    load_btn_ = PaneButton(QStringLiteral("LoadBtn"), QStringLiteral("Load"), this);
    add_btn_ = PaneButton(QStringLiteral("AddToBtn"), QStringLiteral("Add"), this);
    delete_btn_ = PaneButton(QStringLiteral("DeleteBtn"), QStringLiteral("Delete"), this);
    for (QPushButton* button : {save_btn_, load_btn_, add_btn_, delete_btn_})
        buttons->addWidget(button);
    column->addLayout(buttons);

    connect(save_btn_, &QPushButton::clicked, this, [this] { saved_.SaveBtnClick(); });
    connect(load_btn_, &QPushButton::clicked, this, [this] { saved_.LoadBtnClick(); });
    connect(add_btn_, &QPushButton::clicked, this, [this] { saved_.AddToBtnClick(); });
    connect(delete_btn_, &QPushButton::clicked, this, [this] { saved_.DeleteBtnClick(); });
    // textEdited is not emitted by setText, so ShowModel can fill the box without the text being
    // sent straight back.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) { saved_.SetNameBoxText(text); });
    // Covers selection by keyboard as well as by mouse. The showing_ test skips the row change
    // that ShowModel causes itself.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!showing_) saved_.Select(current.row());
            });
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { saved_.LoadBtnClick(); });
    // Set once the widgets exist, because ShowModel uses them. The direct call after it does the
    // first fill.
    saved_.SetChangeHandler([this] { ShowModel(); });
    ShowModel();
}

// The handler holds this panel's pointer, so it is taken back before the panel goes; saved_ can
// live longer.
SavedListPanel::~SavedListPanel() { saved_.SetChangeHandler({}); }

HeaderLabel* SavedListPanel::Label(const QString& object_name) const { return findChild<HeaderLabel*>(object_name); }

// Brings the widgets into line with saved_. A change reported while this runs is ignored by the
// first test, which prevents recursion.
void SavedListPanel::ShowModel() {
    if (showing_) return;
    showing_ = true;
    // Reload comes before the selection because the reset clears it. With nothing selected in
    // saved_, the list is simply left without a current line.
    model_->Reload();
    const int selected = saved_.Selected();
    if (selected >= 0) {
        const QModelIndex index = model_->index(selected, 0);
        list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list_->scrollTo(index);
    }
    // setText moves the cursor to the end and clears the undo history, so it is skipped when the
    // text is already right. Otherwise each typed letter that leads to a refresh could throw the
    // cursor out of the middle of a name.
    if (edit_->text() != saved_.NameBoxText()) edit_->setText(saved_.NameBoxText());
    // Focus moves only when the box appears or disappears, not on each refresh. On appearing, the
    // cursor goes behind the last letter with nothing selected, ready to extend the name.
    const bool was_shown = name_pnl_->isVisible();
    name_pnl_->setVisible(saved_.NameBoxShown());
    if (saved_.NameBoxShown() && !was_shown) {
        edit_->setFocus();
        edit_->end(false);
    } else if (!saved_.NameBoxShown() && was_shown) {
        edit_->clearFocus();
    }
    AdjustSavedListColumnWidths();
    showing_ = false;
}

void SavedListPanel::SetSizes(int text_size, int icon_size) {
    text_size_ = text_size;
    icon_size_ = icon_size;
    AdjustSavedListColumnWidths();
}

void SavedListPanel::AdjustSavedListColumnWidths() {
    const int scroll_bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Adds the scroll bar's width back while it is visible, so the layout starts from the same
    // total either way: a viewport of 184 beside a bar of 16 counts as 200, like a viewport of 200
    // with no bar.
    const int width = list_->viewport()->width() + (list_->verticalScrollBar()->isVisible() ? scroll_bar : 0);
    // The leading :: picks the free function of the same name, which does the arithmetic; without
    // it the name would mean this member.
    const SavedListColumns c = ::AdjustSavedListColumnWidths(width, scroll_bar, text_size_, icon_size_,
                                                             tracks_label_->width(), time_label_->width());
    const int widths[] = {std::max(c.name, 0), c.tracks, c.time};
    for (int i = 0; i < SavedListModel::ColumnCount; ++i) {
        // A width of 0 or less hides the column instead of being set. The name width is raised to
        // at least 0 above, so a negative one hides the name column too.
        list_->setColumnHidden(i, widths[i] <= 0);
        if (widths[i] > 0) list_->setColumnWidth(i, widths[i]);
    }
    name_label_->move(c.name_left, 1);
    tracks_label_->move(c.tracks_left, 1);
    time_label_->move(c.time_left, 1);
    tracks_label_->setVisible(c.tracks > 0);
    time_label_->setVisible(c.time > 0);
}

void SavedListPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AdjustSavedListColumnWidths();
}

// True stops an event here, false lets the watched widget handle it. The key and press handlers
// return their own verdict; moves and focus changes mostly fall through to the base class.
bool SavedListPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress)
        return SavedListKeyDown(static_cast<QKeyEvent*>(event));
    if (watched == list_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: return SavedListMouseDown(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = mouse->position().toPoint();
            const bool on_line = list_->indexAt(pos).isValid();
            list_->viewport()->setCursor(on_line && pos.x() < kIconWidth ? Qt::PointingHandCursor : Qt::ArrowCursor);
            // A drag starts once the pointer is far enough from the press, adding the horizontal
            // and vertical distances. With a start distance of 10, a move from 30, 40 to 36, 45
            // gives 11 and starts it. Clearing press_on_line_ first limits one press to one drag.
            if ((mouse->buttons() & Qt::LeftButton) && press_on_line_ &&
                (pos - press_pos_).manhattanLength() >= QApplication::startDragDistance()) {
                press_on_line_ = false;
                StartDrag();
                return true;
            }
            break;
        }
        default: break;
        }
    }
    if (watched == edit_) {
        if (event->type() == QEvent::KeyPress) return SavePLEditKeyPress(static_cast<QKeyEvent*>(event));
        // Leaving the name box ends the naming, with exceptions. A modal dialog or a popup such as
        // the box's own context menu takes the focus only for a while. NameBoxShown is already
        // false when ShowModel hides the box, so that loss of focus does not end the naming a
        // second time.
        if (event->type() == QEvent::FocusOut && saved_.NameBoxShown() && !QApplication::activeModalWidget() &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            saved_.SavePLEditExit();
    }
    return QWidget::eventFilter(watched, event);
}

// Enter adds the selected list and Shift+Enter loads it, the same pairing as a press on a line's
// icon. Unlisted keys return false and reach the tree view, which keeps its arrow-key movement.
bool SavedListPanel::SavedListKeyDown(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (shift)
            saved_.LoadBtnClick();
        else
            saved_.AddToBtnClick();
        return true;
    case Qt::Key_Delete: saved_.DeleteBtnClick(); return true;
    case Qt::Key_F2: return true;
    case Qt::Key_F24: MoveMouseTo(load_btn_, -1, -1); return true;
    default: return false;
    }
}

bool SavedListPanel::SavedListMouseDown(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int row = list_->indexAt(pos).row();
    // Kept for the move events, which measure the drag distance from here. Only a left press on a
    // line arms a drag.
    press_pos_ = pos;
    press_on_line_ = row >= 0 && event->button() == Qt::LeftButton;
    // A right press renames the line that is already selected, whichever line is under the
    // pointer, and does nothing while the name box is open. Returning true keeps the press from
    // the view, so its selection stays put.
    if (event->button() == Qt::RightButton) {
        if (saved_.Selected() >= 0 && !saved_.NameBoxShown()) saved_.StartRenaming();
        return true;
    }
    if (event->button() != Qt::LeftButton) return false;
    // Told of the press before the icon action below; row is -1 for a press beneath the last line.
    saved_.SavedListClick(row);
    // Only the first kIconWidth pixels count as the icon: a press at x 12 also adds the list, one
    // at x 25 only picks the line. The method then returns false so that the view updates its own
    // selection.
    if (row >= 0 && pos.x() < kIconWidth) {
        if (event->modifiers() & Qt::ShiftModifier)
            saved_.LoadBtnClick();
        else
            saved_.AddToBtnClick();
    }
    return false;
}

bool SavedListPanel::SavePLEditKeyPress(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape: saved_.SavePLEditExit(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The box's text is handed over first so that NameBoxEnter works with what is on screen.
        saved_.SetNameBoxText(edit_->text());
        saved_.NameBoxEnter();
        return true;
    default: break;
    }
    const QString text = event->text();
    // NameBoxChar gives the character to use for a typed one. If it differs, the replacement is
    // inserted at the cursor and the key is swallowed; if it is the same, the line edit handles
    // the key as usual. Keys that produce no text skip this step.
    if (text.size() == 1 && SavedPlayLists::NameBoxChar(text[0]) != text[0]) {
        edit_->insert(QString(SavedPlayLists::NameBoxChar(text[0])));
        saved_.SetNameBoxText(edit_->text());
        return true;
    }
    return false;
}

void SavedListPanel::StartDrag() {
    if (saved_.Selected() < 0) return;
    auto* mime = new QMimeData;
    // The caption travels as UTF-8 under the type that PlayListView.h declares for saved lists.
    mime->setData(QString::fromLatin1(SavedListMime), saved_.Lines()[saved_.Selected()].caption.toUtf8());
    auto* drag = new QDrag(list_);
    drag->setMimeData(mime);
    // The pane takes no input while its list is dragged.
    setEnabled(false);
    // exec returns only when the drag has ended, so the pane stays disabled throughout and is
    // enabled again whether or not the list was dropped. Qt disposes of the drag object, which
    // owns the mime data.
    drag->exec(Qt::CopyAction);
    setEnabled(true);
}
