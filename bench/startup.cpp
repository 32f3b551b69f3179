// Times the built program from its start to its first view, in a fresh program
// folder, offscreen, on the null sound device: once with an empty library and
// once with a library of 100,000 records. The first view stands loaded when the
// event log gets the sound-card line, which the start writes right after
// loading it. A "Stop" file then ends each run; the peak memory of each
// (its high-water mark, read while it runs) and the resident memory at the
// first view come from /proc. The anchor is the empty program, timed in the
// same rounds; the median of three rounds.
#include "BenchRecords.h"
#include "library/DatabaseFile.h"
#include "library/LibraryStatusView.h"
#include "support/ScriptedMessageDialog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Rounds = 3;
const QByteArray FirstViewLine = "Current Wave Out device = ";

struct RunFigures {
    double first_view_ms = -1;
    long peak_kb = -1;
    long view_kb = -1; // resident at the first view
    QByteArray records; // as the log gives them
};

// Whether the event log holds the marker yet.
bool LogHolds(const QString& log_path, const QByteArray& marker) {
    QFile log(log_path);
    return log.open(QIODevice::ReadOnly) && log.readAll().contains(marker);
}

// A memory figure of a running process from /proc ("VmRSS:", resident now;
// "VmHWM:", its peak since it started the program); -1 when unknown.
long StatusKb(pid_t pid, const QByteArray& key) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// One run of the program placed in folder: the time to its first view, then a
// "Stop" file, and the peak memory of the ended child.
RunFigures RunOnce(const QString& folder, const QString& program) {
    const QString user = folder + "/program/User Files";
    QFile::remove(user + "/EventLog.txt");
    QFile::remove(user + "/Stop");
    QFile::remove(user + "/Stopped");
    RunFigures figures;
    QElapsedTimer timer;
    timer.start();
    const pid_t child = ::fork();
    if (child < 0)
        return figures;
    if (child == 0) {
        const QByteArray path = QFile::encodeName(program);
        ::execl(path.constData(), path.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const QDeadlineTimer deadline(120000);
    int status = 0;
    bool ended = false;
    // The peak is read from the running program, once it has written its log:
    // before its exec, and in the ended child's own figure, the child counts
    // the memory of this process, which it was forked from.
    const auto note_peak = [&] { figures.peak_kb = std::max(figures.peak_kb, StatusKb(child, "VmHWM:")); };
    while (!deadline.hasExpired()) {
        if (LogHolds(user + "/EventLog.txt", FirstViewLine)) {
            figures.first_view_ms = timer.nsecsElapsed() / 1e6;
            figures.view_kb = StatusKb(child, "VmRSS:");
            note_peak();
            break;
        }
        if (::waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        ::usleep(2000);
    }
    QFile stop(user + "/Stop");
    if (!ended && stop.open(QIODevice::WriteOnly))
        stop.close();
    const QDeadlineTimer end_deadline(60000);
    while (!ended && !end_deadline.hasExpired()) {
        note_peak();
        if (::waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        ::usleep(5000);
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        figures.peak_kb = -1;
    }
    QFile log(user + "/EventLog.txt");
    const QByteArray text = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    const qsizetype at = text.indexOf("Database has ");
    if (at >= 0)
        figures.records = text.mid(at + 13, text.indexOf(' ', at + 13) - at - 13);
    return figures;
}

// A program folder of its own, with the program linked (or copied) into it and
// the files of data/ beside it.
QString PlaceProgram(const QString& folder) {
    QDir().mkpath(folder + "/program/User Files");
    const QString path = folder + "/program/velorand";
    if (::link(VELORAND_BINARY, QFile::encodeName(path).constData()) != 0)
        QFile::copy(VELORAND_BINARY, path);
    // The program's own files (icons, skin, genre list), as an installed program has them;
    // without them it stops at a message box before its first view.
    const QDir data(QStringLiteral(VELORAND_DATA));
    for (const QString& name : data.entryList(QDir::Files))
        QFile::copy(data.filePath(name), folder + "/program/" + name);
    return path;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    if (!temp.isValid()) {
        std::printf("start-up bench: no temporary folder\n");
        return 0;
    }
    const QString empty_folder = temp.path() + "/empty";
    const QString full_folder = temp.path() + "/full";
    const QString empty_program = PlaceProgram(empty_folder);
    const QString full_program = PlaceProgram(full_folder);
    for (const QString& folder : {empty_folder, full_folder}) {
        QDir().mkpath(folder + "/run");
        QFile::setPermissions(folder + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    {
        TempMessageStatusView view;
        ScriptedMessageDialog dialog;
        LibraryDatabase db(view);
        DatabaseFile file(db, full_folder + "/program/User Files", dialog);
        file.OpenDatabase();
        db.Records().Lines() = GenerateRecords(RecordCount);
        db.State().SortRequested = true;
        db.SortDatabase();
        file.SaveDatabase(file.DatabasePath());
    }
    const QByteArray database_copy = [&] {
        QFile file(full_folder + "/program/User Files/Velorand.db");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("VELORAND_AUDIO", "null", 1);
    std::vector<double> empty_ms, full_ms, empty_kb, full_kb, empty_view_kb, full_view_kb;
    QByteArray empty_records, full_records;
    for (int round = 0; round < Rounds + 1; ++round) {
        for (const bool full : {false, true}) {
            const QString folder = full ? full_folder : empty_folder;
            ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(folder + "/run").constData(), 1);
            ::setenv("XDG_CONFIG_HOME", QFile::encodeName(folder + "/config").constData(), 1);
            ::setenv("HOME", QFile::encodeName(folder + "/home").constData(), 1);
            if (full) {
                // Each run starts from the stored table, whatever the last one saved.
                QFile db(folder + "/program/User Files/Velorand.db");
                if (db.open(QIODevice::WriteOnly))
                    db.write(database_copy);
            }
            const RunFigures figures = RunOnce(folder, full ? full_program : empty_program);
            (full ? full_records : empty_records) = figures.records;
            if (round == 0)
                continue; // the first round only fills the caches and writes the settings
            (full ? full_ms : empty_ms).push_back(figures.first_view_ms);
            (full ? full_kb : empty_kb).push_back(double(figures.peak_kb));
            (full ? full_view_kb : empty_view_kb).push_back(double(figures.view_kb));
        }
    }
    const double empty = Median(empty_ms), full = Median(full_ms);
    const double extra_kb = Median(full_kb) - Median(empty_kb);
    const double extra_view_kb = Median(full_view_kb) - Median(empty_view_kb);
    std::printf("start-up to the first view, offscreen, null sound device (medians of %d rounds)\n", Rounds);
    std::printf("  empty library               %8.1f ms  peak %8.0f KB  (records opened: %s)\n", empty,
                Median(empty_kb), empty_records.constData());
    std::printf("  %d records              %8.1f ms  peak %8.0f KB  (target 500 ms; records opened: %s)\n",
                RecordCount, full, Median(full_kb), full_records.constData());
    std::printf("  rounds, %d records         ", RecordCount);
    for (const double ms : full_ms)
        std::printf(" %8.1f ms", ms);
    std::printf("\n");
    std::printf("  beyond the empty program    %8.1f ms  %8.3f KB per record at the peak (target 1)\n",
                full - empty, extra_kb / RecordCount);
    std::printf("  resident at the first view  %8.0f KB empty, %8.0f KB full: %.3f KB per record\n",
                Median(empty_view_kb), Median(full_view_kb), extra_view_kb / RecordCount);
    return 0;
}
