/*
 * Lets the user build an ordered list of database fields and writes the records with those fields
 * to a text file. choice_ is the master copy of the list: each edit button hands it to a DBExport
 * function, and ShowChoice then redraws the right-hand list from it. Showing the window loads
 * choice_ from the user folder and hiding it saves it there, so the list outlasts the window.
 * Export asks for a path and passes it to ExportTo, which also uses choice_.
 */
#include "library/ui/TExportDBForm.h"

#include "library/BusySlot.h"
#include "library/EventLog.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The fixed width allows for the frame on both sides, so 165 pixels remain inside it: a frame of 1
// gives 167 in total.
QListWidget* FieldList(const QString& name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setFixedWidth(165 + 2 * list->frameWidth());
    return list;
}

// Passing the list to the item's constructor appends the row and makes the list its owner. The
// field number travels in UserRole, where the Add button reads it back together with the caption.
void AddRow(QListWidget* list, const ExportField& field) {
    auto* item = new QListWidgetItem(field.caption, list);
    item->setData(Qt::UserRole, field.field);
}

}  // namespace

TExportDBForm::TExportDBForm(const QString& user_folder, const QString& desktop_folder, MessageDialog& dialog,
                             Hooks hooks, QWidget* parent)
    : QDialog(parent), user_folder_(user_folder), desktop_folder_(desktop_folder), dialog_(dialog),
      hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("ExportDBForm"));
    setWindowTitle(QStringLiteral("Export DB"));
    auto* row = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Available DB Fields"), this));
    available_ = FieldList(QStringLiteral("AvailableFields"), this);
    left->addWidget(available_);
    auto* middle = new QVBoxLayout;
    // The captions give the order from top to bottom and are also the keys by which Button finds
    // each button below, so a changed caption must be changed in its connect call too. With
    // auto-default off, Enter does not press whichever button has the focus.
    for (const char* caption : {"Add >>", "Remove", "Move Up", "Move Dn", "Export", "Close"}) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setAutoDefault(false);
        middle->addWidget(b);
        buttons_.append(b);
    }
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Exported DB Fields"), this));
    exported_ = FieldList(QStringLiteral("ExportFields"), this);
    right->addWidget(exported_);
    row->addLayout(left);
    row->addLayout(middle);
    row->addLayout(right);

    connect(Button(QStringLiteral("Add >>")), &QPushButton::clicked, this, [this] {
        // A row can be current without being selected, for instance after the list merely took the
        // focus, so both are tested before a field is added.
        QListWidgetItem* item = available_->currentItem();
        if (!item || !item->isSelected())
            return;
        ShowChoice(DBExport::Add(choice_, ExportField{item->text(), item->data(Qt::UserRole).toInt()}));
    });
    connect(Button(QStringLiteral("Remove")), &QPushButton::clicked, this,
            [this] { ShowChoice(DBExport::Remove(choice_, exported_->currentRow())); });
    connect(Button(QStringLiteral("Move Up")), &QPushButton::clicked, this,
            [this] { ShowChoice(DBExport::MoveUp(choice_, exported_->currentRow())); });
    connect(Button(QStringLiteral("Move Dn")), &QPushButton::clicked, this,
            [this] { ShowChoice(DBExport::MoveDown(choice_, exported_->currentRow())); });
    connect(Button(QStringLiteral("Export")), &QPushButton::clicked, this, [this] { ExportClick(); });
    connect(Button(QStringLiteral("Close")), &QPushButton::clicked, this, &QDialog::accept);
}

// Compares the whole caption, case included, and returns null when no button carries it.
QPushButton* TExportDBForm::Button(const QString& caption) const {
    for (QPushButton* b : buttons_)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Rebuilds every row from choice_, which drops the old selection, so the caller names the row to
// select. A row outside the list, such as -1, selects nothing.
void TExportDBForm::ShowChoice(int selected) {
    exported_->clear();
    for (const ExportField& field : choice_)
        AddRow(exported_, field);
    if (selected >= 0 && selected < exported_->count()) {
        exported_->setCurrentRow(selected);
        exported_->scrollToItem(exported_->currentItem());
    }
    exported_->setFocus();
}

void TExportDBForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored.
    // Reloading then would throw away the edits made since the window opened.
    if (event->spontaneous())
        return;
    choice_ = DBExport::LoadExportList(user_folder_);
    ShowChoice(-1);
    if (available_->count() == 0)
        for (const ExportField& field : DBExport::AvailableFields())
            AddRow(available_, field);
}

void TExportDBForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    // A failed save is only logged: the window is already closing, and the exception must not
    // escape into Qt's event handling.
    try {
        DBExport::SaveExportList(user_folder_, choice_);
    } catch (const FileError& error) {
        WriteEventLog(QString::fromUtf8(error.what()));
    }
}

bool TExportDBForm::ExportTo(const QString& path) {
    // Paints at once, because the export below blocks the event loop and would leave the area
    // uncovered by the file dialog unpainted.
    repaint();
    QString failure;
    {
        // The inner block ends the busy state before the message box opens. The export text is
        // complete before WriteFileAtomically is entered, and an unset Records hook gives an empty
        // record list.
        BusySlot busy;
        try {
            WriteFileAtomically(path, DBExport::ExportText(choice_, hooks_.Records ? hooks_.Records() : QStringList()));
        } catch (const FileError& error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (failure.isEmpty())
        return true;
    WriteEventLog(QStringLiteral("Export failed: ") + failure);
    dialog_.ShowMessageDialog(QStringLiteral("The database could not be exported to\r") + path + QLatin1Char('\r') +
                                  failure,
                              MsgAlign::Centre, DialogError, ButtonOk, NoDialogSlot, false);
    return false;
}

void TExportDBForm::ExportClick() {
    QFileDialog file_dialog(this, QStringLiteral("Export Velorand DB Information"), desktop_folder_,
                            QStringLiteral("Text Files (*.txt)"));
    file_dialog.setObjectName(QStringLiteral("ExportFileDialog"));
    file_dialog.setOption(QFileDialog::DontUseNativeDialog);
    // With this option the dialog does not ask before an existing file is chosen, and ExportClick
    // goes straight on to ExportTo.
    file_dialog.setOption(QFileDialog::DontConfirmOverwrite);
    file_dialog.setAcceptMode(QFileDialog::AcceptSave);
    file_dialog.setFileMode(QFileDialog::AnyFile);
    file_dialog.selectFile(QDir(desktop_folder_).filePath(QStringLiteral("Velorand DB.txt")));
    if (file_dialog.exec() != QDialog::Accepted || file_dialog.selectedFiles().isEmpty())
        return;
    ExportTo(file_dialog.selectedFiles().first());
}

void TExportDBForm::keyPressEvent(QKeyEvent* event) {
    // An unset hook counts as not handled. Keys that are left over reach QDialog, where Escape
    // closes the window.
    if (hooks_.PassKey && hooks_.PassKey(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TExportDBForm::wheelEvent(QWheelEvent* event) {
    if (hooks_.MouseWheel)
        hooks_.MouseWheel(event->angleDelta().y());
    // Accepted even without a hook, so the turn does not travel on to the parent widget.
    event->accept();
}
