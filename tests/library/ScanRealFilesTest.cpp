// The scan over real MP3 and WAV files, with the program's own services.
#include "library/LibraryScanServices.h"
#include "library/MusicScan.h"

#include "DatabaseFixture.h"
#include "QtPrinters.h"
#include "audioinfo/MpegFixtures.h"
#include "id3v1/ID3v1Fixtures.h"
#include "id3v1/ID3v2Builder.h"
#include "id3v1/ShippedGenres.h"
#include "library/CategoryList.h"
#include "library/EventLog.h"
#include "library/LibraryViews.h"
#include "library/RecordFields.h"
#include "library/RecordKey.h"
#include "platform/Clock.h"
#include "support/FakeDriveTable.h"
#include "platform/ShellLink.h"
#include "support/ScratchDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace fixtures;

namespace {

// Builds the expected category field: 32 characters with a single '1' at position c, counted from
// 0. A negative c gives all zeros, the value of a track without a category.
QString Category(int c) {
    QString bits(32, '0');
    if (c >= 0)
        bits[c] = '1';
    return bits;
}
// Positions in the category field as Category() counts them; the default name list carries the
// same number in "Rock 22".
constexpr int kJazz = 13;
constexpr int kRock = 22;

void SetFileTime(const QString& path, const QDateTime& when) {
    QFile file(path);
    // Append keeps the contents, since only the date is to change. A failed ASSERT returns from
    // this helper alone; the calling test is marked failed but goes on.
    ASSERT_TRUE(file.open(QIODevice::Append) && file.setFileTime(when, QFileDevice::FileModificationTime));
}

// The program's services, counting the file reads.
class CountingServices : public LibraryScanServices {
public:
    using LibraryScanServices::LibraryScanServices;
    // The rescan tests set this back to 0 and then read it to prove that unchanged files are not
    // opened again.
    int reads = 0;
    bool ReadFileInfo(const QString& path, TMyMpegInfo& info) override {
        ++reads;
        return LibraryScanServices::ReadFileInfo(path, info);
    }
};

// Lets a scan run straight through: it is never aborted, and waiting or showing progress does
// nothing.
class QuietProgress : public ScanProgress {
public:
    bool ScanAborted() override { return false; }
    bool EscapePressed() override { return false; }
    void WaitProcessingMessages(int) override {}
    void DriveWaitEnded() override {}
    void ShowProcessing(const QString&) override {}
};

// A scratch folder whose "Music" is the fixed drive "MUSIC" holding a small music tree.
struct RealScene {
    // The order of these members matters, as they are constructed from top to bottom and destroyed
    // in reverse. The database takes the view, the volumes take the database, the services take
    // the volumes and the categories, and the scan takes the database, services and progress, so
    // each must be declared after what it is built from.
    ScratchDir scratch;
    FakeDriveTable drives;
    ScopedDriveTable scoped{drives};
    ShippedGenres genres;
    RecordingStatusView view;
    LibraryDatabase db{view};
    LibraryVolumes volumes{db};
    QStringList categories = DefaultCategoryNames();
    // The services see later changes to categories, which the genre test relies on when it renames
    // an entry.
    CountingServices services{volumes, categories};
    QuietProgress progress;
    MusicScan scan{db, services, progress};
    const QDateTime when{QDate(2004, 5, 6), QTime(7, 8, 10)};

    QString tagged, disc, wav;

    RealScene() {
        // Mixed-case mount point: the label keeps its own case whatever the scratch name is.
        drives.Add(scratch.file("Music"), DriveType::Fixed, "MUSIC");
        // The log path is global; the destructor clears it so that nothing logged later goes to a
        // scratch folder that no longer exists.
        EventLogPath = scratch.file("EventLog.txt");
        db.State().DatabaseOpen = true;
        // The tag texts differ from the folder and file names used below, so a title shows which
        // source it came from.
        const QByteArray v2 = ID3v2Builder()
                                  .Text("TPE1", "Tag Artist")
                                  .Text("TALB", "Tag Album")
                                  .Text("TIT2", "Tag Title")
                                  .Text("TRCK", "5")
                                  .Text("TCON", "Rock")
                                  .Build(64);
        // This file carries both kinds of tag. The ID3v1 block says "Old" everywhere, so any "Old"
        // in a record would mean that the older tag had won over the ID3v2 one.
        tagged = Music("Music/Band/Album/07 Song Title - Band.mp3",
                       v2 + Mp3Frames() + ID3v1Block({"Old", "Old", "Old", "1999", "", 0, 0, 7, 17}));
        // Has an ID3v1 tag only, and lies in a disc folder below "Album.CD", which the folder
        // titles join to "Album -- Disc 1".
        disc = Music("Music/Band/Album.CD/Disc 1/01 Intro.mp3",
                     Mp3Frames() + ID3v1Block({"Intro Tag", "V1 Artist", "V1 Album", "2001", "", 0, 0, 1, 8}));
        wav = Music("Music/Band/Album/Live.wav", SilentWav());
        SearchPaths({"1\t" + scratch.file("Music") + "\t"});
    }
    ~RealScene() { EventLogPath.clear(); }

