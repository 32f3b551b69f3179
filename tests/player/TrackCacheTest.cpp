// The track cache on fake drives: copies held and let go between blocks by the test, the
// space rules, the synchronisation with its prompt, pre-caching and the read-ahead.
#include "library/EventLog.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/RecordFields.h"
#include "support/ScriptedMessageDialog.h"
#include "library/TempMessages.h"
#include "platform/Clock.h"
#include "support/FakeDriveTable.h"
#include "player/CacheFolders.h"
#include "player/MainSettings.h"
#include "player/TCopyToCache.h"
#include "player/TrackCache.h"
#include "platform/ParallelParts.h"
#include "support/HeldPacer.h"
#include "support/RecordLine.h"
#include "support/ScratchDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gmock/gmock.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Bytes of a file of n whole copy blocks and a few bytes more.
QByteArray Blocks(int n) {
    // The 100 extra bytes make a short last block, so Blocks(3) is copied in four pieces with
    // three pauses between them, and Blocks(0) is a file of 100 bytes.
    QByteArray bytes;
    for (int i = 0; i < n * CacheCopyBlockSize + 100; ++i)
        bytes.append(char('a' + i % 26));
    return bytes;
}

// Stands in for the player: notes what the cache asks of it, in order, and answers from fields the
// test sets. Waits are kept apart from the other calls so that each list can be compared exactly.
class RecordingHost : public TrackCacheHost {
public:
    QStringList calls;
    QList<int> waits;
    bool stopped_by_user = false;
    QStringList keys;
    // Starts at -1, a value no test expects from the cache, so that a countdown set to 0 can be
    // told from one not set.
    int idle_countdown = -1;
    // Runs at each wait; by default nothing.
    std::function<void(int ms)> on_wait;

    bool StoppedByUser() const override { return stopped_by_user; }
    void WaitWithMessages(int ms) override {
        // No time passes here: the wait is noted and on_wait plays the part of whatever happens
        // meanwhile, such as a copy coming to its end.
        waits << ms;
        ASSERT_LT(waits.size(), 100000) << "the wait does not end";
        if (on_wait)
            on_wait(ms);
    }
    void ShowCachingBusy(bool front) override { calls << (front ? "busy front" : "busy back"); }
    void UpdateDisplayTrackStatus(const QString& key) override { calls << "display " + key; }
    QStringList PlayListKeys() const override { return keys; }
    void SetCacheIdleCountdown(int seconds) override { idle_countdown = seconds; }
    void ReloadViewAndPlayList() override { calls << "reload"; }
};

// Joins a cache to fake drives, a fake clock and a pacer that can hold the copying thread between
// two blocks. Tests add records with AddTrack, start work, let the pacer go and then look at the
// record, the folder, the log and the host's calls.
class TrackCacheTest : public ::testing::Test {
protected:
    TrackCacheTest() : clock(QDateTime(QDate(2026, 12, 16), QTime(21, 30, 10))), db(status_view) {
        // The clock is reached through a global pointer, so the destructor must reset it before
        // the member clock goes away.
        SetCurrentClock(&clock);
        EventLogPath = dir.file("EventLog.txt");
        for (const char* folder : {"cd", "net", "local"})
            QDir().mkpath(dir.file(folder));
        // Each folder acts as a drive of its own type; a track's folder therefore decides which
        // drive its file is on.
        drives.Add(dir.file("cd"), DriveType::CdRom, "CD1");
        drives.Add(dir.file("net"), DriveType::Network, "Share");
        drives.Add(dir.file("local"), DriveType::Fixed, "local");
        db.State().DatabaseOpen = true;
        settings.Cache.CacheRemovable = true;
        settings.Cache.CacheDrive = dir.file("local");
    }
    ~TrackCacheTest() override {
        // A test that stopped at a failed ASSERT may leave a thread held in the pacer; it must be
        // let go before the members are destroyed.
        pacer.Release();
        SetCurrentClock(nullptr);
        EventLogPath.clear();
        ClearTempMessage();
    }

