// The dated backups of the database file.
#include "library/DatabaseFile.h"

#include "library/EventLog.h"
#include "platform/Clock.h"
#include "platform/FileError.h"
#include "platform/TextCompare.h"

#include <QDir>
#include <QFile>

#include <algorithm>

// Every part is zero-padded to a fixed width, so text order equals time order: month 03 sorts
// before 10, where a bare 3 would not.
QString DatabaseFile::BackupFileName(const QDateTime& when) {
    // Year first, so that the lowest name is the oldest backup.
    return QStringLiteral("Database ") + when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) +
           QStringLiteral(" .bkp");
}

QStringList DatabaseFile::BackupFileNames(const QString& folder) {
    QStringList names = QDir(folder).entryList({QStringLiteral("*.bkp")}, QDir::Files);
    // The reversed comparison puts the newest backup first and the oldest last, which BackupDB
    // relies on when it deletes from the end.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return CompareTextCase(a, b) > 0; });
    return names;
}

bool DatabaseFile::BackupDB() {
    if (!db_.State().DatabaseOpen)
        return false;
    WriteEventLog(QStringLiteral("Backing up database"), true);
    const QDir folder(user_folder_);
    try {
        // Encodes the table in memory with a fresh header instead of copying the file on disk.
        SaveDatabase(folder.filePath(BackupFileName(CurrentClock().Now())));
    } catch (const FileError& error) {
        WriteEventLog(QStringLiteral("Database backup failed: ") + QString::fromUtf8(error.what()), true);
        db_.StatusView().ShowTempMessage(QStringLiteral("Database backup failed - see Event Log"), 10,
                                         0, MsgAlign::Centre, ErrorMsg);
        return false;
    }
    // The backup just written is always kept.
    const int keep = std::max(1, hooks_.NoOfBackups ? hooks_.NoOfBackups() : DefaultNoOfBackups);
    QStringList names = BackupFileNames(user_folder_);
    // With 3 to keep and 5 present, the two oldest go, one per turn.
    while (names.size() > keep) {
        // Without the break a file that cannot be deleted would stay last in the list and the loop
        // would never end. The new backup still counts as made.
        if (!QFile::remove(folder.filePath(names.last()))) {
            WriteEventLog(QStringLiteral("Could not delete backup ") + names.last(), true);
            break;
        }
        names = BackupFileNames(user_folder_);
    }
    return true;
}
