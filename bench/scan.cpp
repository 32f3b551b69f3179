// Times the music scan over 20,000 generated MP3 files (a few MPEG frames
// each, ID3v2 and ID3v1 tags) in artist/album folders: a first scan into an
// empty library through the machine's own drive table and through a fake
// one, each beside a plain read of the same files (open, read the first
// 64 KiB and the last 128 bytes) timed in the same round; the median of three
// rounds. Then a re-scan with every file known and the clean-up of the volume,
// counting the file reads of the re-scan (0 expected); a second corpus in
// which a third of the files carry UTF-16 ID3v2.3 tags and a cover picture;
// and, where strace is installed, the system calls per file of each.
#include "library/CategoryList.h"
#include "library/EventLog.h"
#include "library/LibraryScanServices.h"
#include "library/LibraryStatusView.h"
#include "library/MusicScan.h"
#include "platform/DriveTable.h"
#include "support/FakeDriveTable.h"
#include "platform/VolumeName.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ArtistCount = 200;
constexpr int AlbumsPerArtist = 10;
constexpr int TracksPerAlbum = 10;
constexpr int FileCount = ArtistCount * AlbumsPerArtist * TracksPerAlbum;
constexpr int FrameLength = 417; // MPEG-1 Layer III, 128 kbit/s, 44100 Hz, no padding
constexpr int FramesPerFile = 3;
constexpr int CoverBytes = 40000;
constexpr int Rounds = 3;

class QuietProgress : public ScanProgress {
public:
    bool ScanAborted() override { return false; }
    bool EscapePressed() override { return true; }
    void WaitProcessingMessages(int) override {}
    void DriveWaitEnded() override {}
    void ShowProcessing(const QString&) override {}
};

class CountingServices : public LibraryScanServices {
public:
    using LibraryScanServices::LibraryScanServices;
    int reads = 0;
    bool ReadFileInfo(const QString& path, TMyMpegInfo& info) override {
        ++reads;
        return LibraryScanServices::ReadFileInfo(path, info);
    }
};

QByteArray Frames() {
    QByteArray frame(FrameLength, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB); // MPEG-1, Layer III, no CRC
    frame[2] = char(0x90); // 128 kbit/s, 44100 Hz
    frame[3] = char(0x40); // joint stereo
    return frame.repeated(FramesPerFile);
}

QByteArray SynchSafe(quint32 size) {
    QByteArray bytes;
    for (int shift = 21; shift >= 0; shift -= 7)
        bytes.append(char((size >> shift) & 0x7F));
    return bytes;
}

QByteArray Frame(const char* id, const QByteArray& data) {
    QByteArray frame(id);
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.append(char((data.size() >> shift) & 0xFF));
    frame.append(2, '\0');
    return frame + data;
}

QByteArray TextFrame(const char* id, const QByteArray& text) {
    return Frame(id, QByteArray(1, '\0') + text); // Latin-1
}

// UTF-16 with a byte-order mark, as many taggers write version 2.3.
QByteArray Utf16TextFrame(const char* id, const QByteArray& text) {
    QByteArray data("\x01\xFF\xFE", 3);
    for (const char c : text + " \xE2\x99\xAB") // a note sign: no Latin-1
        data.append(c).append('\0');
    return Frame(id, data);
}

// A front cover of CoverBytes bytes that look like JPEG data (no frame sync).
QByteArray CoverFrame(int seed) {
    QByteArray data("\x00image/jpeg\x00\x03\x00", 14);
    data += QByteArray("\xFF\xD8\xFF\xE0", 4);
    quint32 x = quint32(seed) * 2654435761u + 1;
    while (data.size() < CoverBytes) {
        x = x * 1664525u + 1013904223u;
        data.append(char(((x >> 24) & 0x7F) | 0x01));
    }
    return Frame("APIC", data);
}

