/*
 * Runs the music scan against real files in a scratch folder, with the drives, the tag reader and
 * the progress window replaced by fakes. The first tests call SplitFileName and FormatRec
 * directly. The later ones go through ScanScene, which writes a search-paths file, calls FindFiles
 * and then looks at the records, the event log and the counters kept by the fakes. Several tests
 * scan, change files or drives, and then scan again or call CleanUpVolume, since a rescan alone
 * leaves the records of vanished files in place. Hooks on the fakes let a test change a drive in
 * the middle of an operation.
 */
#include "library/MusicScan.h"

#include "DatabaseFixture.h"
#include "QtPrinters.h"
#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "library/RecordKey.h"
#include "platform/Clock.h"
#include "support/FakeDriveTable.h"
#include "support/ScratchDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <gtest/gtest.h>

namespace {

// Categories are strings of 32 flags, one character each. Here no flag is set; the rock value sets
// the second one, "01" followed by 30 zeros.
const QString kNoCategory = QString(32, '0');
const QString kRockCategory = "01" + QString(30, '0');

// Volumes from the fake drive table; a file is music unless it is empty, and its
// tag is what the test put in tags (none otherwise).
class FakeServices : public ScanServices {
public:
    // Keyed by the full path that ScratchDir::write returns, so a test has to create the file
    // before it can register a tag for it.
    QHash<QString, TMyMpegInfo> tags;
    // Counts failed reads too, because it is raised before the file is opened. An empty file
    // therefore costs one read, which the discarded-file test relies on.
    int info_reads = 0;
    QStringList read_paths;
    // One entry per call, including calls with an empty list, so a test can tell the announcement
    // from the call that ends it.
    QList<QStringList> read_ahead;
    int status_updates = 0;
    // Runs inside UpdateDBVolumeStatus, so a test can remove or return a drive while CleanUpVolume
    // is under way.
    std::function<void()> on_status_update;

    QString GetVolumeName(const QString& mount_point) override {
        // A drive that is absent and one that is present but not ready give the same answer, "NR".
        const std::optional<DriveInfo> drive = CurrentDriveTable().Drive(mount_point);
        return drive && drive->ready ? drive->label : QString("NR");
    }
    QString MyGetDriveType(const QString& mount_point) override {
        const std::optional<DriveInfo> drive = CurrentDriveTable().Drive(mount_point);
        return QString::number(drive ? int(drive->type) : 0);
    }
    bool UpdateDBVolumeStatus() override {
        ++status_updates;
        if (on_status_update)
            on_status_update();
        return false;
    }
    bool ReadFileInfo(const QString& path, TMyMpegInfo& info) override {
        ++info_reads;
        read_paths.append(path);
        // Cleared before anything can fail, so a failed read never hands back values left from the
        // previous file.
        info = TMyMpegInfo();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
            return false;
        if (tags.contains(path))
            info = tags.value(path);
        // Set after the tag is copied, so these five values replace whatever the tag held and are
        // also there for a file without a tag.
        info.PlayTime = "180000";
        info.BitRate = "128";
        info.SampleRate = "44100";
        info.ChannelMode = "J-Ster";
        info.VbrMode = "CBR";
        return true;
    }
    void ReadFilesAhead(const QStringList& paths) override { read_ahead.append(paths); }
    QString MapID3ToVLGenre(const QString& genre) override {
        return genre == "Rock" ? kRockCategory : kNoCategory;
    }
};

class FakeProgress : public ScanProgress {
public:
    // ScanAborted answers true from this call on (counting from 1); 0 never.
    int abort_at_call = 0;
    // Advances only while abort_at_call is above 0, because the && in ScanAborted stops early
    // otherwise.
    int abort_calls = 0;
    bool escape = false;
    int waits = 0;
    std::function<void()> on_wait;
    QStringList processing;