    // Every file made here gets the same date, so the keys of different files differ only in their
    // name part until a test changes a date.
    QString Music(const QString& name, const QByteArray& bytes) {
        const QString path = scratch.write(name, bytes);
        SetFileTime(path, when);
        return path;
    }
    // Replaces the whole list, so a test can send its next scan to another folder.
    void SearchPaths(const QStringList& lines) {
        scratch.write("SearchPaths.txt", (lines.join("\r\n") + "\r\n").toUtf8());
    }
    // The default sources take the titles from the folders and the file name, the same values as
    // in the second case of the title test.
    bool Scan(const TitleSources& sources = {2, 6, 3, 4, "-", "@"}) {
        return scan.FindFiles(scratch.file("SearchPaths.txt"), sources, false);
    }
    // Paths are compared exactly and the first match wins; -1 means that no record has this path,
    // which the tests use to show that a record is gone.
    int Row(const QString& path) const {
        for (int row = 0; row < db.Records().Count(); ++row)
            if (db.Records().GetField(row, Field::FileName) == path)
                return row;
        return -1;
    }
    // A missing record yields a text that no field holds, so the comparison fails readably instead
    // of reading row -1. The function may share its name with the field constants because a name
    // in front of :: is looked up only as a namespace or type.
    QString Field(const QString& path, int n) const {
        const int row = Row(path);
        return row < 0 ? QString("<no record>") : db.Records().GetField(row, n);
    }
    QString Log() const { return QString::fromUtf8(scratch.read("EventLog.txt")); }
};

TEST(ScanOfRealFiles, RecordsTakeTheirTitlesFromTagsOrFoldersAndTheirCategoryFromTheGenre) {
    struct Expected {
        // A pointer to member, because the table is built before any scene exists and each case
        // creates its own scene with its own paths.
        QString RealScene::*file;
        // fields 1, 16, 2, 3, 4
        QStringList titles;
        int category;
        const char* tag_kind;
    };
    // Both cases expect the same categories and tag kinds: the title sources do not influence
    // those. Without a tag, the first case fills artist and album with "! No ID3 Tag" but still
    // takes the title "Live" from the file name. Track number "5" is stored as "05".
    struct Case {
        const char* name;
        TitleSources sources;
        QList<Expected> expected;
    } cases[] = {
        {"from the tag",
         {1, 1, 1, 1, "", "@"},
         {{&RealScene::tagged, {"Tag Artist", "", "Tag Album", "05", "Tag Title"}, kRock, "2"},
          {&RealScene::disc, {"V1 Artist", "", "V1 Album", "01", "Intro Tag"}, kJazz, "1"},
          {&RealScene::wav, {"! No ID3 Tag", "", "! No ID3 Tag", "", "Live"}, -1, "0"}}},
        {"from folders and the file name",
         {2, 6, 3, 4, "-", "@"},
         {{&RealScene::tagged, {"Band", "", "Album", "07", "Song Title"}, kRock, "2"},
          {&RealScene::disc, {"Band", "", "Album -- Disc 1", "01", "Intro"}, kJazz, "1"},
          {&RealScene::wav, {"Band", "", "Album", "", "Live"}, -1, "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, since records left by an earlier scan would be reconciled
        // instead of created anew.
        RealScene scene;
        ASSERT_TRUE(scene.Scan(c.sources));
        EXPECT_EQ(scene.db.Records().Count(), 3);
        EXPECT_EQ(scene.scan.LastResult().discarded, 0);
        for (const Expected& e : c.expected) {
            const QString& path = scene.*e.file;
            SCOPED_TRACE(path.toStdString());
            const QStringList got = {scene.Field(path, Field::AlbumArtist), scene.Field(path, Field::TrackArtist),
                                     scene.Field(path, Field::Album), scene.Field(path, Field::TrackNo),
                                     scene.Field(path, Field::Track)};
            EXPECT_EQ(got, e.titles);
            EXPECT_EQ(scene.Field(path, Field::Categories), Category(e.category));
            EXPECT_EQ(scene.Field(path, Field::Id3Ver), e.tag_kind);
            EXPECT_EQ(scene.Field(path, Field::DbKey), MakeRecordKey(path, path));
            EXPECT_EQ(scene.Field(path, Field::VolLabel), "MUSIC");
            EXPECT_EQ(scene.Field(path, Field::DrvType), "3");
        }
    }
    RealScene scene;
    ASSERT_TRUE(scene.Scan());
    const QString stamp = QString::number(qint32(PackFileDateTime(scene.when)));
    // The spaces and the hyphen of the file name are gone, but its leading track number stays part
    // of the key.
    EXPECT_EQ(scene.Field(scene.tagged, Field::DbKey), stamp + "07SONGTITLEBAND");
    const QList<std::pair<int, QString>> facts = {{Field::PlayTime, "52"},
                                                  {Field::BitRate, "128"},
                                                  {Field::SampleRate, "44100"},
                                                  {Field::Mode, "S"},
                                                  {Field::Vbr, ""}};
    for (const auto& [n, value] : facts) {
        SCOPED_TRACE(n);
        EXPECT_EQ(scene.Field(scene.tagged, n), value);
    }
    EXPECT_EQ(scene.Field(scene.wav, Field::PlayTime), "10000");
    EXPECT_EQ(scene.Field(scene.wav, Field::Mode), "M");

    // The new records are in view 0; the computed "No Catg." view holds the one without a genre.
    scene.db.LoadDefaultViewNames();
    LibraryFilterSettings filter;
    const std::optional<LoadedView> news = LoadView(scene.db, 0, false, filter);
    ASSERT_TRUE(news);
    EXPECT_EQ(news->tracks, 3);
    // View 30 selects by the category field: the two MP3 files have a genre that maps to a
    // category, so only the WAV file, whose field is all zeros, is counted.
    const std::optional<LoadedView> no_category = LoadView(scene.db, 30, false, filter);
    ASSERT_TRUE(no_category);
    EXPECT_EQ(no_category->tracks, 1);
    EXPECT_EQ(scene.Field(scene.wav, Field::ViewMark), "1");
}

TEST(ScanOfRealFiles, AGenreKeepsItsMaskOnlyWhileTheCategoryNamesStay) {
    RealScene scene;
    // Covers a genre repeated at once, one that returns after another, and an empty one. The list
    // starts and ends with "Rock", so a second pass begins with the very genre asked for last, the
    // one most easily answered from memory.
    const QStringList genres = {"Rock", "Rock", "Jazz", "Rock", "", "Rock"};
    const auto masks = [&] {
        QStringList got;
        for (const QString& genre : genres)
            got.append(scene.services.MapID3ToVLGenre(genre));
        return got;
    };
    // Works the masks out afresh from the current names with the free function, which makes it the
    // reference for what the services return.
    const auto expected = [&] {
        QStringList want;
        for (const QString& genre : genres)
            want.append(MapID3ToVLGenre(genre, scene.categories));
        return want;
    };
    EXPECT_EQ(masks(), expected());
    // A category renamed during the run: the genre asked for last, too, follows it.
    const QStringList before = expected();
    const qsizetype rock = scene.categories.indexOf("Rock 22");
    ASSERT_GE(rock, 0);
    scene.categories[rock] = "Stone 22";
    // Makes sure the renaming really changes a mask; otherwise the last comparison would pass even
    // with an outdated one.
    ASSERT_NE(expected(), before);
    EXPECT_EQ(masks(), expected());
}

TEST(ScanOfRealFiles, BadInputIsSkippedWithALogLineAndTheScanGoesOn) {
    RealScene scene;
    // This record belongs to another volume and its file does not exist. The scan of "MUSIC" must
    // leave it in place.
    scene.db.Records().Append(RecordLine({{Field::AlbumArtist, "Kept"},
                                          {Field::Exists, "1"},
                                          {Field::DbKey, "1KEPT"},
                                          {Field::FileName, "/elsewhere/kept.mp3"},
                                          {Field::VolLabel, "OTHER"}}));
    const QString empty = scene.Music("Music/Band/Album/empty.mp3", "");
    const QString noise = scene.Music("Music/Band/Album/noise.mp3", QByteArray(3000, 'x'));
    // A shortcut whose target is gone.
    const QString target = scene.Music("Music/Away/target.mp3", Mp3Frames());
    const QString shortcut = scene.scratch.file("Music/Band/Album/dead.mp3.lnk");
    ShellLink link;
    link.SetTarget(shortcut, target);
    // The shortcut is saved while its target still exists, and the target is removed before the
    // scan, so only the dead shortcut is left to be found.
    link.Save(shortcut);
    ASSERT_TRUE(QFile::remove(target));
    // A link that points nowhere, a name that is not UTF-8, a folder that cannot be read.
    const QString dangling = scene.scratch.file("Music/Band/Album/dangling.mp3");
    ASSERT_TRUE(QFile::link(scene.scratch.file("Music/nothing.mp3"), dangling));
    const QByteArray bad = QFile::encodeName(scene.scratch.file("Music/Band/")) + "bad\xff.mp3";
    const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString locked = scene.scratch.file("Music/Locked");
    scene.Music("Music/Locked/hidden.mp3", Mp3Frames());
    const bool can_lock = ::geteuid() != 0;
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // A file that goes after the search found it, before the scan reads the files.
    const QString vanishing = scene.Music("Music/Band/Album/zz vanishing.mp3", Mp3Frames());
    // This callback runs between the search and the reading of the files, which makes it the one
    // place where a file already found can disappear.
    scene.scan.SetOpenDatabase([&] { QFile::remove(vanishing); });

    const bool found = scene.Scan();
    // Undone before the first expectation, as the scratch folder has to be able to delete what
    // lies inside.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ::unlink(bad.constData());

    EXPECT_TRUE(found);
    // The three good files and the record kept (and the locked folder's file for root).
    EXPECT_EQ(scene.db.Records().Count(), can_lock ? 4 : 5);
    EXPECT_GE(scene.Row("/elsewhere/kept.mp3"), 0);
    // The four are the empty file, the noise, the dead shortcut and the vanished file, which were
    // found but could not be used. The dangling link, the badly named file and the locked folder
    // are skipped during the search; they are logged but not part of this count.
    EXPECT_EQ(scene.scan.LastResult().discarded, 4);
    const QString log = scene.Log();
    for (const QString& path : {empty, noise, shortcut, vanishing}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(log.contains("File \"" + path + "\" ignored.")) << log.toStdString();
    }
    EXPECT_TRUE(log.contains("File \"" + dangling + "\" is a link that points nowhere - skipped")) << log.toStdString();
    EXPECT_TRUE(log.contains("is not valid UTF-8 - skipped"));
    if (can_lock) {
        EXPECT_TRUE(log.contains("Folder \"" + locked + "\" cannot be read"));
    }
    EXPECT_TRUE(log.contains("Files scanned but discarded = 4"));
}

TEST(ScanOfRealFiles, ARescanAfterMovingChangingAndDeletingFilesReconciles) {
    RealScene scene;
    const QString locked = scene.scratch.file("Music/Locked");
    const QString behind_lock = scene.Music("Music/Locked/Song.mp3", Mp3Frames());
    ASSERT_TRUE(scene.Scan());
    ASSERT_EQ(scene.db.Records().Count(), 4);
    // One character per view, 32 in all: "101" puts the track in views 0 and 2.
    const QString in_view_2 = "101" + QString(29, '0');
    // The user's settings on two tracks.
    for (const QString& path : {scene.tagged, scene.disc}) {
        // Three edits that exist only in the database. The rescan has to carry them over both for
        // a file that moved and for one whose date changed.
        scene.db.SetRecordField(scene.Row(path), in_view_2, Field::LibraryViews);
        scene.db.SetRecordField(scene.Row(path), "12000", Field::Volume);
        scene.db.SetRecordField(scene.Row(path), "Edited", Field::Track);
    }
    // Moved (the date stays), changed (a new date) and deleted.
    const QString moved = scene.scratch.file("Music/Band/Other/07 Song Title - Band.mp3");
    QDir().mkpath(scene.scratch.file("Music/Band/Other"));
    // Renaming keeps the modification date and the file name, so the key stays the same and the
    // record can be recognised under its new path without reading the file.
    ASSERT_TRUE(QFile::rename(scene.tagged, moved));
    // A new date means a new key, so this record can be matched only by its path, and the file has
    // to be read again.
    SetFileTime(scene.disc, QDateTime(QDate(2011, 1, 2), QTime(3, 4, 6)));
    ASSERT_TRUE(QFile::remove(scene.wav));
    // A folder that cannot be reached now (a link loop stands in for a folder
    // without access or a hung share, and works for root too): its file is not
    // known to be gone.
    ASSERT_TRUE(QDir().rename(locked, scene.scratch.file("Hidden away")));
    // Looking up a link that points to itself fails with an error other than "not found", which is
    // the difference the clean-up must respect. The real folder now lies outside Music, where the
    // scan does not reach it.
    ASSERT_TRUE(QFile::link(locked, locked));
    scene.services.reads = 0;

    ASSERT_TRUE(scene.Scan());
    EXPECT_EQ(scene.services.reads, 1); // the changed file only
    // The clean-up reports true because it changed something: the record of the deleted WAV file
    // goes here.
    EXPECT_TRUE(scene.scan.CleanUpVolume("MUSIC", false));

    // Left are the moved file, the changed file and the one behind the unreachable folder.
    EXPECT_EQ(scene.db.Records().Count(), 3);
    EXPECT_GE(scene.Row(behind_lock), 0);
    EXPECT_TRUE(scene.Log().contains("File \"" + behind_lock + "\" cannot be looked at - its record is kept"));
    EXPECT_EQ(scene.Row(scene.wav), -1);
    EXPECT_EQ(scene.Row(scene.tagged), -1);
    for (const QString& path : {moved, scene.disc}) {
        SCOPED_TRACE(path.toStdString());
        // The moved file keeps its old key; the changed file must have one with its new date.
        EXPECT_EQ(scene.Field(path, Field::DbKey), MakeRecordKey(path, path));
        EXPECT_EQ(scene.Field(path, Field::LibraryViews), in_view_2);
        EXPECT_EQ(scene.Field(path, Field::Volume), "12000");
        EXPECT_EQ(scene.Field(path, Field::Track), "Edited");
        EXPECT_EQ(scene.Field(path, Field::Online), "1");
    }
    // The file was read again, and the genre in its tag still gives the same category.
    EXPECT_EQ(scene.Field(scene.disc, Field::Categories), Category(kJazz));
    // The index must shrink together with the records; an entry for the deleted file would make it
    // 4.
    EXPECT_EQ(scene.db.Index().Count(), 3);

    // Nothing changed since: a third scan reads no file and the clean-up changes nothing.
    scene.services.reads = 0;
    ASSERT_TRUE(scene.Scan());
    EXPECT_EQ(scene.services.reads, 0);
    // False means that there was nothing to change. The unreachable file's record is therefore
    // kept without being counted as a change on every run.
    EXPECT_FALSE(scene.scan.CleanUpVolume("MUSIC", false));
    EXPECT_EQ(scene.db.Records().Count(), 3);
}

TEST(ScanOfRealFiles, AVolumeUnderAnotherMountPointIsReconciledThere) {
    RealScene scene;
    const QString first = scene.scratch.file("stickA");
    const QString second = scene.scratch.file("stickB");
    scene.drives.Add(first, DriveType::Removable, "STICK");
    const QString song = scene.Music("stickA/Band/Album/Song.mp3", Mp3Frames());
    const QString other = scene.Music("stickA/Band/Album/Other.mp3", Mp3Frames());
    scene.SearchPaths({"1\t" + first + "\t"});
    ASSERT_TRUE(scene.Scan());
    // Right after a complete scan the clean-up has nothing to do; this fixes the starting point,
    // so that later differences come from the new mount point.
    ASSERT_FALSE(scene.scan.CleanUpVolume("STICK", false));
    ASSERT_EQ(scene.db.Records().Count(), 2);

    // The stick comes back under another mount point, one file deleted meanwhile.
    ASSERT_TRUE(scene.drives.TakeOffline(first));
    ASSERT_TRUE(QDir().rename(first, second));
    ASSERT_TRUE(scene.drives.BringBack(first, second));
    ASSERT_TRUE(QFile::remove(second + "/Band/Album/Other.mp3"));
    scene.SearchPaths({"1\t" + second + "\t"});
    ASSERT_TRUE(scene.Scan());
    // Other.mp3 is missing from the new place, and its old path belongs to a mount point that is
    // gone. The clean-up has to look for it where the volume is now.
    scene.scan.CleanUpVolume("STICK", false);

    const QString song_now = second + "/Band/Album/Song.mp3";
    // The mount point is not part of the key: date and file name are unchanged, so the existing
    // record moves to the new path instead of being added a second time.
    EXPECT_EQ(scene.Field(song_now, Field::DbKey), MakeRecordKey(song_now, song_now));
    EXPECT_EQ(scene.Field(song_now, Field::VolLabel), "STICK");
    EXPECT_EQ(scene.Row(song), -1);
    EXPECT_EQ(scene.Row(other), -1);
    // Two records before, one now: Song followed the stick and Other was removed.
    EXPECT_EQ(scene.db.Records().Count(), 1);
}

} // namespace