QByteArray ID3v2(const QByteArray& artist, const QByteArray& album, const QByteArray& title, int track,
                 bool rich) {
    const QByteArray body =
        rich ? Utf16TextFrame("TPE1", artist) + Utf16TextFrame("TALB", album) + Utf16TextFrame("TIT2", title) +
                   TextFrame("TRCK", QByteArray::number(track)) + TextFrame("TCON", "Rock") + CoverFrame(track) +
                   QByteArray(256, '\0')
             : TextFrame("TPE1", artist) + TextFrame("TALB", album) + TextFrame("TIT2", title) +
                   TextFrame("TRCK", QByteArray::number(track)) + TextFrame("TCON", "Rock") + QByteArray(64, '\0');
    return QByteArray("ID3\x03\x00\x00", 6) + SynchSafe(quint32(body.size())) + body;
}

QByteArray ID3v1(const QByteArray& artist, const QByteArray& album, const QByteArray& title, int track) {
    QByteArray block(128, '\0');
    block.replace(0, 3, "TAG");
    block.replace(3, qMin<qsizetype>(30, title.size()), title.left(30));
    block.replace(33, qMin<qsizetype>(30, artist.size()), artist.left(30));
    block.replace(63, qMin<qsizetype>(30, album.size()), album.left(30));
    block.replace(93, 4, "2003");
    block[126] = char(track);
    block[127] = char(17); // Rock
    return block;
}

// The corpus; with rich, every third file has UTF-16 text and a cover.
bool Generate(const QString& root, bool rich) {
    const QByteArray frames = Frames();
    for (int a = 0; a < ArtistCount; ++a) {
        const QByteArray artist = "Artist " + QByteArray::number(a);
        for (int b = 0; b < AlbumsPerArtist; ++b) {
            const QByteArray album = "Album " + QByteArray::number(b);
            const QString folder = root + "/" + artist + "/" + album;
            if (!QDir().mkpath(folder))
                return false;
            for (int t = 1; t <= TracksPerAlbum; ++t) {
                const QByteArray title = "Song " + QByteArray::number(a) + "-" + QByteArray::number(b) + "-" +
                                         QByteArray::number(t);
                QFile file(folder + QString::asprintf("/%02d %s.mp3", t, title.constData()));
                if (!file.open(QIODevice::WriteOnly) ||
                    file.write(ID3v2(artist, album, title, t, rich && (a * 100 + b * 10 + t) % 3 == 0) + frames + ID3v1(artist, album, title, t)) < 0)
                    return false;
            }
        }
    }
    return true;
}

double PerSecond(int count, qint64 ns) {
    return ns > 0 ? count * 1e9 / double(ns) : 0.0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The anchor: every file of the corpus opened, its first 64 KiB and its last
// 128 bytes read, and closed, found by a plain walk of the folders.
int PlainRead(const QString& root) {
    int files = 0;
    std::vector<char> buffer(64 * 1024);
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root.toStdString(), error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error || !it->is_regular_file(error))
            continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const ssize_t head = ::read(fd, buffer.data(), buffer.size());
        struct stat st {};
        if (head >= 0 && ::fstat(fd, &st) == 0 && st.st_size >= 128)
            files += ::pread(fd, buffer.data(), 128, st.st_size - 128) == 128;
        ::close(fd);
    }
    return files;
}

struct ScanRun {
    qint64 first_ns = 0;
    int first_records = 0;
    int first_reads = 0;
    qint64 first_clean_ns = 0;
    qint64 rescan_ns = 0;
    int rescan_records = 0;
    int rescan_new = 0;
    int rescan_reads = 0;
    qint64 rescan_clean_ns = 0;
    bool rescan_changed = false;
    int clean_reads = 0;
};