    // A record on the CD (type 5) unless given another type; its file holds bytes.
    int AddTrack(const QString& key, const QByteArray& bytes, const QString& type = "5",
                 const QString& where = "cd", const QString& online = "1") {
        // The type stored in the record and the folder the file goes to are separate arguments, so
        // a caller who wants a fixed-disk track has to give both "3" and "local".
        const QString path = dir.write(where + "/" + key + ".mp3", bytes);
        db.Records().Append(RecordLine({{Field::AlbumArtist, "Ana"},
                                        {Field::Album, "Morning"},
                                        {Field::Track, "Dew " + key},
                                        {Field::DbKey, key},
                                        {Field::FileName, path},
                                        {Field::Online, online},
                                        {Field::DrvType, type},
                                        {Field::VolLabel, "CD1"}}));
        // The lookup by key goes through the index, which must be rebuilt after the append for the
        // new row to be found.
        db.RebuildKeyIndex();
        return db.FindRecordByKey(key);
    }
    // The method shares its name with the scope of the field numbers. A name before :: is looked
    // up without regard to functions, so Field::CacheDt still means the number inside this class.
    QString Field(const QString& key, int n) const { return GetField(db.Records().At(db.FindRecordByKey(key)), n); }
    // A copy is stored under the bare key, without the extension of its source.
    QString Copy(const QString& key) const { return cache.CacheFolder() + key; }
    // A name in the cache folder, relative to the scratch folder.
    QString InCache(const QString& name) const { return cache.CacheFolder().mid(dir.path().size() + 1) + name; }
    std::string Log() const {
        QFile file(EventLogPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    bool CopyEnds() {
        // Returns for any end of the copy, good or bad, and at once if none runs; callers check
        // the state themselves. The wait processes events, so calls queued by the copying thread
        // can arrive during it.
        return QTest::qWaitFor([this] { return cache.CopyState() != CopyRunning; }, 30000);
    }

    ScratchDir dir;
    FakeClock clock;
    FakeDriveTable drives;
    ScopedDriveTable scoped_drives{drives};
    HeldPacer pacer;
    ScopedBlockPacer scoped_pacer{pacer};
    TempMessageStatusView status_view;
    LibraryDatabase db;
    MainSettings settings;
    RecordingHost host;
    ScriptedMessageDialog dialog;
    // Declared last and so destroyed first, while the database, settings, host, dialog and pacer
    // it works with still exist.
    TrackCache cache{db, settings, host, dialog};
};

TEST_F(TrackCacheTest, WhatMayBeCached) {
    struct Case {
        const char* name;
        bool removable, network;
        const char* type;
        const char* path;
        bool ok;
    } cases[] = {
        {"CD with removable on", true, false, "5", "/x/a.mp3", true},
        {"removable drive", true, false, "2", "/x/a.mp3", true},
        {"network with removable only", true, false, "4", "/x/a.mp3", false},
        {"network with network on", false, true, "4", "/x/a.mp3", true},
        {"CD with network only", false, true, "5", "/x/a.mp3", false},
        {"fixed disk", true, true, "3", "/x/a.mp3", false},
        {"shortcut on a network drive", true, true, "4", "/x/a.MP3.LNK", false},
        {"caching off", false, false, "5", "/x/a.mp3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.Cache.CacheRemovable = c.removable;
        settings.Cache.CacheNetwork = c.network;
        // Clearing first puts this case's record at row 0, the row asked about. The paths lie on
        // none of the fake drives, so the answer has to come from the record's drive type and the
        // file name.
        db.Records().Clear();
        db.Records().Append(RecordLine({{Field::DbKey, "K"}, {Field::FileName, c.path}, {Field::DrvType, c.type}}));
        EXPECT_EQ(cache.OkToCache(0), c.ok);
    }
    // The last case left a CD record at row 0, which may be cached with this setting on, as the
    // first case shows. Only SwitchOff can therefore be the reason for the refusal.
    settings.Cache.CacheRemovable = true;
    cache.SwitchOff();
    EXPECT_FALSE(cache.OkToCache(0)) << "the power-down switched caching off";
}

TEST_F(TrackCacheTest, ABackgroundCopyIsRecordedOnlyWhenTheHousekeepingTimerTakesIt) {
    const QByteArray bytes = Blocks(3);
    AddTrack("K1", bytes);
    // Held before the copy starts, so that the thread stops at its first pause and the state in
    // the middle of a copy can be checked without a race.
    pacer.Hold();
    EXPECT_FALSE(cache.CacheFile("K1", false)) << "the call does not wait: a copy runs";
    ASSERT_TRUE(pacer.WaitUntilHeld());
    EXPECT_EQ(cache.CopyState(), CopyRunning);
    EXPECT_FALSE(QFileInfo::exists(Copy("K1"))) << "an unfinished copy never has the key's name";
    EXPECT_THAT(host.calls, ElementsAre("busy front"));
    EXPECT_THAT(TheTempMessages().Text().split('\r'),
                ElementsAre(" Caching track :", "   Ana", "   Morning", "   Dew K1"));
    EXPECT_THAT(Log(), HasSubstr(("Caching \"" + dir.file("cd/K1.mp3") + "\"").toStdString()));

    // The player is stopped: the rest of the copy runs without its pauses.
    host.stopped_by_user = true;
    // There is nothing to record while the copy is held, so this early call must leave the record
    // alone; CacheDt is still expected empty once the copy has ended.
    cache.RecordFinishedCacheCopy();
    pacer.Release();
    ASSERT_TRUE(CopyEnds());
    // Three whole blocks and a rest make four pieces, hence three pauses.
    EXPECT_THAT(pacer.Pauses(), ElementsAre(BackgroundCopyPauseMs, 0, 0));
    EXPECT_EQ(cache.CopyState(), CopyIdle);
    EXPECT_EQ(dir.read(InCache("K1")), bytes);
    EXPECT_EQ(cache.FinishedBackgroundKey(), "K1");
    EXPECT_TRUE(Field("K1", Field::CacheDt).isEmpty()) << "the thread records nothing";
    // The second note reaches the host through the event loop, so it may come after the state has
    // changed and needs a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([this] { return host.calls.size() == 2; }, 30000));
    EXPECT_THAT(host.calls, ElementsAre("busy front", "busy back")) << "the note goes through the queued call";

    // Now the finished copy is taken: its date and size go into the record, the space used grows,
    // the display is told and the finished key is cleared.
    cache.RecordFinishedCacheCopy();
    EXPECT_EQ(Field("K1", Field::CacheDt), QString::number(PackFileDateTime(clock.Now())));
    EXPECT_EQ(Field("K1", Field::CacheFs), QString::number(bytes.size()));
    // The record holds the plain file size; the total adds a fixed overhead for each copy.
    EXPECT_EQ(cache.CacheUsed, bytes.size() + CacheCopyOverhead);
    EXPECT_EQ(host.calls.last(), "display K1");
    EXPECT_TRUE(cache.FinishedBackgroundKey().isEmpty());
    EXPECT_TRUE(cache.CacheFile("K1", false));
    // The three are "busy front", "busy back" and "display K1"; a second copy would have added
    // another "busy front".
    EXPECT_EQ(host.calls.size(), 3) << "a cached record is not copied again";
}

TEST_F(TrackCacheTest, ACopyThePlayerWaitsForIsRecordedAtOnce) {
    const QByteArray bytes = Blocks(2);
    AddTrack("K1", bytes);
    pacer.Hold();
    // CacheFile does not return until the copy has ended, so the pacer has to be released from
    // inside one of its waits. The first wait passes with nothing done and the first step ends the
    // copy, which gives exactly two waits.
    host.on_wait = [this](int ms) {
        if (ms == CopyWaitStepMs) {
            EXPECT_EQ(TheTempMessages().Text(), "Waiting for cache copy to complete ...");
            pacer.Release();
            CopyEnds();
        }
    };
    EXPECT_TRUE(cache.CacheFile("K1", true));
    EXPECT_THAT(host.waits, ElementsAre(CopyWaitFirstMs, CopyWaitStepMs));
    EXPECT_THAT(pacer.Pauses(), ElementsAre(0, 0)) << "a waited-for copy does not pause";
    EXPECT_EQ(Field("K1", Field::CacheFs), QString::number(bytes.size()));
    EXPECT_FALSE(Field("K1", Field::CacheDt).isEmpty());
    // The copy was recorded within the call, so nothing is left for the housekeeping timer to
    // take.
    EXPECT_TRUE(cache.FinishedBackgroundKey().isEmpty());
}

TEST_F(TrackCacheTest, TheCopyEndsInTheStateOfWhatHappened) {
    const QByteArray bytes = Blocks(2);
    const QString source = dir.write("cd/t.mp3", bytes);
    const QString folder = dir.file("local/VLCache/");
    struct Case {
        const char* name;
        // Changes the job or the flags before the run, or sets something to happen at a pause,
        // which falls between two blocks.
        std::function<void(CacheCopyJob&, CacheCopyFlags&)> arrange;
        int state;
        bool copy_left;
    } cases[] = {
        {"complete", [](CacheCopyJob&, CacheCopyFlags&) {}, CopyIdle, true},
        {"an older copy is replaced", [&](CacheCopyJob&, CacheCopyFlags&) { dir.write("local/VLCache/K", "old"); },
         CopyIdle, true},
        {"source missing", [&](CacheCopyJob& job, CacheCopyFlags&) { job.source = dir.file("cd/gone.mp3"); },
         CopySourceMissing, false},
        {"folder cannot be made",
         [&](CacheCopyJob& job, CacheCopyFlags&) { job.folder = dir.write("local/plain", "x") + "/VLCache/"; },
         CopyFolderNotMade, false},
        {"cancelled between blocks",
         [&](CacheCopyJob&, CacheCopyFlags& flags) { pacer.OnPause([&flags] { flags.cancel = true; }); },
         CopyCancelled, false},
        {"the medium failed midway: fewer bytes than the file had",
         [&](CacheCopyJob&, CacheCopyFlags&) { pacer.OnPause([&] { QFile(source).resize(100); }); }, CopyFailed,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts without a cache folder and with the whole source file, whatever the
        // case before did to them.
        QDir(folder).removeRecursively();
        QFile(source).resize(0);
        dir.write("cd/t.mp3", bytes);
        // The job carries the source's size at the start. In the last case the file is cut to 100
        // bytes at a pause, after the first block, so fewer bytes arrive than the job says and the
        // copy counts as failed.
        CacheCopyJob job{source, folder, "K", bytes.size(), false};
        CacheCopyFlags flags;
        c.arrange(job, flags);
        // Runs the copy in the test's own thread, so the state is final when the call returns and
        // the pacer needs no holding.
        EXPECT_EQ(TCopyToCache::Execute(job, flags, pacer), c.state);
        // The function set for the pause may refer to this round's flags, which end with the
        // round, so it has to be removed here.
        pacer.OnPause({});
        EXPECT_FALSE(flags.cancel) << "a cancel is cleared once acted on";
        EXPECT_EQ(QFileInfo::exists(folder + "K"), c.copy_left);
        if (c.copy_left) {
            EXPECT_EQ(dir.read("local/VLCache/K"), bytes);
        }
        // Holds for the good cases too: the partial file must be gone once the copy has the key's
        // name.
        EXPECT_FALSE(QFileInfo::exists(CacheCopyPartPath(folder, "K"))) << "no partial copy is left";
    }
}

TEST_F(TrackCacheTest, AFullDiskLeavesNoCopyAndNothingRecorded) {
    AddTrack("K1", Blocks(3));
    // The process may write no file beyond 40000 bytes: the copy's second block fails.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    if (before.rlim_max != RLIM_INFINITY && before.rlim_max < 40000)
        GTEST_SKIP() << "file size limit too low already";
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, the write fails
    // with an error that the copy can handle.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Just the soft limit is lowered, so the process may raise it again afterwards without special
    // rights.
    small.rlim_cur = 40000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    cache.CacheFile("K1", false);
    // The result is kept and asserted later, because the limit and the signal handler hold for the
    // whole process and must be restored even if the copy did not end.
    const bool ended = CopyEnds();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_TRUE(ended);
    EXPECT_EQ(cache.CopyState(), CopyFailed);
    EXPECT_TRUE(QDir(cache.CacheFolder()).isEmpty()) << "the partial copy is deleted";
    cache.RecordFinishedCacheCopy();
    EXPECT_TRUE(Field("K1", Field::CacheDt).isEmpty());
    EXPECT_TRUE(Field("K1", Field::CacheFs).isEmpty());
    EXPECT_EQ(cache.CacheUsed, 0);
    // A small online CD track that could otherwise be pre-cached, so the refusal comes from the
    // failed copy before it.
    AddTrack("K2", Blocks(0));
    cache.CheckPreCache(db.FindRecordByKey("K2"));
    EXPECT_FALSE(cache.PreCacheAllowed()) << "pre-caching rests after a failed copy";
}

TEST_F(TrackCacheTest, PowerDownCancelsARunningCopyAndWaitsWithinItsBound) {
    for (bool stuck : {false, true}) {
        SCOPED_TRACE(stuck ? "a read stuck on its medium" : "the copy sees its cancel");
        const QString key = stuck ? "K2" : "K1";
        AddTrack(key, Blocks(3));
        pacer.Hold();
        // When not stuck, the cancel gets the copy out of its held pause; when stuck, the pause
        // ignores it, as a blocked read would.
        pacer.IgnoreStop(stuck);
        cache.CacheFile(key, false);
        ASSERT_TRUE(pacer.WaitUntilHeld());
        // Drops waits noted in the round before, so that the counts below belong to EndRunningCopy
        // alone.
        host.waits.clear();
        // The first wait lasts until the copy has ended, so one step is enough. In the stuck round
        // nothing happens during the waits and the cache has to give up by its own bound.
        host.on_wait = [this](int) { CopyEnds(); };
        if (stuck)
            host.on_wait = {};
        cache.EndRunningCopy();
        if (stuck) {
            // The bound is a number of steps: the limit divided by the step length. As the host's
            // waits return at once, the test does not take that time.
            EXPECT_EQ(host.waits.size(), PowerDownCopyWaitLimitMs / PowerDownCopyWaitStepMs);
            EXPECT_THAT(Log(), HasSubstr("did not end in time"));
            // Once the read comes back, the copy still finds its cancel and cleans up after
            // itself, although nobody waits for it any more.
            pacer.Release();
            ASSERT_TRUE(CopyEnds());
        } else {
            EXPECT_THAT(host.waits, ElementsAre(PowerDownCopyWaitStepMs));
        }
        EXPECT_EQ(cache.CopyState(), CopyCancelled);
        EXPECT_TRUE(QDir(cache.CacheFolder()).isEmpty()) << "the partial copy is deleted";
        cache.RecordFinishedCacheCopy();
        EXPECT_TRUE(Field(key, Field::CacheDt).isEmpty());
    }
}

TEST_F(TrackCacheTest, SpaceIsMadeByDeletingTheLeastRecentlyPlayedCopies) {
    constexpr qint64 M = 1000000;
    struct Case {
        const char* name;
        qint64 bytes;
        qint64 free;
        bool missing_copy;  // the oldest copy's file is gone already
        bool ok;
        // With 90 M used of 100 M, 30 M more would make 120 M. Deleting C (10 M) leaves 110 M,
        // still too much; deleting A (40 M) leaves 70 M, so B stays.
        QStringList left;   // keys that keep their copies
    } cases[] = {
        {"room enough", 5 * M, 900 * M, false, true, {"A", "B", "C"}},
        {"oldest first, as many as needed", 30 * M, 900 * M, false, true, {"B"}},
        {"a copy already gone counts as deleted", 30 * M, 900 * M, true, true, {"B"}},
        {"larger than the whole allocation", 100 * M, 900 * M, false, false, {"A", "B", "C"}},
        {"too little room on the drive", 5 * M, 14 * M, false, false, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Records().Clear();
        QDir(cache.CacheFolder()).removeRecursively();
        QDir().mkpath(cache.CacheFolder());
        // Adding the folder again gives the drive this case's free space. 14 M free is refused for
        // a 5 M file, so the drive has to keep some room beyond the file itself.
        DriveInfo local{dir.file("local"), DriveType::Fixed, "ext4", "/dev/sda", "local", 0, true, c.free};
        drives.Add(local);
        settings.Cache.CacheSize = 100 * M;
        // C's date is from 2009, one digit shorter than the others: it is the oldest.
        const struct {
            const char* key;
            // The dates must be compared as numbers: as text "973078528" sorts after "1234567890",
            // and C would be deleted last instead of first.
            const char* date;
            qint64 size;
        } copies[] = {{"A", "1234567890", 40 * M}, {"B", "1300000000", 40 * M}, {"C", "973078528", 10 * M}};
        for (const auto& copy : copies) {
            db.Records().Append(RecordLine({{Field::DbKey, copy.key},
                                            {Field::DrvType, "5"},
                                            {Field::CacheDt, copy.date},
                                            {Field::CacheFs, QString::number(copy.size)}}));
            // The record still claims a copy whose file is absent; clearing space has to empty
            // that record and count its size as freed.
            if (!(c.missing_copy && QString(copy.key) == "C"))
                dir.write(InCache(copy.key), "x");
        }
        db.RebuildKeyIndex();
        // The total comes from the sizes in the records, not from the disk, where each of these
        // copies is one byte long.
        cache.GetCacheUsed();
        EXPECT_EQ(cache.CacheUsed, 90 * M + 3 * CacheCopyOverhead);

        EXPECT_EQ(cache.ClearCacheSpace(c.bytes), c.ok);
        QStringList left;
        qint64 used = 0;
        for (const auto& copy : copies) {
            // What should be left is worked out from the records that still have a date, so
            // record, file and running total are checked against each other.
            if (!Field(copy.key, Field::CacheDt).isEmpty()) {
                left << copy.key;
                used += copy.size + CacheCopyOverhead;
            }
            EXPECT_EQ(QFileInfo::exists(Copy(copy.key)), left.contains(copy.key)) << copy.key;
        }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(cache.CacheUsed, used);
        // A refused request deletes nothing first: all three copies remain and the logged use is
        // the full total.
        if (!c.ok) {
            EXPECT_THAT(Log(), HasSubstr(QString("Unable to clear %1 bytes of cache space on drive %2:")
                                             .arg(c.bytes)
                                             .arg(dir.file("local"))
                                             .toStdString()));
            EXPECT_THAT(Log(), HasSubstr(QString("Alloc size = %1 Used = %2 Disk free = %3")
                                             .arg(100 * M)
                                             .arg(used)
                                             .arg(c.free)
                                             .toStdString()));
        }
    }
}

// A library of many records is summed in parts: every copy counts once, whatever the parts.
TEST_F(TrackCacheTest, TheCopiesOfALargeLibraryCountOnceInAnyNumberOfParts) {
    db.Records().Clear();
    qint64 expected = 0;
    for (int i = 0; i < 20000; ++i) {
        // Every third record has a copy; a size that is no number counts as 0.
        const QString size = i % 3 != 0 ? QString() : i % 7 == 0 ? QString("x") : QString::number(i);
        db.Records().Append(RecordLine({{Field::DbKey, QString("K%1").arg(i)}, {Field::CacheFs, size}}));
        if (!size.isEmpty())
            expected += (i % 7 == 0 ? 0 : i) + CacheCopyOverhead;
    }
    for (const int parts : {1, 3, 0}) {
        SCOPED_TRACE(parts);
        SetMostParts(parts);
        // Each call has to start its sum afresh, or the second round would already give twice the
        // expected total.
        cache.GetCacheUsed();
        EXPECT_EQ(cache.CacheUsed, expected);
    }
    // The number of parts is a global setting, so it is put back to 0 for the tests that follow.
    SetMostParts(0);
}

TEST_F(TrackCacheTest, SynchronisingRebuildsTheCopiesAndOffersToDeleteTheRest) {
    struct Case {
        const char* name;
        // Files no record accounts for: junk.txt and K9.part are no record's key, while K3 is one,
        // but its track is on a fixed disk and may not have a copy.
        QStringList strays;
        int answer;
        QString question;
    } cases[] = {
        {"one stray, kept", {"junk.txt"}, DialogNo,
         "There is one file in the Cache which is not\rrequired or referenced in the Database.\r\r"
         "Do you want to delete it ?"},
        {"several strays, deleted", {"junk.txt", "K3", "K9.part"}, DialogYes,
         "There are 3 files in the Cache which are\rnot required or referenced in the Database.\r\r"
         "Do you want to delete them ?"},
        {"nothing stray", {}, DialogYes, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Records().Clear();
        QDir(cache.CacheFolder()).removeRecursively();
        // Assigned into the same object, because the cache was built with this dialog and would
        // not see another one.
        dialog = ScriptedMessageDialog();
        dialog.Script({c.answer});
        host.calls.clear();
        AddTrack("K1", "a");
        AddTrack("K2", "b");
        AddTrack("K3", "c", "3", "local");  // on a fixed disk: a copy of it is stray
        // K2's record says it has a copy that is not there.
        db.SetRecordField(db.FindRecordByKey("K2"), "1234567890", Field::CacheDt);
        db.SetRecordField(db.FindRecordByKey("K2"), "5", Field::CacheFs);
        // The copy lies in a subfolder, so the search has to go below the cache folder and match
        // by file name. It has five bytes where the track has one, which shows that the recorded
        // size is the copy's.
        const QString k1 = dir.write(InCache("sub/K1"), "12345");
        QFile k1_file(k1);
        ASSERT_TRUE(k1_file.open(QIODevice::ReadWrite));
        const QDateTime stamp(QDate(2025, 3, 4), QTime(5, 6, 8));
        // A date unlike the fake clock's, so that CacheDt below can only have come from the copy's
        // own file time.
        k1_file.setFileTime(stamp, QFileDevice::FileModificationTime);
        k1_file.close();
        for (const QString& stray : c.strays)
            dir.write(InCache(stray), "x");
        // Set to 0 first, so that the save delay expected below must have been started by the
        // synchronisation.
        db.State().SaveCountdown = 0;

        EXPECT_TRUE(cache.SyncCacheWithdb());
        EXPECT_EQ(Field("K1", Field::CacheDt), QString::number(PackFileDateTime(stamp)));
        EXPECT_EQ(Field("K1", Field::CacheFs), "5");
        EXPECT_TRUE(Field("K2", Field::CacheDt).isEmpty());
        EXPECT_TRUE(Field("K2", Field::CacheFs).isEmpty());
        EXPECT_TRUE(Field("K3", Field::CacheDt).isEmpty());
        // Only K1 counts; the claim in K2's record is removed together with its size.
        EXPECT_EQ(cache.CacheUsed, 5 + CacheCopyOverhead);
        EXPECT_EQ(db.State().SaveCountdown, SaveDelaySeconds);
        EXPECT_THAT(host.calls, ElementsAre("reload"));
        if (c.strays.isEmpty()) {
            EXPECT_TRUE(dialog.Calls().isEmpty());
        } else {
            ASSERT_EQ(dialog.Calls().size(), 1);
            EXPECT_EQ(dialog.Calls()[0].text, c.question);
            EXPECT_EQ(dialog.Calls()[0].type, DialogConfirm);
            EXPECT_EQ(dialog.Calls()[0].buttons, ButtonYes | ButtonNo);
        }
        // Yes deletes every stray file; No leaves them all in place.
        for (const QString& stray : c.strays)
            EXPECT_EQ(QFileInfo::exists(Copy(stray)), c.answer != DialogYes) << stray.toStdString();
        EXPECT_TRUE(QFileInfo::exists(k1)) << "a copy of a record is never offered";
    }
}

// Occurrences of text in the event log.
int LogCount(const std::string& log, const QString& text) {
    int count = 0;
    const std::string needle = text.toStdString();
    // The search goes on one character after each hit, so overlapping occurrences would count too.
    for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1))
        ++count;
    return count;
}

TEST_F(TrackCacheTest, ACacheFolderThatCannotBeMadeIsNamedOnceAndNothingIsCopied) {
    // Below a regular file no one, root included, can make a folder.
    drives.Add(dir.write("blocked", "x"), DriveType::Fixed, "blocked");
    // The cache folder follows from this setting, so it has to be changed before CacheFolder is
    // read for the expected message.
    settings.Cache.CacheDrive = dir.file("blocked");
    const QString folder = cache.CacheFolder();
    AddTrack("K1", Blocks(1));
    const int k2 = AddTrack("K2", Blocks(1));
    // Three attempts, waited for or not, must give one dialog and one log entry, since the folder
    // is the same each time.
    EXPECT_FALSE(cache.CacheFile("K1", false));
    EXPECT_FALSE(cache.CacheFile("K2", true));
    EXPECT_FALSE(cache.CacheFile("K1", false));
    EXPECT_EQ(cache.CopyState(), CopyFolderNotMade);
    EXPECT_TRUE(host.calls.isEmpty()) << "no copy started";
    EXPECT_TRUE(host.waits.isEmpty()) << "the player does not wait for a copy that never ran";
    const QString text = CacheFolderFailureText(folder, "Not a directory");
    ASSERT_EQ(dialog.Calls().size(), 1);
    EXPECT_EQ(dialog.Calls()[0].text, text);
    EXPECT_EQ(dialog.Calls()[0].type, DialogWarning);
    EXPECT_EQ(LogCount(Log(), text), 1);
    EXPECT_TRUE(Field("K1", Field::CacheDt).isEmpty());
    EXPECT_TRUE(Field("K2", Field::CacheDt).isEmpty());
    // K2 is online and not cached, so it is the failed folder that keeps pre-caching from being
    // allowed.
    cache.CheckPreCache(k2);
    EXPECT_FALSE(cache.PreCacheAllowed()) << "pre-caching rests after the failure";

    // Another drive is another folder, named when it fails too.
    drives.Add(dir.write("blocked2", "x"), DriveType::Fixed, "blocked2");
    settings.Cache.CacheDrive = dir.file("blocked2");
    EXPECT_FALSE(cache.CacheFile("K1", false));
    ASSERT_EQ(dialog.Calls().size(), 2);
    EXPECT_EQ(dialog.Calls()[1].text, CacheFolderFailureText(cache.CacheFolder(), "Not a directory"));
}

// Answers the deletion question Yes, after another program took the first stray file away.
class RacingDialog : public ScriptedMessageDialog {
public:
    QString taken;
    int ShowMessageDialog(const QString& text, MsgAlign align, int type, DialogButtons buttons, int slot,
                          bool offer_check_box) override {
        // The base class notes the call first; then the file disappears between the answer and the
        // deletion, which makes that deletion fail.
        ScriptedMessageDialog::ShowMessageDialog(text, align, type, buttons, slot, offer_check_box);
        // The warning about the file that could not be deleted also comes through here and must
        // not remove anything.
        if (type != DialogConfirm)
            return DialogOk;
        QFile::remove(taken);
        return DialogYes;
    }
};

TEST_F(TrackCacheTest, SynchronisingLeavesOtherUsersFilesAloneAndNamesAFileThatCannotBeDeletedOnce) {
    RacingDialog racing;
    // A second cache on the same database, settings and host, because the fixture's cache is tied
    // to the ordinary dialog.
    TrackCache own{db, settings, host, racing};
    const bool root = ::geteuid() == 0; // only root can leave a file of another user here
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        racing.taken = dir.write(InCache("stray1"), "x");
        const QString stray2 = dir.write(InCache("stray2"), "x");
        const QString theirs = dir.write(InCache("theirs"), "x");
        if (root) {
            // Any owner but root will do. Without root all three files belong to the test's user,
            // so all three are counted as stray.
            ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        }
        own.SyncCacheWithdb();
        const int calls = int(racing.Calls().size());
        ASSERT_GE(calls, 1);
        // The first round shows the question and then the warning, calls 0 and 1, so the second
        // round's question is call 2.
        EXPECT_THAT(racing.Calls()[round == 0 ? 0 : 2].text.toStdString(),
                    HasSubstr(root ? "There are 2 files" : "There are 3 files"));
        EXPECT_FALSE(QFileInfo::exists(stray2));
        EXPECT_EQ(QFileInfo::exists(theirs), root) << "another user's file is neither counted nor deleted";
        if (round == 0) {
            ASSERT_EQ(calls, 2);
            EXPECT_THAT(racing.Calls()[1].text.toStdString(),
                        HasSubstr(("Cannot delete \"" + racing.taken + "\" from the Cache: ").toStdString()));
            EXPECT_EQ(racing.Calls()[1].type, DialogWarning);
        } else {
            EXPECT_EQ(calls, 3) << "the same file is named once a run";
        }
        // As root the synchronisation leaves this file, so the test removes it before the next
        // round writes it again.
        QFile::remove(theirs);
    }
}

TEST_F(TrackCacheTest, PreCachingCopiesTheFirstOnlineTrackOrAsksForTheDisk) {
    struct Case {
        const char* name;
        bool online;
        qint64 free;
        bool copied;
        // Whether pre-caching goes on looking: an offline track keeps the request open with a
        // countdown, while lack of room ends it.
        bool still_requested;
        int countdown;
    } cases[] = {
        {"online track copied", true, 900000000, true, true, 0},
        {"offline track asks for its disk", false, 900000000, false, true, 15},
        {"no room rests until a line asks again", true, 1000, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Records().Clear();
        drives.Add(DriveInfo{dir.file("local"), DriveType::Fixed, "ext4", "/dev/sda", "local", 0, true, c.free});
        AddTrack("F", "fixed", "3", "local");
        AddTrack("D", "done");
        db.SetRecordField(db.FindRecordByKey("D"), "1234567890", Field::CacheDt);
        const int row = AddTrack("P", Blocks(0), "5", "cd", c.online ? "1" : "0");
        // The first three must be passed over: "gone" has no record, F is on a fixed disk and D
        // already has a copy date. P is the first that can be copied.
        host.keys = {"gone", "F", "D", "P"};
        host.idle_countdown = -1;
        // Makes the request that CacheNextPlaylistTrack then works on; without it there would be
        // nothing to carry out.
        cache.CheckPreCache(row);
        ASSERT_TRUE(cache.PreCacheAllowed());
        EXPECT_EQ(host.idle_countdown, 0);

        cache.CacheNextPlaylistTrack();
        ASSERT_TRUE(CopyEnds());
        EXPECT_EQ(cache.FinishedBackgroundKey(), c.copied ? "P" : "");
        EXPECT_EQ(cache.PreCacheRequested(), c.still_requested);
        EXPECT_EQ(host.idle_countdown, c.countdown);
        if (!c.online) {
            EXPECT_EQ(TheTempMessages().Text(), "Insert disk \"CD1\" for Pre-caching");
        }
        // Takes a finished copy off the cache, so that its key does not show up in the next case's
        // check.
        cache.RecordFinishedCacheCopy();
    }
    // With every line cached, the request ends.
    const int row = db.FindRecordByKey("P");
    // The last case ended the request for lack of room, so it is made anew here, while P still has
    // no copy; only then is P marked as cached.
    cache.CheckPreCache(row);
    db.SetRecordField(row, "1234567890", Field::CacheDt);
    cache.CacheNextPlaylistTrack();
    EXPECT_FALSE(cache.PreCacheRequested());
}

TEST_F(TrackCacheTest, EachReadAheadStopsTheOneBefore) {
    // a and b are far longer than c, so a read-ahead that was not stopped would show up as many
    // extra pauses.
    const QString a = dir.write("cd/a.mp3", QByteArray(20 * PreReadBlockSize, 'a'));
    const QString b = dir.write("cd/b.mp3", QByteArray(20 * PreReadBlockSize, 'b'));
    const QString c = dir.write("cd/c.mp3", QByteArray(3 * PreReadBlockSize, 'c'));
    pacer.Hold();
    for (const QString& path : {a, b, c}) {
        cache.PreRead(path);
        // Waiting for the hold makes sure each reader has reached its first pause before the next
        // one is started; otherwise the number of pauses would depend on timing.
        ASSERT_TRUE(pacer.WaitUntilHeld());
        EXPECT_TRUE(cache.PreReadRunning());
    }
    pacer.Release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !cache.PreReadRunning(); }, 30000));
    // a and b stopped at their first pause; c read its three blocks to the end.
    EXPECT_THAT(pacer.Pauses(), ElementsAre(PreReadPauseMs, PreReadPauseMs, PreReadPauseMs, PreReadPauseMs,
                                            PreReadPauseMs));
    cache.PreRead(dir.file("cd/missing.mp3"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !cache.PreReadRunning(); }, 30000)) << "a missing file ends at once";
}

}  // namespace