    // With abort_at_call at 2, the first call compares 1 >= 2 and answers false, the second
    // compares 2 >= 2 and answers true. The count keeps rising, so each later call answers true as
    // well.
    bool ScanAborted() override { return abort_at_call > 0 && ++abort_calls >= abort_at_call; }
    bool EscapePressed() override { return escape; }
    // Returns at once instead of letting time pass. The counter is raised before the hook runs, so
    // the hook sees the number of the current wait, starting at 1.
    void WaitProcessingMessages(int) override {
        ++waits;
        if (on_wait)
            on_wait();
    }
    void DriveWaitEnded() override {}
    void ShowProcessing(const QString& path) override { processing.append(path); }
};

// Builds a tag with the text fields given. TagKind is fixed at 2, which is the value FormatRec is
// expected to put in Id3Ver.
TMyMpegInfo Tag(const QString& artist, const QString& album, const QString& title, const QString& track_no,
              const QString& comment = {}, const QString& genre = {}) {
    TMyMpegInfo info;
    info.Artist = artist;
    info.Album = album;
    info.Title = title;
    info.TrackNo = track_no;
    info.Comment = comment;
    info.Genre = genre;
    info.TagKind = 2;
    return info;
}

void SetFileTime(const QString& path, const QDateTime& when) {
    // Append opens the file for writing without truncating it, so its size stays as it was. A
    // failed ASSERT_TRUE leaves only this function; the calling test goes on with the failure
    // recorded.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append) && file.setFileTime(when, QFileDevice::FileModificationTime));
}

// A scratch folder that is the fixed drive "MUSIC", a search-paths file, the database and
// the scan with its fakes.
struct ScanScene {
    // The order of these members matters: scoped refers to drives, db to view, and scan to db,
    // services and progress. Members are built from top to bottom and destroyed in reverse, so
    // each one outlives its users.
    ScratchDir scratch;
    FakeDriveTable drives;
    ScopedDriveTable scoped{drives};
    RecordingStatusView view;
    LibraryDatabase db{view};
    FakeServices services;
    FakeProgress progress;
    MusicScan scan{db, services, progress};
    int new_record_calls = 0;

    ScanScene() {
        // The whole scratch folder counts as one drive. A test that needs a second volume adds a
        // subfolder as a drive of its own.
        drives.Add(scratch.path(), DriveType::Fixed, "MUSIC");
        // A global path, so each scene sends the log to its own folder and the destructor clears
        // it again. The destructor body runs before the members go, so the path is emptied while
        // scratch still exists.
        EventLogPath = scratch.file("EventLog.txt");
        db.State().DatabaseOpen = true;
        scan.SetNewRecordsAdded([this] { ++new_record_calls; });
    }
    ~ScanScene() { EventLogPath.clear(); }