// One first scan into an empty library (and, with again, a re-scan), through
// the current drive table. volume: the volume the corpus lies on.
ScanRun Scan(const QString& folder, const QString& root, const QString& volume, bool again) {
    EventLogPath = folder + "/EventLog.txt";
    const QString paths_file = folder + "/SearchPaths.txt";
    QFile paths(paths_file);
    if (!paths.open(QIODevice::WriteOnly) || paths.write(("1\t" + root + "\t\r\n").toUtf8()) < 0)
        std::printf("scan bench: could not write the search paths\n");
    paths.close();

    TempMessageStatusView view;
    LibraryDatabase db(view);
    db.State().DatabaseOpen = true;
    LibraryVolumes volumes(db);
    const QStringList categories = DefaultCategoryNames();
    CountingServices services(volumes, categories);
    QuietProgress progress;
    MusicScan scan(db, services, progress);
    const TitleSources sources;
    ScanRun run;
    QElapsedTimer timer;

    timer.start();
    scan.FindFiles(paths_file, sources, false);
    run.first_ns = timer.nsecsElapsed();
    run.first_records = db.Records().Count();
    run.first_reads = services.reads;
    if (again) {
        timer.restart();
        scan.CleanUpVolume(volume, false);
        run.first_clean_ns = timer.nsecsElapsed();
        services.reads = 0;
        timer.restart();
        scan.FindFiles(paths_file, sources, false);
        run.rescan_ns = timer.nsecsElapsed();
        run.rescan_records = db.Records().Count();
        run.rescan_new = scan.LastResult().new_records;
        run.rescan_reads = services.reads;
        timer.restart();
        run.rescan_changed = scan.CleanUpVolume(volume, false);
        run.rescan_clean_ns = timer.nsecsElapsed();
        run.clean_reads = services.reads - run.rescan_reads;
    }
    EventLogPath.clear();
    QFile::remove(folder + "/EventLog.txt");
    return run;
}

// The volume name the library stores for files under root on the real table.
QString RealVolume(const QString& root) {
    const QString mount = DriveOfPath(root);
    return GetVolumeName(mount);
}

// What the child process does under strace; also the whole of its work.
int Child(const QStringList& args) {
    // args: what (idle, read, real, fake), folder, root
    if (args.size() < 3)
        return 1;
    const QString what = args[0], folder = args[1], root = args[2];
    if (what == "read")
        PlainRead(root);
    if (what == "real")
        Scan(folder, root, RealVolume(root), false);
    if (what == "fake") {
        FakeDriveTable drives;
        drives.Add(folder, DriveType::Fixed, "BENCH");
        ScopedDriveTable scoped(drives);
        Scan(folder, root, "BENCH", false);
    }
    return 0;
}

// System calls the child makes for what, or -1 without strace.
qint64 CountSystemCalls(const QString& strace, const QString& what, const QString& folder, const QString& root) {
    const QString summary = folder + "/strace-" + what + ".txt";
    QProcess process;
    process.start(strace, {"-f", "-c", "-o", summary, QCoreApplication::applicationFilePath(), "--child", what,
                           folder, root});
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    QFile file(summary);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The last line: "100.00  seconds  usecs/call  calls  [errors]  total".
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 4 && fields.last() == "total")
            return fields[3].toLongLong();
    }
    return -1;
}

struct RoundFigures {
    std::vector<double> read_ms, real_ms, fake_ms, real_ratio, fake_ratio;
};

