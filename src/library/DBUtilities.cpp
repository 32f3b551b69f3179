/*
 * Carries out maintenance on the library's records: applies spreadsheet edits and removals to the
 * live table, drops or cleans up a volume's records, and makes, restores and deletes backups. The
 * spreadsheet is a copy, so an operation that changes the table sorts it first and then reloads
 * through LoadSpreadSheet, which discards pending edits. Changed records are not written to disk
 * here; SaveCountdown is set and DatabaseFile saves later. Removing or cleaning up a volume,
 * restoring and deleting a backup go ahead only when the dialog is answered Yes.
 */
#include "library/DBUtilities.h"

#include "library/BusySlot.h"
#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"

#include <QDir>
#include <QFile>
#include <QSet>

// A hook may be left empty: each use tests it first and falls back to doing nothing, or to -1, an
// empty list, an empty name or "unchanged".
DBUtilities::DBUtilities(LibraryDatabase& db, DatabaseFile& file, MessageDialog& dialog, const QString& user_folder,
                         DBUtilitiesHooks hooks)
    : db_(db), file_(file), dialog_(dialog), user_folder_(user_folder), hooks_(std::move(hooks)) {}

// The message has no time limit, so an operation that shows one must clear it on every way out,
// directly or through LoadSpreadSheet.
void DBUtilities::Show(const QString& text) {
    db_.StatusView().ShowTempMessage(text, TempMsgForever, 0, MsgAlign::Centre, InfoMsg);
}

void DBUtilities::LoadSpreadSheet() {
    BusySlot busy;
    Show(QStringLiteral("Reading database"));
    spreadsheet_.Load(db_.Records().Lines());
    const int loaded = hooks_.LoadedTrackRecord ? hooks_.LoadedTrackRecord() : -1;
    // The hook's index is checked against the live count: with 500 records 499 is kept, while 500
    // or -1 gives row 0.
    top_row_ = loaded >= 0 && loaded < db_.Records().Count() ? loaded : 0;
    db_.StatusView().ClearTempMessage();
}

void DBUtilities::CopyCell(int row, int column) {
    // When this test fails the clipboard keeps its former text. The column is not tested, since
    // read-only cells may be copied too.
    if (spreadsheet_.EditAllowed() && row >= 0 && row < spreadsheet_.rowCount())
        cell_clipboard_ = spreadsheet_.CellText(row, column);
}

bool DBUtilities::PasteCell(int row, int column) {
    return spreadsheet_.SetCell(row, column, cell_clipboard_);
}

bool DBUtilities::CutCell(int row, int column) {
    // Tested before the clipboard is touched, so a refused cut does not lose the text copied
    // earlier.
    if (!spreadsheet_.EditAllowed() || !spreadsheet_.EditableColumn(column) || row < 0 ||
        row >= spreadsheet_.rowCount())
        return false;
    cell_clipboard_ = spreadsheet_.CellText(row, column);
    return spreadsheet_.SetCell(row, column, {});
}

void DBUtilities::UpdateDatabase() {
    Show(QStringLiteral("Updating database with changes"));
    {
        BusySlot busy;
        const DBSpreadsheetModel& sheet = spreadsheet_;
        // Edits are held by row of the copy, and the live table may have been sorted since, so
        // each row is led back to its record by key. The key is no editable field, so the loaded
        // line still holds the right one.
        for (auto row = sheet.Edits().constBegin(); row != sheet.Edits().constEnd(); ++row) {
            // Edits of a marked row are dropped, because its record is removed below.
            if (sheet.Marked(row.key()))
                continue;
            const int live = db_.FindRecordByKey(FieldView(sheet.LoadedLine(row.key()), Field::DbKey).toString());
            if (live < 0)
                continue;
            for (auto cell = row->constBegin(); cell != row->constEnd(); ++cell)
                db_.SetRecordField(live, *cell, cell.key());
        }
        // The keys are gathered first so that one pass over the table removes all marked records,
        // however many there are.
        QSet<QString> removed;
        for (int row : sheet.MarkedRows())
            removed.insert(FieldView(sheet.LoadedLine(row), Field::DbKey).toString());
        if (!removed.isEmpty()) {
            QStringList& lines = db_.Records().Lines();
            lines.removeIf(
                [&removed](const QString& line) { return removed.contains(FieldView(line, Field::DbKey).toString()); });
        }
        LibraryChangeState& state = db_.State();
        state.SaveCountdown = SaveDelaySeconds;
        state.SortRequested = true;
        db_.SortDatabase();
    }
    if (hooks_.LoadView)
        hooks_.LoadView();
    // Must follow the sort, so that the copy has the new row order. It also empties the edits and
    // marks, which would otherwise be applied again by the next update.
    LoadSpreadSheet();
    db_.StatusView().ClearTempMessage();
}

