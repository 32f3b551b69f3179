#pragma once
// The database utilities without widgets: the spreadsheet of all records with its cell
// clipboard, "Update" and "Undo"; the volume list with "Remove" and "Clean Up"; the backups
// with "Backup", "Restore" and "Delete". The window shows these lists and forwards its
// buttons here. User-interface thread only.
#include "library/DBSpreadsheetModel.h"
#include "library/DatabaseFile.h"
#include "library/LibraryDatabase.h"
#include "library/MessageDialog.h"

#include <QString>
#include <QStringList>
#include <functional>

// What the utilities ask of the rest of the program.
struct DBUtilitiesHooks {
    // TMainForm.LoadView.
    std::function<void()> LoadView;
    // TMainForm.MakeVolumeList, and the volume table it makes.
    std::function<void()> MakeVolumeList;
    std::function<QStringList()> VolumeList;
    // The label of the volume mounted at a mount point.
    std::function<QString(const QString& mount_point)> VolumeName;
    // CleanUpVolume of the scan: true when records changed.
    std::function<bool(const QString& volume)> CleanUpVolume;
    // The record loaded on the player; -1 when none.
    std::function<int()> LoadedTrackRecord;
};

// One row of the volume list.
struct VolumeRow {
    QString name;
    QString status;       // "Online" or "Offline"
    QString device_type;  // "Removable Disk" ... "Unknown"
    QString drive;        // the mount point
};

class DBUtilities {
public:
    // Everything given must outlive this object.
    DBUtilities(LibraryDatabase& db, DatabaseFile& file, MessageDialog& dialog, const QString& user_folder,
                DBUtilitiesHooks hooks);

    DBSpreadsheetModel& Spreadsheet() { return spreadsheet_; }

    // LoadSpreadSheet: fills the spreadsheet from the live table; the row of the loaded
    // track (or 0) is TopRow.
    void LoadSpreadSheet();
    int TopRow() const { return top_row_; }

    // The window's cell clipboard: Ctrl+C on any cell; Ctrl+V and Ctrl+X only on the
    // editable columns while editing is allowed (they edit the cell).
    void CopyCell(int row, int column);
    bool PasteCell(int row, int column);
    bool CutCell(int row, int column);
    const QString& CellClipboard() const { return cell_clipboard_; }

    // "Update" (UpdateDatabase): the edited cells and the removals reach the live records
    // by their keys, so what changed in the table meanwhile stays; a record gone meanwhile
    // is skipped. Then the save countdown, a sort, the view load and a reload.
    void UpdateDatabase();

    // LoadVolumeList.
    QList<VolumeRow> LoadVolumeList() const;
    static QString DeviceTypeName(const QString& type);
    // "Remove" and "Clean Up" of a volume row, each asking first; true when records went.
    bool RemoveVolume(const VolumeRow& volume);
    bool CleanUpVolume(const VolumeRow& volume);

    // LoadBackupList: the "*.bkp" names of the user folder, highest first.
    QStringList LoadBackupList() const;
    // "Backup": true when a backup was written.
    bool Backup();
    // "Restore" of a backup name, asking first: "Velorand.db" is replaced atomically and
    // opened again. False when refused or failed (shown); the database is then open as before.
    bool Restore(const QString& name);
    // "Delete" of a backup name, asking first.
    bool DeleteBackup(const QString& name);

private:
    void Show(const QString& text);
    // After records of a volume went: sort, save soon, the volume list, a reload, the view.
    void VolumeRecordsChanged();

    LibraryDatabase& db_;
    DatabaseFile& file_;
    MessageDialog& dialog_;
    QString user_folder_;
    DBUtilitiesHooks hooks_;
    DBSpreadsheetModel spreadsheet_;
    QString cell_clipboard_;
    int top_row_ = 0;
};
