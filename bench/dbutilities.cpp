// Times the opening of the database utilities window on 100,000 records: from the click
// to the spreadsheet shown with the loaded track's row on top, and a reload ("Undo"), after
// a first window on an empty table.
#include "library/DBUtilities.h"
#include "library/RecordFields.h"
#include "support/ScriptedMessageDialog.h"
#include "library/ui/TDBUtilitiesForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int RecordCount = 100000;

// Ignores every status call, so the timings hold no status drawing.
class QuietStatus : public LibraryStatusView {
public:
    void SetLibraryStatusLED(QRgb) override {}
    void ShowTempMessage(const QString&, int, int, MsgAlign, QRgb) override {}
    void ClearTempMessage() override {}
    void ShowViewNames() override {}
    void ShowArtistMode() override {}
};

// Makes record i with ten tracks to an album and four albums to an artist, by integer division:
// record 57 is Artist 1, Album 5, track 08, key K00000057. The key carries i itself, so no two
// records share one.
QString Record(int i) {
    QStringList fields(RecordFieldCount);
    fields[0] = QStringLiteral("Artist %1").arg(i / 40);
    fields[1] = QStringLiteral("Album %1").arg(i / 10);
    fields[2] = QStringLiteral("%1").arg(i % 10 + 1, 2, 10, QLatin1Char('0'));
    fields[3] = QStringLiteral("Track title number %1").arg(i);
    fields[9] = QStringLiteral("K%1").arg(i, 8, 10, QLatin1Char('0'));
    fields[10] = QStringLiteral("1").leftJustified(32, QLatin1Char('0'));
    fields[11] = QString(32, QLatin1Char('0'));
    fields[17] = QStringLiteral("/music/Artist %1/Album %2/%3.mp3").arg(i / 40).arg(i / 10).arg(i);
    fields[19] = QStringLiteral("245000");
    fields[35] = QStringLiteral("disk");
    return fields.join(QLatin1Char('\t')) + QLatin1Char('\t');
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin as it is built; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QuietStatus status;
    LibraryDatabase db(status);
    for (int i = 0; i < RecordCount; ++i)
        db.Records().Append(Record(i));
    // The records are appended in memory and no database file is opened, so the open flag is set
    // by hand, and the key index is built once all lines are there.
    db.State().DatabaseOpen = true;
    db.RebuildKeyIndex();
    ScriptedMessageDialog dialog;
    DatabaseFile file(db, folder.path(), dialog);
    DBUtilitiesHooks hooks;
    // Reports record 50000 as the loaded track; the top row printed at the end shows whether the
    // view went there.
    hooks.LoadedTrackRecord = [] { return RecordCount / 2; };
    DBUtilities utilities(db, file, dialog, folder.path(), hooks);

    QElapsedTimer timer;
    // The first window of the process pays for fonts and styles: open one on an empty table first.
    timer.start();
    {
        // These objects are destroyed at the end of the block, before the clock is read, so the
        // first figure includes closing the window.
        LibraryDatabase empty_db(status);
        DatabaseFile empty_file(empty_db, folder.path(), dialog);
        DBUtilities empty(empty_db, empty_file, dialog, folder.path(), {});
        TDBUtilitiesForm warm_up(empty, {}, {});
        warm_up.show();
        QCoreApplication::processEvents();
    }
    const qint64 first_window_ms = timer.elapsed();
    timer.restart();
    TDBUtilitiesForm form(utilities, {}, {});
    form.show();
    // show leaves painting to the event loop; handling the events here brings it inside the
    // measured time.
    QCoreApplication::processEvents();
    const qint64 open_ms = timer.elapsed();
    timer.restart();
    // A disabled button ignores click, and then the reload figure would measure nothing.
    form.Button(QStringLiteral("Undo"))->setEnabled(true);
    form.Button(QStringLiteral("Undo"))->click();
    QCoreApplication::processEvents();
    const qint64 reload_ms = timer.elapsed();
    std::printf("first window (empty table) %lld ms; database utilities on %d records: open and show %lld ms, "
                "reload %lld ms (top row %d)\n",
                static_cast<long long>(first_window_ms), form.DBView()->model()->rowCount(),
                static_cast<long long>(open_ms),
                static_cast<long long>(reload_ms), form.DBView()->rowAt(0));
    return 0;
}