QString DBUtilities::DeviceTypeName(const QString& type) {
    // toInt gives 0 for empty or non-numeric text, which ends in "Unknown" like any number outside
    // 2 to 6.
    switch (type.toInt()) {
    case 2: return QStringLiteral("Removable Disk");
    case 3: return QStringLiteral("Fixed Disk");
    case 4: return QStringLiteral("Network Disk");
    case 5: return QStringLiteral("CD-ROM");
    case 6: return QStringLiteral("RAM Disk");
    default: return QStringLiteral("Unknown");
    }
}

QList<VolumeRow> DBUtilities::LoadVolumeList() const {
    QList<VolumeRow> rows;
    const QStringList lines = hooks_.VolumeList ? hooks_.VolumeList() : QStringList();
    for (const QString& line : lines) {
        // Fields of a volume line are name, online flag, device type number and mount point. A
        // flag of "1" with type "5" shows as "Online" and "CD-ROM"; any other flag text counts as
        // offline.
        rows.append(VolumeRow{GetField(line, 1),
                              GetField(line, 2) == QLatin1String("1") ? QStringLiteral("Online")
                                                                     : QStringLiteral("Offline"),
                              DeviceTypeName(GetField(line, 3)), GetField(line, 4)});
    }
    std::sort(rows.begin(), rows.end(), [](const VolumeRow& a, const VolumeRow& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

bool DBUtilities::RemoveVolume(const VolumeRow& volume) {
    const QString question = QStringLiteral("You are about to remove the database information and\r"
                                            "settings for all tracks on disk volume ") +
                             volume.name + QStringLiteral("\rThis action cannot be undone.\r\r"
                                                          "Are you sure you want to do this ?");
    if (dialog_.ShowMessageDialog(question, MsgAlign::Centre, DialogWarning, ButtonYes | ButtonNo, NoDialogSlot,
                                  false) != DialogYes)
        return false;
    WriteEventLog(QStringLiteral("Removing data for volume ") + volume.name);
    // The label must match exactly, including case, unlike the ordering of the volume list.
    db_.Records().Lines().removeIf(
        [&volume](const QString& line) { return FieldView(line, Field::VolLabel) == volume.name; });
    db_.State().SortRequested = true;
    VolumeRecordsChanged();
    return true;
}

void DBUtilities::VolumeRecordsChanged() {
    // The sort comes before the reload and the view load, so that both show the final row order.
    db_.SortDatabase();
    db_.State().SaveCountdown = SaveDelaySeconds;
    if (hooks_.MakeVolumeList)
        hooks_.MakeVolumeList();
    LoadSpreadSheet();
    if (hooks_.LoadView)
        hooks_.LoadView();
}

bool DBUtilities::CleanUpVolume(const VolumeRow& volume) {
    const QString found = hooks_.VolumeName ? hooks_.VolumeName(volume.drive) : QString();
    // Clean up drops tracks no longer found on the volume, so it is refused when another volume is
    // mounted there. Without a VolumeName hook the found name is empty and a named volume is
    // refused.
    if (found != volume.name) {
        dialog_.ShowMessageDialog(QStringLiteral("Volume in drive ") + volume.drive + QStringLiteral(": is not ") +
                                      volume.name + QStringLiteral("\rNo clean up will be done."),
                                  MsgAlign::Centre, DialogWarning, ButtonOk, NoDialogSlot, false);
        return false;
    }
    const QString question = QStringLiteral("You are about to remove the database information\r"
                                            "and settings for track names which no longer exist on\r"
                                            "disk volume ") +
                             volume.name +
                             QStringLiteral(". This action cannot\rbe undone.\r\rAre you sure you want to do this ?");
    if (dialog_.ShowMessageDialog(question, MsgAlign::Centre, DialogWarning, ButtonYes | ButtonNo, NoDialogSlot,
                                  false) != DialogYes)
        return false;
    Show(QStringLiteral("Cleaning up data for volume ") + volume.name);
    // A missing hook counts as no change, and then nothing is sorted, reloaded or scheduled for
    // saving.
    const bool changed = hooks_.CleanUpVolume && hooks_.CleanUpVolume(volume.name);
    if (changed) {
        Show(QStringLiteral("Sorting Database"));
        VolumeRecordsChanged();
    }
    db_.StatusView().ClearTempMessage();
    return changed;
}

QStringList DBUtilities::LoadBackupList() const { return DatabaseFile::BackupFileNames(user_folder_); }

bool DBUtilities::Backup() {
    // The countdown starts afresh whether or not the backup succeeds. BackupDB writes the table in
    // memory, so changes not yet saved are in the backup too.
    db_.State().SaveCountdown = SaveDelaySeconds;
    return file_.BackupDB();
}

bool DBUtilities::Restore(const QString& name) {
    // Only a name in the folder's present listing is accepted, so a backup deleted meanwhile, or a
    // path, is refused before any question is asked.
    if (!LoadBackupList().contains(name))
        return false;
    const QString question = QStringLiteral("Have you backed up the current database\r"
                                            "and are you sure you want to replace it with\r") +
                             name + QStringLiteral(" ?");
    if (dialog_.ShowMessageDialog(question, MsgAlign::Centre, DialogConfirm, ButtonYes | ButtonNo, NoDialogSlot,
                                  false) != DialogYes)
        return false;
    Show(QStringLiteral("Restoring database"));
    const auto fail = [this](const QString& text) {
        db_.StatusView().ClearTempMessage();
        WriteEventLog(text);
        dialog_.ShowMessageDialog(text, MsgAlign::Centre, DialogError, ButtonOk, NoDialogSlot, false);
        return false;
    };
    QFile backup(QDir(user_folder_).filePath(name));
    if (!backup.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Could not read ") + name + QStringLiteral(" - the database was not restored"));
    // The whole backup is read before the database is closed, so an unreadable one leaves the open
    // library untouched.
    const QByteArray bytes = backup.readAll();
    // readAll returns whatever it got, even after an error, so only the error state tells a
    // partial read from a complete one.
    if (backup.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Could not read ") + name + QStringLiteral(" - the database was not restored"));
    // A file without a database header would leave the library unopenable.
    if (!bytes.startsWith("DBV"))
        return fail(name + QStringLiteral(" is not a Velorand database - the database was not restored"));
    // CloseDatabase saves pending changes first; a failed save keeps the database open.
    if (!file_.CloseDatabase()) {
        db_.StatusView().ClearTempMessage();
        return false;
    }
    bool written = true;
    try {
        // Written only after the close, which saves pending changes to this same path and sets the
        // countdown to 0; a later save of the old table would overwrite the restored file.
        WriteFileAtomically(file_.DatabasePath(), bytes);
    } catch (const FileError& error) {
        written = false;
        WriteEventLog(QStringLiteral("Database not restored: ") + QString::fromUtf8(error.what()));
    }
    // Opened again whether or not the write succeeded: after a failed replacement this brings back
    // the former library.
    file_.OpenDatabase();
    if (hooks_.LoadView)
        hooks_.LoadView();
    // Reported only once the library is open again. The spreadsheet is not reloaded on this path,
    // so its pending edits stay.
    if (!written)
        return fail(QStringLiteral("Velorand.db could not be replaced - the database was not restored"));
    LoadSpreadSheet();
    WriteEventLog(QStringLiteral("Restored database from ") + name);
    return true;
}

bool DBUtilities::DeleteBackup(const QString& name) {
    if (!LoadBackupList().contains(name))
        return false;
    if (dialog_.ShowMessageDialog(QStringLiteral("Are you sure you want to delete\r") + name + QStringLiteral(" ?"),
                                  MsgAlign::Centre, DialogConfirm, ButtonYes | ButtonNo, NoDialogSlot,
                                  false) != DialogYes)
        return false;
    // False here means the file could not be deleted, although the user agreed.
    return QFile::remove(QDir(user_folder_).filePath(name));
}
