// Times the music scan over 20,000 generated MP3 files (a few MPEG frames
// each, ID3v2 and ID3v1 tags) in artist/album folders: a first scan into an
// empty library, then a re-scan with every file known, and the clean-up of
// the volume after each. Counts the file reads of the re-scan (0 expected).
#include "library/CategoryList.h"
#include "library/EventLog.h"
#include "library/LibraryScanServices.h"
#include "library/LibraryStatusView.h"
#include "library/MusicScan.h"
#include "platform/FakeDriveTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int ArtistCount = 200;
constexpr int AlbumsPerArtist = 10;
constexpr int TracksPerAlbum = 10;
constexpr int FileCount = ArtistCount * AlbumsPerArtist * TracksPerAlbum;
constexpr int FrameLength = 417; // MPEG-1 Layer III, 128 kbit/s, 44100 Hz, no padding
constexpr int FramesPerFile = 3;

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

QByteArray TextFrame(const char* id, const QByteArray& text) {
    const QByteArray data = QByteArray(1, '\0') + text; // Latin-1
    QByteArray frame(id);
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.append(char((data.size() >> shift) & 0xFF));
    frame.append(2, '\0');
    return frame + data;
}

QByteArray ID3v2(const QByteArray& artist, const QByteArray& album, const QByteArray& title, int track) {
    const QByteArray body = TextFrame("TPE1", artist) + TextFrame("TALB", album) + TextFrame("TIT2", title) +
                            TextFrame("TRCK", QByteArray::number(track)) + TextFrame("TCON", "Rock") +
                            QByteArray(64, '\0');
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

bool Generate(const QString& root) {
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
                    file.write(ID3v2(artist, album, title, t) + frames + ID3v1(artist, album, title, t)) < 0)
                    return false;
            }
        }
    }
    return true;
}

double PerSecond(int count, qint64 ns) {
    return ns > 0 ? count * 1e9 / double(ns) : 0.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    if (!temp.isValid()) {
        std::printf("scan bench: no temporary folder\n");
        return 0;
    }
    const QString root = temp.path() + "/Music";
    QElapsedTimer timer;
    timer.start();
    if (!Generate(root)) {
        std::printf("scan bench: could not write the files under %s\n", qPrintable(root));
        return 0;
    }
    const qint64 generate_ns = timer.nsecsElapsed();

    FakeDriveTable drives;
    drives.Add(temp.path(), DriveType::Fixed, "BENCH");
    ScopedDriveTable scoped(drives);
    EventLogPath = temp.path() + "/EventLog.txt";
    QFile paths(temp.path() + "/SearchPaths.txt");
    if (!paths.open(QIODevice::WriteOnly) || paths.write(("1\t" + root + "\t\r\n").toUtf8()) < 0) {
        std::printf("scan bench: could not write the search paths\n");
        return 0;
    }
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

    timer.restart();
    scan.FindFiles(paths.fileName(), sources, false);
    const qint64 first_ns = timer.nsecsElapsed();
    const int first_records = db.Records().Count();
    const int first_reads = services.reads;
    timer.restart();
    scan.CleanUpVolume("BENCH", false);
    const qint64 first_clean_ns = timer.nsecsElapsed();

    services.reads = 0;
    timer.restart();
    scan.FindFiles(paths.fileName(), sources, false);
    const qint64 rescan_ns = timer.nsecsElapsed();
    const int rescan_reads = services.reads;
    timer.restart();
    const bool cleaned = scan.CleanUpVolume("BENCH", false);
    const qint64 rescan_clean_ns = timer.nsecsElapsed();
    const int clean_reads = services.reads - rescan_reads;
    EventLogPath.clear();

    std::printf("music scan, %d MP3 files of %d bytes in %d artist/album folders (generated in %.1f s)\n", FileCount,
                int(QFileInfo(root + "/Artist 0/Album 0/01 Song 0-0-1.mp3").size()), ArtistCount * AlbumsPerArtist,
                generate_ns / 1e9);
    std::printf("  first scan   %9.1f ms  %8.0f files/s  (%d records, %d file reads)\n", first_ns / 1e6,
                PerSecond(FileCount, first_ns), first_records, first_reads);
    std::printf("  its clean-up %9.1f ms  %8.0f files/s\n", first_clean_ns / 1e6, PerSecond(FileCount, first_clean_ns));
    std::printf("  re-scan      %9.1f ms  %8.0f files/s  (%d records, %d new)\n", rescan_ns / 1e6,
                PerSecond(FileCount, rescan_ns), db.Records().Count(), scan.LastResult().new_records);
    std::printf("  its clean-up %9.1f ms  %8.0f files/s  (records changed: %s)\n", rescan_clean_ns / 1e6,
                PerSecond(FileCount, rescan_clean_ns), cleaned ? "yes" : "no");
    std::printf("  tag reads during the re-scan: %d (target 0), during its clean-up: %d\n", rescan_reads, clean_reads);
    return 0;
}
