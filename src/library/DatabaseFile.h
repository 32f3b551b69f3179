#pragma once
// The library database file "Velorand.db" in the user folder: opening (with
// the conversion of older versions and the integrity check), saving, the
// automatic save, closing and the dated backups. Works on a LibraryDatabase;
// the main window's methods of these names forward here.
// User-interface thread only.
#include "library/LibraryDatabase.h"
#include "library/MessageDialog.h"
#include "platform/TextFile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The version word that heads the current file format.
inline constexpr char DatabaseVersion[] = "DBV021";
inline constexpr int DefaultNoOfBackups = 15;
// A longer line of the file is no record: it is left out and logged.
inline constexpr qsizetype MaxDatabaseLineBytes = 64 * 1024;

// What the database file needs from the rest of the program; each may be empty.
struct DatabaseFileHooks {
    // The fatal stop: a later-version file or a refused conversion. The
    // program ends without saving; the window moves off screen first.
    std::function<void()> FatalStop;
    // After an opening: make the volume list and update the online state.
    std::function<void()> DatabaseOpened;
    // At closing: free the volume list.
    std::function<void()> DatabaseClosed;
    // [Backup] NoOfBackups; DefaultNoOfBackups without it.
    std::function<int()> NoOfBackups;
};

// What the reading of the file found of each record row (the header left
// out), for the integrity check and the key index of the same opening.
struct DatabaseReadRows {
    std::vector<unsigned char> checks;  // the integrity check's finding per row
    std::vector<KeyIndex::KeyPlace> keys;
};

class DatabaseFile {
public:
    // db and dialog must outlive this object.
    DatabaseFile(LibraryDatabase& db, const QString& user_folder, MessageDialog& dialog,
                 DatabaseFileHooks hooks = {});

    // "Velorand.db" in the user folder.
    QString DatabasePath() const;

    // Opens the database when it is not open; true when the table then holds
    // a record. A file that is no database, or of an unknown older version,
    // is left as it stands and not opened (false, shown and logged). A later
    // version, or a refused conversion, calls FatalStop and returns false
    // with nothing opened.
    bool OpenDatabase();

    // The header line: "DBV021", the mode letter, "View Names", the 32 view
    // names and "End", each followed by a TAB.
    QString DBHeader() const;

    // Writes the header and every record to path, replacing it atomically.
    // Throws FileError; the file and the table are then unchanged.
    void SaveDatabase(const QString& path) const;

    // One second of the automatic save: SaveCountdown above 0 goes down by
    // one, and at 0 "Velorand.db" is saved. A failed save is shown and logged
    // and sets SaveCountdown to 20 again, so the next countdown retries.
    void CountDownSave();

    // Saves when a save is pending (SaveCountdown above 0 or ViewNamesChanged)
    // and sets SaveCountdown to 0; then frees the table, index and view
    // names. A failed save is shown and logged and leaves the database open
    // with the save pending: false.
    bool CloseDatabase();

    // Saves a backup "Database <date> <time> .bkp" (year first, ":" as "-")
    // and deletes the lowest-named backups beyond NoOfBackups. False when the
    // database is not open or the backup cannot be written (shown and logged).
    bool BackupDB();

    // The backup file name for a moment.
    static QString BackupFileName(const QDateTime& when);
    // Names of the "*.bkp" files of a folder, highest name first.
    static QStringList BackupFileNames(const QString& folder);

    // Asks whether to update a file of version 018, 019 or 020 and brings the
    // table (header in row 0) to version 021; a refusal calls FatalStop and
    // returns false.
    bool Convertdb();
    void Convert_018_To_019();
    void Convert_019_To_020();
    void Convert_020_To_021();

    // Removes rows without exactly 53 fields, and logs those the opening
    // left out as longer than MaxDatabaseLineBytes (then a sort); repairs
    // fields 11, 12 and 16 of the rest. Always true.
    bool CheckdbIntegrity();

private:
    // Saves "Velorand.db" while the database is open; false (shown and
    // logged) when the write fails.
    bool SaveDatabaseFile();
    void Refuse(const QString& reason);
    // Header of the table's row 0, or empty.
    QString HeaderVersion() const;
    void SetHeaderVersion(const QString& version);

    LibraryDatabase& db_;
    QString user_folder_;
    MessageDialog& dialog_;
    DatabaseFileHooks hooks_;
    // Left out by the last opening, for the integrity check to report.
    QList<OverlongTextLine> overlong_rows_;
    // Found by the last opening's reading, for its integrity check; the key
    // places then for its key index, when the check moved no row.
    DatabaseReadRows read_rows_;
};
