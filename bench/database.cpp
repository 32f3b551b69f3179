// Times the library database on a generated table of 100,000 records: open,
// sort, key-index rebuild, 10,000 key lookups and save, each beside the time
// of "LC_ALL=C sort -f" on the same file, measured in the same run: the best
// of three rounds each. Then the opening of the same
// records as another program writes them: unsorted, with "-1" in the group
// fields, so that the opening sorts and writes every group.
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
// Rounds of each timing, the anchor's and ours; each side's best round counts.
constexpr int Rounds = 3;

double SortMinusF(const QString& path) {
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
    return timer.nsecsElapsed() / 1e6;
}

struct SortedTimes {
    double open = 0, sort = 0, index = 0, lookups = 0, save = 0;
    int found = 0;
    double Total() const { return open + sort + save; }
};

// The stored table opened, shuffled, sorted, looked up in and saved.
SortedTimes TimeSortedTable(const QString& folder, TempMessageStatusView& view, ScriptedMessageDialog& dialog) {
    LibraryDatabase db(view);
    DatabaseFile file(db, folder, dialog);
    SortedTimes times;
    QElapsedTimer timer;
    timer.start();
    file.OpenDatabase();
    times.open = timer.nsecsElapsed() / 1e6;

    std::shuffle(db.Records().Lines().begin(), db.Records().Lines().end(), std::mt19937(11));
    db.State().SortRequested = true;
    timer.start();
    db.SortDatabase();
    times.sort = timer.nsecsElapsed() / 1e6;

    timer.start();
    db.RebuildKeyIndex();
    times.index = timer.nsecsElapsed() / 1e6;

    QStringList keys;
    QRandomGenerator random(5);
    for (int i = 0; i < LookupCount; ++i)
        keys.append(db.Records().GetField(random.bounded(db.Records().Count()), Field::DbKey));
    timer.start();
    for (const QString& key : keys)
        times.found += db.FindRecordByKey(key) >= 0;
    times.lookups = timer.nsecsElapsed() / 1e6;

    timer.start();
    file.SaveDatabase(file.DatabasePath());
    times.save = timer.nsecsElapsed() / 1e6;
    return times;
}