// Rounds of: the plain read, the first scan through the real table and, with
// fake, through a fake table; each scan as a ratio to its round's read.
RoundFigures TimeRounds(const QString& folder, const QString& root, bool fake) {
    RoundFigures figures;
    const QString volume = RealVolume(root);
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        PlainRead(root);
        const double read_ms = timer.nsecsElapsed() / 1e6;
        figures.read_ms.push_back(read_ms);
        const double real_ms = Scan(folder, root, volume, false).first_ns / 1e6;
        figures.real_ms.push_back(real_ms);
        figures.real_ratio.push_back(read_ms > 0 ? real_ms / read_ms : 0);
        if (fake) {
            FakeDriveTable drives;
            drives.Add(folder, DriveType::Fixed, "BENCH");
            ScopedDriveTable scoped(drives);
            const double fake_ms = Scan(folder, root, "BENCH", false).first_ns / 1e6;
            figures.fake_ms.push_back(fake_ms);
            figures.fake_ratio.push_back(read_ms > 0 ? fake_ms / read_ms : 0);
        }
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == "--child")
        return Child(args.mid(2));

    QTemporaryDir temp;
    if (!temp.isValid()) {
        std::printf("scan bench: no temporary folder\n");
        return 0;
    }
    const QString folder = temp.path();
    const QString root = folder + "/Music";
    const QString rich_root = folder + "/Tagged";
    QElapsedTimer timer;
    timer.start();
    if (!Generate(root, false) || !Generate(rich_root, true)) {
        std::printf("scan bench: could not write the files under %s\n", qPrintable(folder));
        return 0;
    }
    const qint64 generate_ns = timer.nsecsElapsed();
    const QString volume = RealVolume(root);

    const RoundFigures plain = TimeRounds(folder, root, true);
    const RoundFigures rich = TimeRounds(folder, rich_root, false);
    const ScanRun run = Scan(folder, root, volume, true);

    std::printf("music scan, %d MP3 files of %d bytes in %d artist/album folders (generated in %.1f s)\n", FileCount,
                int(QFileInfo(root + "/Artist 0/Album 0/01 Song 0-0-1.mp3").size()), ArtistCount * AlbumsPerArtist,
                generate_ns / 1e9);
    std::printf("  scratch folder's drive: %s, volume %s (medians of %d rounds)\n",
                qPrintable(DriveOfPath(root)), qPrintable(volume), Rounds);
    std::printf("  plain read (anchor)        %9.1f ms  %8.0f files/s\n", Median(plain.read_ms),
                PerSecond(FileCount, qint64(Median(plain.read_ms) * 1e6)));
    std::printf("  first scan, real drives    %9.1f ms  %8.0f files/s  %5.2f x plain read  (target 2)\n",
                Median(plain.real_ms), PerSecond(FileCount, qint64(Median(plain.real_ms) * 1e6)),
                Median(plain.real_ratio));
    std::printf("  first scan, fake drives    %9.1f ms  %8.0f files/s  %5.2f x plain read\n", Median(plain.fake_ms),
                PerSecond(FileCount, qint64(Median(plain.fake_ms) * 1e6)), Median(plain.fake_ratio));
    std::printf("  (%d records, %d file reads)\n", run.first_records, run.first_reads);
    std::printf("  its clean-up               %9.1f ms  %8.0f files/s\n", run.first_clean_ns / 1e6,
                PerSecond(FileCount, run.first_clean_ns));
    std::printf("  re-scan, real drives       %9.1f ms  %8.0f files/s  (target 50000; %d records, %d new)\n",
                run.rescan_ns / 1e6, PerSecond(FileCount, run.rescan_ns), run.rescan_records, run.rescan_new);
    std::printf("  its clean-up               %9.1f ms  %8.0f files/s  (records changed: %s)\n",
                run.rescan_clean_ns / 1e6, PerSecond(FileCount, run.rescan_clean_ns),
                run.rescan_changed ? "yes" : "no");
    std::printf("  tag reads during the re-scan: %d (target 0), during its clean-up: %d\n", run.rescan_reads,
                run.clean_reads);
    std::printf("tagged corpus, a third of the files with UTF-16 ID3v2.3 text and a %d-byte cover (%d bytes each)\n",
                CoverBytes, int(QFileInfo(rich_root + "/Artist 0/Album 0/03 Song 0-0-3.mp3").size()));
    std::printf("  plain read (anchor)        %9.1f ms  %8.0f files/s\n", Median(rich.read_ms),
                PerSecond(FileCount, qint64(Median(rich.read_ms) * 1e6)));
    std::printf("  first scan, real drives    %9.1f ms  %8.0f files/s  %5.2f x plain read  (plain corpus: %.0f files/s)\n",
                Median(rich.real_ms), PerSecond(FileCount, qint64(Median(rich.real_ms) * 1e6)),
                Median(rich.real_ratio), PerSecond(FileCount, qint64(Median(plain.real_ms) * 1e6)));

    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty()) {
        std::printf("system calls per file: not counted (strace not found)\n");
        return 0;
    }
    const qint64 idle = CountSystemCalls(strace, "idle", folder, root);
    const auto per_file = [&](const QString& what, const QString& corpus) {
        const qint64 calls = CountSystemCalls(strace, what, folder, corpus);
        return idle < 0 || calls < 0 ? -1.0 : double(calls - idle) / FileCount;
    };
    std::printf("system calls per file (strace -f -c, less a run that scans nothing):\n");
    std::printf("  plain read %.1f, first scan real drives %.1f (target 30), fake drives %.1f, tagged corpus %.1f\n",
                per_file("read", root), per_file("real", root), per_file("fake", root), per_file("real", rich_root));
    return 0;
}
