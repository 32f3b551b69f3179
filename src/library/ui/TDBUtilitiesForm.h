#pragma once
// The database utilities window "Velorand Database Utilities": the backup list, the volume
// list and the spreadsheet of all records, over DBUtilities. Modal, freed when closed.
// User-interface thread only.
#include "library/DBUtilities.h"

#include <QDialog>
#include <functional>

class QKeyEvent;
class QListWidget;
class QPushButton;
class QTableView;
class QTreeWidget;

class TDBUtilitiesForm : public QDialog {
public:
    // Keys no control took go to pass_key (true: handled); export_db opens the export window.
    TDBUtilitiesForm(DBUtilities& utilities, std::function<bool(QKeyEvent*)> pass_key,
                     std::function<void()> export_db, QWidget* parent = nullptr);

    QTableView* DBView() const { return view_; }
    // The view of the columns that stay fixed when scrolling sideways.
    QTableView* FixedView() const { return fixed_view_; }
    QListWidget* BackupListView() const { return backup_list_; }
    QTreeWidget* VolumeListView() const { return volume_list_; }
    QPushButton* Button(const QString& caption) const;

    void LoadVolumeList();
    void LoadBackupList();
    // LoadSpreadSheet, then the loaded track's row on top; "Update" and "Undo" disabled.
    void LoadSpreadSheet();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Columns 0..fixed-1 stay fixed.
    void SetFixedColumns(int fixed);
    // Both grids' column at width, or wider where its caption needs more.
    void SetColumnWidth(int column, int width);
    void LockTitles(bool down);
    void ShowChanged(bool changed);
    // TAB or Shift+TAB out of a cell editor of from: the next or previous editable cell
    // (row by row) becomes current and opens its editor; none past the ends.
    void TabToCell(QTableView* from, bool forward);
    // F2 and the cell clipboard keys of the spreadsheet; true when taken.
    bool SpreadsheetKey(QTableView* view, QKeyEvent* event);

    DBUtilities& utilities_;
    std::function<bool(QKeyEvent*)> pass_key_;
    std::function<void()> export_db_;
    QListWidget* backup_list_ = nullptr;
    QTreeWidget* volume_list_ = nullptr;
    QTableView* view_ = nullptr;
    QTableView* fixed_view_ = nullptr;
    QPushButton* lock_titles_ = nullptr;
    QPushButton* allow_edit_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* undo_ = nullptr;
    QList<QPushButton*> buttons_;
    QList<VolumeRow> volumes_;
    int fixed_columns_ = 2;
};
