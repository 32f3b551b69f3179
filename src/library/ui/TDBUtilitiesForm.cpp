/*
 * Builds a dialog around one DBUtilities object and turns button clicks and keys into calls on it,
 * reloading the affected lists afterwards. The sheet is drawn by two table views over one model
 * and one selection model: the left one shows the leading fixed columns, the right one the rest,
 * and their vertical scroll bars follow each other. Edits are reported by the model through a
 * callback that enables "Update" and "Undo", and each sheet reload disables them again. Column
 * widths have to be set before the split between the grids is computed, because the left grid's
 * width is summed from them.
 */
#include "library/ui/TDBUtilitiesForm.h"

#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "library/ui/WidgetHelpers.h"

#include <QGroupBox>
#include <algorithm>
#include <array>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both grids use this one fixed height, so a row in the left grid stays level with the same row in
// the right one.
constexpr int kRowHeight = 16;
// Columns 2..5 while the titles are locked.
constexpr int kLockedWidths[] = {75, 75, 100, 100};

// The in-cell editor: the "Swap Names" column takes only "1", "0" and Backspace.
// TAB and Shift+TAB keep the typed text and hand on to tab_out, which opens the
// next or previous editable cell; the view's own TAB would only end the edit.
class CellDelegate : public QStyledItemDelegate {
public:
    // The model is held by reference and must outlive the delegate. The callback is stored and
    // runs later, from the editor's key filter.
    CellDelegate(const DBSpreadsheetModel& model, std::function<void(bool forward)> tab_out, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), tab_out_(std::move(tab_out)) {}
    // The base class picks the editor, and one that is not a line edit is returned unchanged. The
    // "?" in the pattern also admits empty text, so Backspace can clear the cell. The validator is
    // a child of the editor and is destroyed with it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line && model_.FieldOfColumn(index.column()) == Field::SwapNames)
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[01]?")), line));
        return editor;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(watched);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                // The order matters: the text is committed while the editor still exists, then the
                // editor closes, then tab_out_ moves on. NoHint stops the view from choosing a
                // next cell itself, so the current index is still the edited cell when tab_out_
                // reads it.
                emit commitData(editor);
                emit closeEditor(editor, NoHint);
                // Shift+TAB can arrive as Key_Backtab or as Key_Tab with the Shift modifier; both
                // give false, which means backward.
                tab_out_(key == Qt::Key_Tab && !(static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    const DBSpreadsheetModel& model_;
    std::function<void(bool forward)> tab_out_;
};

QTableView* MakeSheetView(DBSpreadsheetModel& model, const QString& name, std::function<void(bool)> tab_out,
                          QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(&model);
    // A view does not take ownership of its delegate, so the view is passed as the parent to have
    // it freed.
    view->setItemDelegate(new CellDelegate(model, std::move(tab_out), view));
    // No click or keystroke opens an editor by itself. Editing starts only where this form calls
    // edit(): on F2 and when TAB moves to another cell.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->setWordWrap(false);
    return view;
}

}  // namespace

TDBUtilitiesForm::TDBUtilitiesForm(DBUtilities& utilities, std::function<bool(QKeyEvent*)> pass_key,
                                   std::function<void()> export_db, QWidget* parent)
    : QDialog(parent), utilities_(utilities), pass_key_(std::move(pass_key)), export_db_(std::move(export_db)) {
    setObjectName(QStringLiteral("DBUtilitiesForm"));
    setWindowTitle(QStringLiteral("Velorand Database Utilities"));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press one.
    // Each button is also recorded in buttons_, which Button() searches by caption.
    const auto button = [this](const QString& caption, QWidget* owner) {
        auto* b = new QPushButton(caption, owner);
        b->setAutoDefault(false);
        buttons_.append(b);
        return b;
    };

    // A list pane: its list above a row of three buttons.
    const auto list_pane = [&button](const QString& title, QWidget* list, const QStringList& captions,
                                     std::array<QPushButton*, 3>& made) {
        auto* pane = new QGroupBox(title);
        list->setParent(pane);
        auto* pane_column = new QVBoxLayout(pane);
        pane_column->addWidget(list);
        auto* row = new QHBoxLayout;
        for (int i = 0; i < 3; ++i) {
            made[size_t(i)] = button(captions[i], pane);
            row->addWidget(made[size_t(i)]);
        }
        pane_column->addLayout(row);
        return pane;
    };
    backup_list_ = new QListWidget;
    backup_list_->setObjectName(QStringLiteral("BackupListView"));
    std::array<QPushButton*, 3> backup_buttons{};
    QGroupBox* backups = list_pane(QStringLiteral("DB Backups"), backup_list_,
                                   {QStringLiteral("Backup"), QStringLiteral("Restore"), QStringLiteral("Delete")},
                                   backup_buttons);
    // The names bind by position, so their order must match the caption list passed just above;
    // the volume buttons below follow the same rule.
    const auto [backup, restore, remove_backup] = backup_buttons;
    volume_list_ = new QTreeWidget;
    volume_list_->setObjectName(QStringLiteral("VolumeListView"));
    volume_list_->setRootIsDecorated(false);
    volume_list_->setHeaderLabels({QStringLiteral("Volume Name"), QStringLiteral("Status"),
                                   QStringLiteral("Device Type"), QStringLiteral("Drive")});
    std::array<QPushButton*, 3> volume_buttons{};
    QGroupBox* volumes = list_pane(QStringLiteral("Audio Volumes"), volume_list_,
                                   {QStringLiteral("Remove"), QStringLiteral("Clean Up"), QStringLiteral("Close")},
                                   volume_buttons);
    const auto [remove_volume, clean_up, close_button] = volume_buttons;

    auto* database = new QGroupBox(QStringLiteral("Database"));
    auto* database_column = new QVBoxLayout(database);
    auto* database_buttons = new QHBoxLayout;
    lock_titles_ = button(QStringLiteral("Lock Titles"), database);
    lock_titles_->setCheckable(true);
    QPushButton* mark = button(QStringLiteral("Mark for Removal"), database);
    allow_edit_ = button(QStringLiteral("Allow Edit"), database);
    allow_edit_->setCheckable(true);
    update_ = button(QStringLiteral("Update"), database);
    undo_ = button(QStringLiteral("Undo"), database);
    QPushButton* export_button = button(QStringLiteral("Export DB"), database);
    for (QPushButton* b : {lock_titles_, mark, allow_edit_, update_, undo_, export_button})
        database_buttons->addWidget(b);
    database_column->addLayout(database_buttons);
    DBSpreadsheetModel& model = utilities_.Spreadsheet();
    // The lambda captures this and reads fixed_view_ only when TAB is pressed. The member is still
    // null while MakeSheetView runs, so capturing its value here would store a null pointer.
    fixed_view_ = MakeSheetView(
        model, QStringLiteral("DBViewFixed"), [this](bool forward) { TabToCell(fixed_view_, forward); }, database);
    view_ = MakeSheetView(model, QStringLiteral("DBView"), [this](bool forward) { TabToCell(view_, forward); },
                          database);
    // With one selection model, the current cell and the selection are the same in both grids, and
    // code may ask either view for them. Both views must already have the same model at this
    // point.
    fixed_view_->setSelectionModel(view_->selectionModel());
    fixed_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The two connections form a ring, but it ends at once: setValue emits valueChanged only when
    // the value really changes.
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, fixed_view_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(fixed_view_->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(),
            &QScrollBar::setValue);
    auto* sheet_row = new QHBoxLayout;
    sheet_row->setSpacing(0);
    sheet_row->addWidget(fixed_view_);
    sheet_row->addWidget(view_, 1);
    database_column->addLayout(sheet_row);
    // The filter sees a key before the table does, so the sheet's own clipboard keys replace the
    // table's built-in handling, such as its Ctrl+C.
    for (QTableView* v : {view_, fixed_view_})
        v->installEventFilter(this);

    auto* top = new QSplitter(Qt::Horizontal);
    top->addWidget(backups);
    top->addWidget(volumes);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    split->addWidget(database);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(split);

    model.SetChanged([this] { ShowChanged(true); });
    // A sheet column lies one above its table entry: column 2 takes its width from Entry(1),
    // column 3 from Entry(2).
    for (int column = 2; column < SpreadsheetColumnCount; ++column)
        SetColumnWidth(column, model.Table().Entry(column - 1).width);
    SetColumnWidth(SpreadsheetIndexColumn, 40);
    SetColumnWidth(SpreadsheetRemoveColumn, 48);
    // This has to follow the width calls, since it adds up the fixed grid's column widths as they
    // are now.
    SetFixedColumns(2);
    ShowChanged(false);

    connect(backup, &QPushButton::clicked, this, [this] {
        if (utilities_.Backup())
            LoadBackupList();
    });
    // Without a selected backup, or when Restore returns false, nothing is reloaded.
    // LoadBackupList deletes the list items, so item must not be used after it.
    connect(restore, &QPushButton::clicked, this, [this] {
        QListWidgetItem* item = backup_list_->currentItem();
        if (!item || !utilities_.Restore(item->text()))
            return;
        LoadBackupList();
        LoadSpreadSheet();
        LoadVolumeList();
    });
    connect(remove_backup, &QPushButton::clicked, this, [this] {
        QListWidgetItem* item = backup_list_->currentItem();
        if (item && utilities_.DeleteBackup(item->text()))
            LoadBackupList();
    });
    // The item stores its index into volumes_, which gives the full VolumeRow behind the displayed
    // text. The row reference points into that list and LoadVolumeList replaces the list, so row
    // must not be used after the reload. Focus returns to the list whether or not anything was
    // done.
    const auto volume_action = [this](bool clean) {
        QTreeWidgetItem* item = volume_list_->currentItem();
        if (item) {
            const VolumeRow& row = volumes_[item->data(0, Qt::UserRole).toInt()];
            if (clean ? utilities_.CleanUpVolume(row) : utilities_.RemoveVolume(row)) {
                LoadVolumeList();
                LoadSpreadSheet();
            }
        }
        volume_list_->setFocus();
    };
    connect(remove_volume, &QPushButton::clicked, this, [volume_action] { volume_action(false); });
    connect(clean_up, &QPushButton::clicked, this, [volume_action] { volume_action(true); });
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(lock_titles_, &QPushButton::toggled, this, [this](bool down) { LockTitles(down); });
    connect(allow_edit_, &QPushButton::toggled, this, [this](bool down) {
        utilities_.Spreadsheet().SetEditAllowed(down);
        view_->setFocus();
    });
    connect(mark, &QPushButton::clicked, this, [this] {
        QList<int> rows;
        // selectedRows returns only rows in which every column is selected; a partial selection
        // yields nothing here and takes the branch below.
        for (const QModelIndex& index : view_->selectionModel()->selectedRows())
            rows.append(index.row());
        if (rows.isEmpty()) {
            // A range selection of cells marks the rows it spans, the current row first.
            QSet<int> seen;
            const QModelIndex current = view_->currentIndex();
            if (current.isValid()) {
                rows.append(current.row());
                seen.insert(current.row());
            }
            // There is one index per selected cell, so a row turns up repeatedly and seen keeps
            // its first occurrence. With cells selected in rows 4 to 6 and the current cell in row
            // 6, the list becomes 6, 4, 5.
            for (const QModelIndex& index : view_->selectionModel()->selectedIndexes())
                if (!seen.contains(index.row())) {
                    seen.insert(index.row());
                    rows.append(index.row());
                }
        }
        utilities_.Spreadsheet().ToggleRemovalMarks(rows);
    });
    // Both lists are reloaded whatever the outcome of UpdateDatabase, and the sheet reload
    // disables "Update" and "Undo".
    connect(update_, &QPushButton::clicked, this, [this] {
        utilities_.UpdateDatabase();
        LoadVolumeList();
        LoadSpreadSheet();
    });
    // No edit history is kept here: this is the same reload as after "Update", without the
    // UpdateDatabase call.
    connect(undo_, &QPushButton::clicked, this, [this] {
        LoadVolumeList();
        LoadSpreadSheet();
        volume_list_->setFocus();
    });
    connect(export_button, &QPushButton::clicked, this, [this] {
        if (export_db_)
            export_db_();
    });
    FitWindow(*this, QSize(674, 435));
}

// The caption must match exactly. The first match in creation order is returned, or null when
// there is none, so callers have to allow for that.
QPushButton* TDBUtilitiesForm::Button(const QString& caption) const {
    for (QPushButton* b : buttons_)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TDBUtilitiesForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Reloading then would disturb a sheet that is being worked on.
    if (event->spontaneous())
        return;
    WriteEventLog(QStringLiteral("DB Utilities panel opened"));
    // If the button was down, this fires toggled, which also turns editing off in the model, so
    // each opening starts with editing disallowed.
    allow_edit_->setChecked(false);
    LoadVolumeList();
    LoadSpreadSheet();
    LoadBackupList();
    view_->setFocus();
}

void TDBUtilitiesForm::LoadVolumeList() {
    volumes_ = utilities_.LoadVolumeList();
    volume_list_->clear();
    for (int i = 0; i < volumes_.size(); ++i) {
        const VolumeRow& row = volumes_[i];
        auto* item = new QTreeWidgetItem(volume_list_, {row.name, row.status, row.device_type, row.drive});
        // The index links the item to its entry in volumes_, so the list and volumes_ must always
        // be refilled together, as here.
        item->setData(0, Qt::UserRole, i);
    }
}

void TDBUtilitiesForm::LoadBackupList() {
    backup_list_->clear();
    backup_list_->addItems(utilities_.LoadBackupList());
}

// The model is reloaded before an index is made, because the row from TopRow has to refer to the
// new contents. An empty sheet has no row to scroll to and skips that step. The buttons are
// disabled last, so a change reported during loading cannot leave them enabled.
void TDBUtilitiesForm::LoadSpreadSheet() {
    utilities_.LoadSpreadSheet();
    DBSpreadsheetModel& model = utilities_.Spreadsheet();
    if (model.rowCount() > 0) {
        const QModelIndex top = model.index(utilities_.TopRow(), 2);
        view_->scrollTo(top, QAbstractItemView::PositionAtTop);
        view_->setCurrentIndex(top);
    }
    ShowChanged(false);
}

void TDBUtilitiesForm::ShowChanged(bool changed) {
    update_->setEnabled(changed);
    undo_->setEnabled(changed);
}

// Each column is visible in exactly one grid. A column is unhidden before its width is read, since
// a hidden column reports 0. With two fixed columns of 40 and 48, the left grid becomes 88 wide
// plus its frame on both sides.
void TDBUtilitiesForm::SetFixedColumns(int fixed) {
    fixed_columns_ = fixed;
    int width = fixed_view_->frameWidth() * 2;
    for (int column = 0; column < SpreadsheetColumnCount; ++column) {
        const bool in_fixed = column < fixed;
        fixed_view_->setColumnHidden(column, !in_fixed);
        view_->setColumnHidden(column, in_fixed);
        if (in_fixed)
            width += fixed_view_->columnWidth(column);
    }
    fixed_view_->setFixedWidth(width);
}

// The width goes to both grids, including the one hiding the column, which keeps it for when the
// column is shown there. Asking for 48 where the caption needs 60 gives 60 in both.
void TDBUtilitiesForm::SetColumnWidth(int column, int width) {
    // A hidden section has no size hint: the grid that shows the column gives it.
    int caption = 0;
    for (QTableView* v : {view_, fixed_view_})
        caption = std::max(caption, v->horizontalHeader()->sectionSizeHint(column));
    for (QTableView* v : {view_, fixed_view_})
        v->setColumnWidth(column, std::max(width, caption));
}

void TDBUtilitiesForm::LockTitles(bool down) {
    const ColumnTable& table = utilities_.Spreadsheet().Table();
    // Column 4, for example, takes kLockedWidths[2], which is 100, when locking and Entry(3) when
    // unlocking. Unlocking therefore goes back to the table's widths. The widths come first
    // because SetFixedColumns sums them.
    for (int column = 2; column < 6; ++column)
        SetColumnWidth(column, down ? kLockedWidths[column - 2] : table.Entry(column - 1).width);
    SetFixedColumns(down ? 6 : 2);
    view_->setFocus();
}

void TDBUtilitiesForm::TabToCell(QTableView* from, bool forward) {
    const DBSpreadsheetModel& model = utilities_.Spreadsheet();
    const QModelIndex at = from->currentIndex();
    const int columns = model.columnCount();
    if (!at.isValid() || columns <= 0)
        return;
    // Cells are numbered row by row, so stepping by one crosses row ends without a special case.
    // With 10 columns, row 1 column 9 is cell 19; one step forward is 20, which divides back into
    // row 2 column 0. The 64-bit type keeps the product from overflowing int.
    const qint64 cells = qint64(model.rowCount()) * columns;
    const qint64 here = qint64(at.row()) * columns + at.column();
    // Every row has the same editable columns, so one row's worth of steps finds one or none.
    for (int step = 1; step <= columns; ++step) {
        const qint64 cell = here + (forward ? step : -step);
        if (cell < 0 || cell >= cells)
            return;
        const QModelIndex next = model.index(int(cell / columns), int(cell % columns));
        if (!(model.flags(next) & Qt::ItemIsEditable))
            continue;
        // The target may lie in the other grid, so the one that shows its column is chosen. It
        // gets the focus and scrolls to the cell before the editor opens there.
        QTableView* view = view_->isColumnHidden(next.column()) ? fixed_view_ : view_;
        view->setFocus();
        view->setCurrentIndex(next);
        view->scrollTo(next);
        view->edit(next);
        return;
    }
}

// F2 counts as taken even when the cell cannot be edited, so it goes no further. Other keys need
// Ctrl and a valid current cell; Ctrl combinations not listed return false and keep the table's
// own behaviour.
bool TDBUtilitiesForm::SpreadsheetKey(QTableView* view, QKeyEvent* event) {
    DBSpreadsheetModel& model = utilities_.Spreadsheet();
    const QModelIndex current = view->currentIndex();
    if (event->key() == Qt::Key_F2) {
        if (current.isValid() && (model.flags(current) & Qt::ItemIsEditable))
            view->edit(current);
        return true;
    }
    if (!(event->modifiers() & Qt::ControlModifier) || !current.isValid())
        return false;
    switch (event->key()) {
    case Qt::Key_C: utilities_.CopyCell(current.row(), current.column()); return true;
    case Qt::Key_V: utilities_.PasteCell(current.row(), current.column()); return true;
    case Qt::Key_X: utilities_.CutCell(current.row(), current.column()); return true;
    default: return false;
    }
}

bool TDBUtilitiesForm::eventFilter(QObject* watched, QEvent* event) {
    // Comparing watched with the two views is what makes the cast to QTableView valid.
    if (event->type() == QEvent::KeyPress && (watched == view_ || watched == fixed_view_))
        if (SpreadsheetKey(static_cast<QTableView*>(watched), static_cast<QKeyEvent*>(event)))
            return true;
    return QDialog::eventFilter(watched, event);
}

void TDBUtilitiesForm::keyPressEvent(QKeyEvent* event) {
    // Escape is never offered to pass_key_, so it reaches QDialog, which closes the window on it.
    // An empty pass_key_, or one returning false, also leaves the key to QDialog.
    if (event->key() != Qt::Key_Escape && pass_key_ && pass_key_(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
