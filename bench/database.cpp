// Times the library database on a generated table of 100,000 records: open,
// sort, key-index rebuild, 10,000 key lookups and save, each beside the time
// of "LC_ALL=C sort -f" on the same file, measured in the same run. Then the
// opening of the same records as another program writes them: unsorted, with
// "-1" in the group fields, so that the opening sorts and writes every group.
#include "BenchRecords.h"
#include "library/DatabaseFile.h"
#include "library/LibraryStatusView.h"
#include "library/RecordFields.h"
#include "support/ScriptedMessageDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

#include <unistd.h>

namespace {

constexpr int LookupCount = 10000;

double SortMinusF(const QString& path) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "C");
        process.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        process.start("sort", {"-f", "-o", "/dev/null", path});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            std::printf("sort -f failed: %s\n", qPrintable(process.errorString()));
            return 0;
        }
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    TempMessageStatusView view;
    ScriptedMessageDialog dialog;

    // The stored table: generated, sorted and saved once, untimed.
    {
        LibraryDatabase db(view);
        DatabaseFile file(db, folder.path(), dialog);
        file.OpenDatabase();
        db.Records().Lines() = GenerateRecords(RecordCount);
        db.State().SortRequested = true;
        db.SortDatabase();
        file.SaveDatabase(file.DatabasePath());
    }

    LibraryDatabase db(view);
    DatabaseFile file(db, folder.path(), dialog);
    const QString path = file.DatabasePath();
    const double sort_f = SortMinusF(path);
    QElapsedTimer timer;

    timer.start();
    file.OpenDatabase();
    const double open_ms = timer.nsecsElapsed() / 1e6;

    std::shuffle(db.Records().Lines().begin(), db.Records().Lines().end(), std::mt19937(11));
    db.State().SortRequested = true;
    timer.start();
    db.SortDatabase();
    const double sort_ms = timer.nsecsElapsed() / 1e6;

    timer.start();
    db.RebuildKeyIndex();
    const double index_ms = timer.nsecsElapsed() / 1e6;

    QStringList keys;
    QRandomGenerator random(5);
    for (int i = 0; i < LookupCount; ++i)
        keys.append(db.Records().GetField(random.bounded(db.Records().Count()), Field::DbKey));
    int found = 0;
    timer.start();
    for (const QString& key : keys)
        found += db.FindRecordByKey(key) >= 0;
    const double lookups_ms = timer.nsecsElapsed() / 1e6;

    timer.start();
    file.SaveDatabase(path);
    const double save_ms = timer.nsecsElapsed() / 1e6;

    const auto ratio = [sort_f](double ms) { return sort_f > 0 ? ms / sort_f : 0.0; };
    std::printf("library database, %d records (%lld bytes)\n", db.Records().Count(),
                QFileInfo(path).size());
    std::printf("  sort -f (LC_ALL=C)     %9.1f ms\n", sort_f);
    std::printf("  open                   %9.1f ms  %6.2f x sort -f\n", open_ms, ratio(open_ms));
    std::printf("  sort                   %9.1f ms  %6.2f x sort -f\n", sort_ms, ratio(sort_ms));
    std::printf("  key-index rebuild      %9.1f ms  %6.2f x sort -f\n", index_ms, ratio(index_ms));
    std::printf("  %d key lookups      %9.1f ms  %6.2f x sort -f  (%.3f us each, %d found)\n",
                LookupCount, lookups_ms, ratio(lookups_ms), lookups_ms * 1000 / LookupCount, found);
    std::printf("  save                   %9.1f ms  %6.2f x sort -f\n", save_ms, ratio(save_ms));
    std::printf("  open + sort + save     %9.1f ms  %6.2f x sort -f  (target 2)\n",
                open_ms + sort_ms + save_ms, ratio(open_ms + sort_ms + save_ms));
    std::printf("  key lookup             %9.3f us  (target 2)\n", lookups_ms * 1000 / LookupCount);

    // The unsorted file: the header, then the records shuffled with their
    // group fields "-1".
    QStringList lines = db.Records().Lines();
    std::shuffle(lines.begin(), lines.end(), std::mt19937(13));
    for (QString& line : lines)
        for (int n = Field::ArtFi; n <= Field::AlbLi; ++n)
            line = ReplaceField(line, QStringLiteral("-1"), n);
    QTemporaryDir unsorted_folder;
    {
        QFile out(QDir(unsorted_folder.path()).filePath("Velorand.db"));
        QByteArray bytes = (file.DBHeader() + "\r\n").toUtf8();
        for (const QString& line : lines)
            bytes += line.toUtf8() + "\r\n";
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
            std::printf("could not write the unsorted database\n");
            return 0;
        }
        // On disk before the timing starts: the save's own sync must not
        // write out this file as well.
        ::fsync(out.handle());
    }
    LibraryDatabase unsorted_db(view);
    DatabaseFile unsorted_file(unsorted_db, unsorted_folder.path(), dialog);
    const QString unsorted_path = unsorted_file.DatabasePath();
    const double unsorted_sort_f = SortMinusF(unsorted_path);
    timer.start();
    unsorted_file.OpenDatabase();
    const double unsorted_open_ms = timer.nsecsElapsed() / 1e6;
    timer.start();
    unsorted_file.SaveDatabase(unsorted_path);
    const double unsorted_save_ms = timer.nsecsElapsed() / 1e6;
    const auto unsorted_ratio = [unsorted_sort_f](double ms) {
        return unsorted_sort_f > 0 ? ms / unsorted_sort_f : 0.0;
    };
    std::printf("unsorted database with \"-1\" group fields, %d records\n", unsorted_db.Records().Count());
    std::printf("  sort -f (LC_ALL=C)     %9.1f ms\n", unsorted_sort_f);
    std::printf("  open (sorts)           %9.1f ms  %6.2f x sort -f\n", unsorted_open_ms,
                unsorted_ratio(unsorted_open_ms));
    std::printf("  save                   %9.1f ms  %6.2f x sort -f\n", unsorted_save_ms,
                unsorted_ratio(unsorted_save_ms));
    std::printf("  open + save            %9.1f ms  %6.2f x sort -f  (target 2)\n",
                unsorted_open_ms + unsorted_save_ms, unsorted_ratio(unsorted_open_ms + unsorted_save_ms));
    return 0;
}
