// fuzz-links: velorand_library velorand_testdoubles
// fuzz-max-len: 1048576
// Feeds arbitrary bytes as "Velorand.db" to the opening (with conversions and
// the integrity check), then sorts, looks up and saves what was loaded. Inputs go up
// to 1 MiB, past the longest line a record may have.
#include "library/DatabaseFile.h"
#include "library/LibraryStatusView.h"
#include "library/RecordFields.h"
#include "support/ScriptedMessageDialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("Velorand.db");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TempMessageStatusView view;
    LibraryDatabase db(view);
    ScriptedMessageDialog dialog(DialogOk);
    DatabaseFile database(db, folder.path(), dialog);
    database.OpenDatabase();
    if (db.State().DatabaseOpen && !db.Records().IsEmpty()) {
        db.FindRecordByKey(db.Records().GetField(0, Field::DbKey));
        db.SetRecordField(0, QStringLiteral("Changed"), Field::AlbumArtist);
        db.SortDatabase();
        database.SaveDatabase(QDir(folder.path()).filePath("copy.db"));
    }
    return 0;
}