    // Files made with the default time share date, time and content, so two with the same name
    // count as duplicates. A test that wants a different key for the same name passes another
    // time.
    QString Music(const QString& name, const QDateTime& when = QDateTime(QDate(2005, 6, 7), QTime(8, 9, 10))) {
        const QString path = scratch.write(name, "music");
        SetFileTime(path, when);
        return path;
    }
    // Each line is a flag, a tab, the folder and a closing tab. Flag 1 has the folder searched and
    // 0 has it left out, as the "Off" folder shows.
    void SearchPaths(const QStringList& lines) {
        scratch.write("SearchPaths.txt", (lines.join("\r\n") + "\r\n").toUtf8());
    }
    bool Scan(const TitleSources& sources = {}, bool refresh = false) {
        return scan.FindFiles(scratch.file("SearchPaths.txt"), sources, refresh);
    }
    // Compares paths exactly and returns the first match, or -1. While an old and a new record
    // share one path, the result says nothing about the second.
    int Row(const QString& path) const {
        for (int row = 0; row < db.Records().Count(); ++row)
            if (db.Records().GetField(row, Field::FileName) == path)
                return row;
        return -1;
    }
    // Gives "<no record>" for an unknown path, so a missing record can't pass for an empty field.
    // The method may share its name with the Field scope because a name before :: is looked up
    // only among namespaces and types.
    QString Field(const QString& path, int n) const {
        const int row = Row(path);
        return row < 0 ? QString("<no record>") : db.Records().GetField(row, n);
    }
    QStringList Log() const { return LoggedMessages(scratch.file("EventLog.txt")); }
};

// With both delimiters the name falls into three parts, so "Song - Band @ Extra" gives Song, Band
// and Extra. With one of them found, the last two parts are equal; with none found, the whole name
// is part 4 and the others are empty. An empty delimiter is never taken as found.
TEST(ScanSplitFileName, PartsFollowTheDelimitersFound) {
    struct Case {
        const char* name;
        const char* d1;
        const char* d2;
        QString p4, p5, p6;
    } cases[] = {
        {"07 Song - Band", "-", "@", "07 Song", "Band", "Band"},
        {"Song @ Band", "", "@", "Song", "Band", "Band"},
        {"Song - Band @ Extra", "-", "@", "Song", "Band", "Extra"},
        {"Song", "-", "@", "Song", "", ""},
        {"Song @ Band", "-", "@", "Song", "Band", "Band"},
        {"A -- B - C", "--", "-", "A", "B", "C"},
        {"Song - Band", "", "", "Song - Band", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileNameParts parts = SplitFileName(c.name, c.d1, c.d2);
        EXPECT_EQ(parts.part4, c.p4);
        EXPECT_EQ(parts.part5, c.p5);
        EXPECT_EQ(parts.part6, c.p6);
    }
}

// Each case pairs a path and an optional tag with the fields expected from them. In "Album.CD/Disc
// 1/01 Intro.mp3" the album joins both folders as "Album -- Disc 1" and the leading 01 moves to
// the track number. The comment "@Various@kept text" makes Various the album artist, moves the
// tag's Singer to the track artist and leaves "kept text" as comment.
TEST(ScanFormatRec, TitlesComeFromTheChosenSources) {
    struct Case {
        const char* name;
        QString file;
        TitleSources sources;
        std::optional<TMyMpegInfo> tag;
        bool track_artist_mode;
        // fields 1, 16, 2, 3, 4, 33, 15
        QStringList expected;
    } cases[] = {
        {"folders and file name parts", "Band/Album/07 Song Title - Band.mp3", {2, 6, 3, 4, "-", "@"}, {}, false,
         {"Band", "", "Album", "07", "Song Title", "", ""}},
        {"disc folder below an album folder", "Artist/Album.CD/Disc 1/01 Intro.mp3", {}, {}, false,
         {"Artist", "", "Album -- Disc 1", "01", "Intro", "", ""}},
        {"disc folder holding the file", "Artist/Best Of.CD/02 Two.mp3", {}, {}, false,
         {"Artist", "", "Best Of", "02", "Two", "", ""}},
        {"all from the tag", "X/Y/file.mp3", {1, 1, 1, 1, "", "@"}, Tag("Smith, Jo", "Tagged", "Title", "05"), false,
         {"Smith, Jo", "", "Tagged", "05", "Title", "", "1"}},
        {"album artist in the comment", "X/Y/file.mp3", {1, 1, 1, 1, "", "@"},
         Tag("Singer", "A", "T", "01", "@Various@kept text"), false, {"Various", "Singer", "A", "01", "T", "kept text", ""}},
        {"album artist alone in the comment", "X/Y/file.mp3", {1, 1, 1, 1, "", "@"}, Tag("Singer", "A", "T", "01", "@Various"),
         false, {"Various", "Singer", "A", "01", "T", "", ""}},
        {"no tag with the tag chosen", "X/Y/03_Some_Song.mp3", {1, 1, 1, 1, "", "@"}, {}, false,
         {"! No ID3 Tag", "", "! No ID3 Tag", "", "Some Song", "", ""}},
        {"file name equal to the tag title", "X/Y/Title Here.mp3", {}, Tag("A", "B", "Title Here", "09"), false,
         {"X", "", "Y", "", "Title Here", "", ""}},
        {"track artist mode swaps", "Band/Album/Song@Guest.mp3", {}, {}, true,
         {"Guest", "Band", "Album", "", "Song", "", ""}},
        {"shortcut takes its folder as album", "Band/Album/Song.mp3.lnk", {2, 6, 1, 4, "", "@"}, Tag("A", "Tag Album", "T", ""),
         false, {"Band", "", "Album", "", "Song", "", ""}},
        {"no album artist anywhere", "Song.mp3", {1, 6, 1, 4, "", "@"}, Tag("", "", "T", ""), false,
         {"! No Album Artist", "", "", "", "Song", "", ""}},
        {"tabs and line breaks in the tag become blanks", "X/Y/file.mp3", {1, 1, 1, 1, "", "@"},
         Tag("Two\r\nLines", "A\tB", "T\ri\nt", "01", "c\nd"), false,
         {"Two  Lines", "", "A B", "01", "T i t", "c d", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene per case, so no file, tag or log line carries over to the next one.
        ScanScene scene;
        const QString path = scene.scratch.write(c.file, "music");
        if (c.tag)
            scene.services.tags.insert(path, *c.tag);
        FormatRecContext context;
        context.sources = c.sources;
        context.track_artist_mode = c.track_artist_mode;
        context.services = &scene.services;
        const QString record = FormatRec(FoundFileLine(path, "1KEY", "MUSIC", "3"), context);
        // Checked before the fields are picked out: a tab or line break that got through from the
        // tag would change the number of fields and shift the values behind it.
        ASSERT_EQ(CountFields(record), 53);
        // Must stay in the same order as the expected lists in the cases above, since the two are
        // compared by position.
        const QStringList got = {GetField(record, Field::AlbumArtist), GetField(record, Field::TrackArtist),
                                 GetField(record, Field::Album),       GetField(record, Field::TrackNo),
                                 GetField(record, Field::Track),       GetField(record, Field::Comment),
                                 GetField(record, Field::SwapNames)};
        EXPECT_EQ(got, c.expected);
    }
}

TEST(ScanFormatRec, FillsTheFileFactsAndTheDefaults) {
    ScanScene scene;
    const QString path = scene.scratch.write("A/B/x.mp3", "music");
    scene.services.tags.insert(path, Tag("A", "B", "x", "01", "c", "Rock"));
    FormatRecContext context;
    context.services = &scene.services;
    const QString record = FormatRec(FoundFileLine(path, "99X", "MUSIC", "3"), context);
    // Some values are converted on the way: "J-Ster" from the fake reader becomes "J", "CBR"
    // becomes an empty Vbr field, and the genre "Rock" also sets the category through
    // MapID3ToVLGenre. A new record starts with only the first of its 32 library views set.
    const QList<std::pair<int, QString>> expected = {
        {Field::Exists, "1"},
        {Field::ArtFi, "-1"},
        {Field::ArtLi, "-1"},
        {Field::AlbFi, "-1"},
        {Field::AlbLi, "-1"},
        {Field::DbKey, "99X"},
        {Field::LibraryViews, "1" + QString(31, '0')},
        {Field::Categories, kRockCategory},
        {Field::Tempo, "m"},
        {Field::Loud, "m"},
        {Field::ViewMark, "1"},
        {Field::FileName, path},
        {Field::PlayTime, "180000"},
        {Field::Online, "1"},
        {Field::EndTime, "-1"},
        {Field::DrvType, "3"},
        {Field::Genre, "Rock"},
        {Field::VolLabel, "MUSIC"},
        {Field::BitRate, "128"},
        {Field::Vbr, ""},
        {Field::SampleRate, "44100"},
        {Field::Id3Ver, "2"},
        {Field::Mode, "J"},
    };
    for (const auto& [n, value] : expected) {
        SCOPED_TRACE(n);
        EXPECT_EQ(GetField(record, n), value);
    }
    EXPECT_TRUE(scene.Log().contains("Formatting information for : \t" + path));
}

TEST(ScanFindFiles, ScansTheTreeIntoRecords) {
    ScanScene scene;
    const QString song = scene.Music("Music/Band/Album/07 Song.mp3");
    const QString wav = scene.Music("Music/Band/Album/Live.WAV");
    const QString inner = scene.Music("Music/Inner/x.mp3");
    // Not expected among the records, although it lies below a searched folder and isn't empty.
    scene.Music("Music/RECYCLED/old.mp3");
    const QString copy1 = scene.Music("Music/A/Same.mp3");
    const QString copy2 = scene.Music("Music/B/Same.mp3");
    const QString empty = scene.scratch.write("Music/Band/Album/empty.mp3", "");
    // Inner is reached twice, through Music and through its own line, but must give one record.
    scene.SearchPaths({"1\t" + scene.scratch.file("Music") + "\t", "1\t" + scene.scratch.file("Music/Inner") + "\t",
                       "0\t" + scene.scratch.file("Off") + "\t"});
    scene.Music("Off/off.mp3");

    EXPECT_TRUE(scene.Scan());
    // The four are 07 Song, Live, Inner/x and one of the two Same files. The empty file is the one
    // discarded; the second Same file is logged as skipped and does not add to that count.
    EXPECT_EQ(scene.db.Records().Count(), 4);
    EXPECT_EQ(scene.scan.LastResult().new_records, 4);
    EXPECT_EQ(scene.scan.LastResult().discarded, 1);
    // Called once for the whole scan, not once per record.
    EXPECT_EQ(scene.new_record_calls, 1);
    EXPECT_EQ(scene.scan.ScannedVolumes(), QStringList({"MUSIC"}));
    // A key is the packed modification time printed as a signed 32-bit number, followed by the
    // file name in capitals without blanks and extension: "07 Song.mp3" ends in "07SONG".
    const QString stamp = QString::number(qint32(PackFileDateTime(QDateTime(QDate(2005, 6, 7), QTime(8, 9, 10)))));
    EXPECT_EQ(scene.Field(song, Field::DbKey), stamp + "07SONG");
    EXPECT_EQ(scene.Field(song, Field::AlbumArtist), "Band");
    EXPECT_EQ(scene.Field(song, Field::Album), "Album");
    EXPECT_EQ(scene.Field(song, Field::Track), "Song");
    EXPECT_EQ(scene.Field(song, Field::TrackNo), "07");
    EXPECT_EQ(scene.Field(wav, Field::DbKey), stamp + "LIVE");
    EXPECT_EQ(scene.Field(inner, Field::VolLabel), "MUSIC");
    EXPECT_EQ(scene.Row(copy1) >= 0, true);
    EXPECT_EQ(scene.Row(copy2), -1);
    EXPECT_EQ(scene.Row(empty), -1);
    EXPECT_TRUE(scene.db.Index().Count() == 4);

    const QStringList log = scene.Log();
    const QString raw = QString::fromUtf8(scene.scratch.read("EventLog.txt"));
    EXPECT_TRUE(log.contains("Duplicate file(s) found with same name, date and timestamp :"));
    // Looked up in the raw text, joined with line breaks, because the three lines must stand
    // together in this order. Searching the list of messages would not show that.
    EXPECT_TRUE(raw.contains(QStringList({"\tUsing -\tFile : Same.mp3   --  Path : " + scene.scratch.file("Music/A/"),
                           "\tSkipped -\tFile : Same.mp3   --  Path : " + scene.scratch.file("Music/B/"), "\t-----------"}).join("\r\n")));
    EXPECT_TRUE(log.contains("File \"" + empty + "\" ignored."));
    EXPECT_TRUE(log.contains("Files scanned but discarded = 1"));
}

TEST(ScanFindFiles, APathWithATabOrLineBreakIsSkippedWithALogLine) {
    // Such a path in a record splits the line at the next opening, and the record is lost.
    ScanScene scene;
    const QString good = scene.Music("Music/A/Good.mp3");
    // Creating these files needs a file system that accepts control characters in names, which
    // Windows does not.
    const QStringList bad = {scene.Music("Music/A/Line\nBreak.mp3"), scene.Music("Music/A/Carriage\rReturn.mp3"),
                             scene.Music("Music/Tab\tFolder/x.mp3"), scene.Music("Music/A/Both\r\n.mp3")};
    scene.SearchPaths({"1\t" + scene.scratch.file("Music") + "\t"});

    EXPECT_TRUE(scene.Scan());
    EXPECT_EQ(scene.db.Records().Count(), 1);
    EXPECT_GE(scene.Row(good), 0);
    const QStringList log = scene.Log();
    // Taken by value, because the path is changed below to match the log line. Each character
    // becomes one blank, so "Both\r\n.mp3" is logged with two.
    for (QString path : bad) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(scene.Row(path), -1);
        path.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ');
        EXPECT_TRUE(log.contains("File \"" + path + "\" has a TAB, CR or LF in its path - skipped"));
    }
}

TEST(ScanFindFiles, ARescanMatchesKnownFilesWithoutReadingThemAndCleanUpReconciles) {
    ScanScene scene;
    // Gives Changed.mp3 a time of its own, which is later replaced so that its key no longer
    // matches the stored record.
    const QDateTime old_time(QDate(2001, 1, 1), QTime(1, 1, 2));
    const QString keep = scene.Music("Music/Band/Album/Keep.mp3");
    const QString moved = scene.Music("Music/Band/Album/Moved.mp3");
    const QString gone = scene.Music("Music/Band/Album/Gone.mp3");
    const QString changed = scene.Music("Music/Band/Album/Changed.mp3", old_time);
    scene.SearchPaths({"1\t" + scene.scratch.file("Music") + "\t"});
    ASSERT_TRUE(scene.Scan());
    ASSERT_EQ(scene.db.Records().Count(), 4);
    // The files are announced for reading ahead in the order they are read, and
    // the announcement ends with the reads.
    ASSERT_EQ(scene.services.read_ahead.size(), 2);
    EXPECT_EQ(scene.services.read_ahead[0], scene.services.read_paths);
    EXPECT_EQ(scene.services.read_ahead[1], QStringList());
    // The user's settings on the changed track, to be carried over.
    const int row = scene.Row(changed);
    scene.db.SetRecordField(row, "Edited Title", Field::Track);
    // The row is looked up again for each further edit, so the test does not depend on the
    // previous edit leaving the record in its place.
    scene.db.SetRecordField(scene.Row(changed), "20000", Field::Volume);
    scene.db.SetRecordField(scene.Row(changed), "2", Field::NtStat);
    scene.db.SetRecordField(scene.Row(changed), "0001" + QString(28, '0'), Field::Categories);

    const QString moved_to = scene.scratch.file("Music/Other/Moved.mp3");
    // QFile::rename does not create missing folders.
    QDir().mkpath(scene.scratch.file("Music/Other"));
    // Renaming keeps the name and modification time, and so the key. That is how the scan
    // recognizes the file in its new folder and updates the path without reading it.
    ASSERT_TRUE(QFile::rename(moved, moved_to));
    ASSERT_TRUE(QFile::remove(gone));
    SetFileTime(changed, QDateTime(QDate(2010, 2, 3), QTime(4, 5, 6)));
    scene.services.info_reads = 0;
    scene.services.read_ahead.clear();

    ASSERT_TRUE(scene.Scan());
    EXPECT_EQ(scene.services.info_reads, 1); // only the changed file is new
    EXPECT_EQ(scene.services.read_ahead, (QList<QStringList>{{changed}, {}}));
    EXPECT_EQ(scene.Field(moved_to, Field::DbKey), MakeRecordKey(moved_to, moved_to));
    // Four records from the first scan plus a new one for the changed file. Its old record and the
    // one for Gone.mp3 remain until CleanUpVolume runs.
    EXPECT_EQ(scene.db.Records().Count(), 5);

    EXPECT_TRUE(scene.scan.CleanUpVolume("MUSIC", false));
    EXPECT_EQ(scene.services.status_updates, 1);
    // Gone.mp3 and the old record of Changed.mp3 have been removed, which leaves Keep, Moved and
    // the new Changed.
    EXPECT_EQ(scene.db.Records().Count(), 3);
    EXPECT_EQ(scene.Row(gone), -1);
    EXPECT_GE(scene.Row(keep), 0);
    EXPECT_EQ(scene.Field(changed, Field::DbKey), MakeRecordKey(changed, changed));
    // Checked only after the clean-up, when a single record has this path. The edits were made on
    // the old record and must now be found on the one with the new key.
    EXPECT_EQ(scene.Field(changed, Field::Track), "Edited Title");
    EXPECT_EQ(scene.Field(changed, Field::Volume), "20000");
    EXPECT_EQ(scene.Field(changed, Field::NtStat), "2");
    EXPECT_EQ(scene.Field(changed, Field::Categories), "0001" + QString(28, '0'));
    EXPECT_EQ(scene.db.Index().Count(), 3);
}

TEST(ScanFindFiles, ADiscardedFileIsReadAgainOnlyWhenItsSizeOrTimeChanged) {
    const QDateTime when(QDate(2005, 6, 7), QTime(8, 9, 10));
    struct Case {
        const char* change;
        QByteArray bytes; // what the file holds afterwards (empty: still no music)
        QDateTime modified;
    };
    // Only the first case leaves the file as the first scan saw it. The last one moves the time by
    // 300 ms, so a comparison in whole seconds would miss the change.
    const Case cases[] = {{"nothing", {}, when},
                          {"size", "music now", when},
                          {"time", {}, when.addSecs(60)},
                          {"time within a second", {}, when.addMSecs(300)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ScanScene scene;
        scene.Music("Music/Band/Album/Good.mp3");
        const QString bad = scene.scratch.write("Music/Band/Album/Short.wav", {});
        SetFileTime(bad, when);
        scene.SearchPaths({"1\t" + scene.scratch.file("Music") + "\t"});
        ASSERT_TRUE(scene.Scan());
        // One read for Good.mp3 and one for the empty Short.wav.
        ASSERT_EQ(scene.services.info_reads, 2);
        ASSERT_EQ(scene.scan.LastResult().discarded, 1);

        scene.scratch.write("Music/Band/Album/Short.wav", c.bytes);
        // Has to follow the write, which gives the file the current time. Without it the "nothing"
        // case would look like a change of time.
        SetFileTime(bad, c.modified);
        scene.services.info_reads = 0;
        scene.services.read_ahead.clear();
        // Leaves only the lines of the second scan in the log for the check at the end.
        QFile::remove(EventLogPath);
        const bool unchanged = c.bytes.isEmpty() && c.modified == when;
        ASSERT_TRUE(scene.Scan());
        EXPECT_EQ(scene.services.info_reads, unchanged ? 0 : 1);
        EXPECT_EQ(scene.services.read_ahead.value(0), unchanged ? QStringList() : QStringList{bad});
        // A file that is still empty counts as discarded even when the scan did not read it again.
        EXPECT_EQ(scene.scan.LastResult().discarded, c.bytes.isEmpty() ? 1 : 0);
        EXPECT_EQ(scene.db.Records().Count(), c.bytes.isEmpty() ? 1 : 2);
        // Unread, it is logged as when it was read.
        if (c.bytes.isEmpty()) {
            EXPECT_EQ(scene.Log().filter("Short.wav"),
                      (QStringList{"Formatting information for : \t" + bad, "File \"" + bad + "\" ignored."}));
        }
    }
}

TEST(ScanCleanUpVolume, KeepsVolumesNotSearchedOrNoLongerMounted) {
    ScanScene scene;
    const QString stick = scene.scratch.file("stick");
    // This drive lies inside the one labelled MUSIC, so both are mounted, but the search paths
    // name only the stick. That is why cleaning up MUSIC is refused below.
    scene.drives.Add(stick, DriveType::Removable, "STICK");
    const QString song = scene.Music("stick/Song.mp3");
    scene.SearchPaths({"1\t" + stick + "\t"});
    ASSERT_TRUE(scene.Scan());
    ASSERT_TRUE(QFile::remove(song));

    EXPECT_FALSE(scene.scan.CleanUpVolume("MUSIC", false)); // not searched
    // Taken out during the scan: its records stay.
    scene.services.on_status_update = [&] { scene.drives.TakeOffline(stick); };
    EXPECT_FALSE(scene.scan.CleanUpVolume("STICK", false));
    EXPECT_EQ(scene.db.Records().Count(), 1);
    // Back in its drive, the gone file's record goes.
    scene.services.on_status_update = [&] { scene.drives.BringBack(stick); };
    EXPECT_TRUE(scene.scan.CleanUpVolume("STICK", false));
    EXPECT_EQ(scene.db.Records().Count(), 0);
}

TEST(ScanFindFiles, StoppingKeepsTheDatabase) {
    struct Case {
        const char* name;
        // Counts calls of ScanAborted, so it depends on how often the scan asks. If calls are
        // added or removed in FindFiles, these numbers may stop it in another phase than the name
        // says.
        int abort_at_call;
    } cases[] = {{"during the walk", 2}, {"while checking new files", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanScene scene;
        scene.Music("Music/A/a.mp3");
        scene.Music("Music/B/b.mp3");
        scene.SearchPaths({"1\t" + scene.scratch.file("Music") + "\t"});
        scene.progress.abort_at_call = c.abort_at_call;
        EXPECT_FALSE(scene.Scan());
        // Nothing found before the stop may be stored, not even when the walk had already
        // finished.
        EXPECT_EQ(scene.db.Records().Count(), 0);
        EXPECT_EQ(scene.new_record_calls, 0);
    }
}

TEST(ScanFindFiles, WaitsForADriveThatIsNotReadyUnlessEscaped) {
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "drive becomes ready");
        ScanScene scene;
        const QString disc = scene.scratch.file("cdrom");
        scene.drives.Add(disc, DriveType::CdRom, "DISC");
        scene.drives.SetReady(disc, false);
        scene.Music("cdrom/track.mp3");
        scene.SearchPaths({"1\t" + disc + "\t"});
        scene.progress.escape = escape;
        scene.progress.on_wait = [&] {
            // The drive becomes ready during the third wait and the scan must notice it without a
            // fourth. With escape set it gives up before the first wait, so this hook never runs.
            if (scene.progress.waits == 3)
                scene.drives.SetReady(disc, true);
        };
        EXPECT_EQ(scene.Scan(), !escape);
        EXPECT_EQ(scene.progress.waits, escape ? 0 : 3);
        EXPECT_EQ(scene.db.Records().Count(), escape ? 0 : 1);
    }
}

TEST(ScanFindFiles, RecordsOfAnotherVolumeInARemovableDriveGoOffline) {
    ScanScene scene;
    const QString stick = scene.scratch.file("stick");
    scene.drives.Add(stick, DriveType::Removable, "NEW");
    scene.Music("stick/new.mp3");
    // Both records point into the same drive but carry different volume labels, and neither file
    // exists on disk. The label alone therefore decides which one goes offline.
    scene.db.Records().Append(RecordLine({{Field::AlbumArtist, "A"},
                                          {Field::DbKey, "1OLD"},
                                          {Field::FileName, stick + "/old.mp3"},
                                          {Field::Online, "1"},
                                          {Field::VolLabel, "OLD"}}));
    scene.db.Records().Append(RecordLine({{Field::AlbumArtist, "B"},
                                          {Field::DbKey, "2HERE"},
                                          {Field::FileName, stick + "/here.mp3"},
                                          {Field::Online, "1"},
                                          {Field::VolLabel, "NEW"}}));
    scene.SearchPaths({"1\t" + stick + "\t"});
    ASSERT_TRUE(scene.Scan());
    // Offline is stored as an empty field, not as "0".
    EXPECT_EQ(scene.Field(stick + "/old.mp3", Field::Online), "");
    EXPECT_EQ(scene.Field(stick + "/here.mp3", Field::Online), "1");
}

TEST(ScanRecheckAlbumArtist, KeepsTheBetterOfTrueDuplicatesOnly) {
    ScanScene scene;
    const QString on_disk = scene.Music("Music/a.mp3");
    // The record for the file on disk gets the key that file really has, while the other two have
    // made-up keys.
    const QString key = MakeRecordKey(on_disk, on_disk);
    auto record = [&](const QString& artist, const QString& track_no, const QString& path, const QString& rkey,
                      const QString& views, const QString& type) {
        return RecordLine({{Field::AlbumArtist, artist},
                           {Field::Album, "Album"},
                           {Field::TrackNo, track_no},
                           {Field::Track, "Title"},
                           {Field::Exists, "1"},
                           {Field::DbKey, rkey},
                           {Field::LibraryViews, views},
                           {Field::Categories, kNoCategory},
                           {Field::ViewMark, "1"},
                           {Field::FileName, path},
                           {Field::DrvType, type},
                           {Field::VolLabel, "MUSIC"}});
    };
    // The two duplicates are in different views, so the survivor must end up in both: "01" and
    // "001" combine to "011", followed by 29 zeros.
    const QString view1 = "01" + QString(30, '0');
    const QString view2 = "001" + QString(29, '0');
    // A copy whose file is missing (on a removable drive), the one on disk, and a
    // different track number that only looks alike.
    scene.db.Records().Append(record("Band", "01", scene.scratch.file("Music/missing.mp3"), "1MISSING", view1, "2"));
    scene.db.Records().Append(record("BAND", "01", on_disk, key, view2, "3"));
    scene.db.Records().Append(record("band", "02", scene.scratch.file("Music/b.mp3"), "2B", view1, "3"));
    scene.Music("Music/b.mp3", QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // The records were appended directly, so they are sorted here before the recheck looks at
    // them.
    scene.db.State().SortRequested = true;
    scene.db.SortDatabase();
    int reloads = 0;
    scene.scan.SetReloadView([&] { ++reloads; });

    // The artist is matched without regard to case, so "bAnD" finds all three spellings. The
    // missing copy is merged into the one on disk, and the record with track number 02 stays
    // separate.
    EXPECT_TRUE(scene.scan.RecheckAlbumArtist("bAnD"));
    EXPECT_EQ(reloads, 1);
    ASSERT_EQ(scene.db.Records().Count(), 2);
    EXPECT_EQ(scene.Field(on_disk, Field::LibraryViews), "011" + QString(29, '0'));
    // The remaining records must share one spelling of the artist; which one is left open.
    EXPECT_EQ(scene.Field(on_disk, Field::AlbumArtist),
              scene.Field(scene.scratch.file("Music/b.mp3"), Field::AlbumArtist));
    EXPECT_FALSE(scene.scan.RecheckAlbumArtist("Nobody"));
}

} // namespace