// Writes the records as another program would: the header, then the records
// shuffled with their group fields "-1"; on disk before the timing starts, so
// that the save's own sync does not write it out as well.
bool WriteUnsortedTable(const QString& path, const QString& header, QStringList lines) {
    std::shuffle(lines.begin(), lines.end(), std::mt19937(13));
    QFile out(path);
    QByteArray bytes = (header + "\r\n").toUtf8();
    for (QString& line : lines) {
        for (int n = Field::ArtFi; n <= Field::AlbLi; ++n)
            line = ReplaceField(line, QStringLiteral("-1"), n);
        bytes += line.toUtf8() + "\r\n";
    }
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
        return false;
    ::fsync(out.handle());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    TempMessageStatusView view;
    ScriptedMessageDialog dialog;

    // The stored table: generated, sorted and saved once, untimed.
    QStringList sorted_lines;
    QString header, path;
    {
        LibraryDatabase db(view);
        DatabaseFile file(db, folder.path(), dialog);
        file.OpenDatabase();
        db.Records().Lines() = GenerateRecords(RecordCount);
        db.State().SortRequested = true;
        db.SortDatabase();
        file.SaveDatabase(file.DatabasePath());
        sorted_lines = db.Records().Lines();
        header = file.DBHeader();
        path = file.DatabasePath();
    }

    // The anchor's rounds first: ours would leave it the freeing of the file
    // each save replaces.
    double sort_f = 1e300;
    for (int round = 0; round < Rounds; ++round)
        sort_f = std::min(sort_f, SortMinusF(path));
    SortedTimes best;
    for (int round = 0; round < Rounds; ++round) {
        const SortedTimes times = TimeSortedTable(folder.path(), view, dialog);
        if (round == 0 || times.Total() < best.Total())
            best = times;
    }
    const auto ratio = [sort_f](double ms) { return sort_f > 0 ? ms / sort_f : 0.0; };
    std::printf("library database, %d records (%lld bytes), best of %d rounds\n", RecordCount,
                QFileInfo(path).size(), Rounds);
    std::printf("  sort -f (LC_ALL=C)     %9.1f ms\n", sort_f);
    std::printf("  open                   %9.1f ms  %6.2f x sort -f\n", best.open, ratio(best.open));
    std::printf("  sort                   %9.1f ms  %6.2f x sort -f\n", best.sort, ratio(best.sort));
    std::printf("  key-index rebuild      %9.1f ms  %6.2f x sort -f\n", best.index, ratio(best.index));
    std::printf("  %d key lookups      %9.1f ms  %6.2f x sort -f  (%.3f us each, %d found)\n",
                LookupCount, best.lookups, ratio(best.lookups), best.lookups * 1000 / LookupCount, best.found);
    std::printf("  save                   %9.1f ms  %6.2f x sort -f\n", best.save, ratio(best.save));
    std::printf("  open + sort + save     %9.1f ms  %6.2f x sort -f  (target 2)\n", best.Total(),
                ratio(best.Total()));
    std::printf("  key lookup             %9.3f us  (target 2)\n", best.lookups * 1000 / LookupCount);

    QTemporaryDir unsorted_folder;
    const QString unsorted_path = QDir(unsorted_folder.path()).filePath("Velorand.db");
    if (!WriteUnsortedTable(unsorted_path, header, sorted_lines)) {
        std::printf("could not write the unsorted database\n");
        return 0;
    }
    double unsorted_sort_f = 1e300, unsorted_open_ms = 0, unsorted_save_ms = 0;
    for (int round = 0; round < Rounds; ++round)
        unsorted_sort_f = std::min(unsorted_sort_f, SortMinusF(unsorted_path));
    int unsorted_count = 0;
    for (int round = 0; round < Rounds; ++round) {
        // The save below writes it sorted: each round writes it afresh.
        if (round > 0 && !WriteUnsortedTable(unsorted_path, header, sorted_lines)) {
            std::printf("could not write the unsorted database\n");
            return 0;
        }
        LibraryDatabase unsorted_db(view);
        DatabaseFile unsorted_file(unsorted_db, unsorted_folder.path(), dialog);
        QElapsedTimer timer;
        timer.start();
        unsorted_file.OpenDatabase();
        const double open_ms = timer.nsecsElapsed() / 1e6;
        timer.start();
        unsorted_file.SaveDatabase(unsorted_path);
        const double save_ms = timer.nsecsElapsed() / 1e6;
        if (round == 0 || open_ms + save_ms < unsorted_open_ms + unsorted_save_ms) {
            unsorted_open_ms = open_ms;
            unsorted_save_ms = save_ms;
        }
        unsorted_count = unsorted_db.Records().Count();
    }
    const auto unsorted_ratio = [unsorted_sort_f](double ms) {
        return unsorted_sort_f > 0 ? ms / unsorted_sort_f : 0.0;
    };
    std::printf("unsorted database with \"-1\" group fields, %d records, best of %d rounds\n", unsorted_count,
                Rounds);
    std::printf("  sort -f (LC_ALL=C)     %9.1f ms\n", unsorted_sort_f);
    std::printf("  open (sorts)           %9.1f ms  %6.2f x sort -f\n", unsorted_open_ms,
                unsorted_ratio(unsorted_open_ms));
    std::printf("  save                   %9.1f ms  %6.2f x sort -f\n", unsorted_save_ms,
                unsorted_ratio(unsorted_save_ms));
    std::printf("  open + save            %9.1f ms  %6.2f x sort -f  (target 2)\n",
                unsorted_open_ms + unsorted_save_ms, unsorted_ratio(unsorted_open_ms + unsorted_save_ms));
    return 0;
}
