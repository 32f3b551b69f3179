/*
 * Checks how a record's online flag, drive type and cache path combine into one availability
 * status, and how a file's modification time is set from a packed date. The first test appends
 * records and asks about them by row; the second stamps a scratch file and reads its times back.
 */
#include "DatabaseFixture.h"
#include "library/FileAge.h"
#include "library/RecordFields.h"
#include "library/TrackAvailability.h"
#include "platform/Clock.h"
#include "support/ScratchDir.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// With the flag at "1", drive type "3" outranks the cache, so a cached copy changes nothing there.
// Any other flag value counts as offline, and only a cache path then helps.
TEST(TrackAvailability, OnlineCachedAndFixedDrive) {
    struct Case {
        const char* name;
        QString online;
        QString type;
        QString cache;
        int status;
    } cases[] = {
        {"online on a fixed drive", "1", "3", "", TrackOnFixedDrive},
        {"online and cached on a fixed drive", "1", "3", "/cache/a.mp3", TrackOnFixedDrive},
        {"online and cached on a network drive", "1", "4", "/cache/a.mp3", TrackOnlineAndCached},
        {"online on a CD-ROM", "1", "5", "", TrackOnline},
        {"offline but cached", "", "3", "/cache/a.mp3", TrackCachedOnly},
        {"neither", "", "4", "", TrackUnavailable},
        {"online flag other than 1", "0", "3", "", TrackUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryRecords records;
        records.Append(RecordLine({{Field::FileName, "/m/a.mp3"},
                                   {Field::Online, c.online},
                                   {Field::DrvType, c.type},
                                   {Field::CacheDt, c.cache}}));
        EXPECT_EQ(TrackAvailabilityStatus(records, 0), c.status);
        EXPECT_EQ(IsOnline(records, 0), c.online == "1");
        EXPECT_EQ(IsCached(records, 0), !c.cache.isEmpty());
    }
    LibraryRecords records;
    // This record is both online and cached, so an index wrongly clamped to row 0 would show up
    // below.
    records.Append(RecordLine({{Field::Online, "1"}, {Field::DrvType, "3"}, {Field::CacheDt, "x"}}));
    for (int row : {-1, 1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(TrackAvailabilityStatus(records, row), TrackUnavailable);
        EXPECT_FALSE(IsOnline(records, row));
        EXPECT_FALSE(IsCached(records, row));
    }
}

TEST(SetFileAge, StampsTheFileOrSaysWhyNot) {
    ScratchDir scratch;
    const QString file = scratch.write("a.mp3", "data");
    const QDateTime when(QDate(2003, 7, 14), QTime(21, 30, 58));
    // Read before stamping, to show that only the modification time moves.
    const QDateTime accessed = QFileInfo(file).lastRead();
    EXPECT_EQ(SetFileAge(file, PackFileDateTime(when)), 0);
    EXPECT_EQ(QFileInfo(file).lastModified(), when);
    EXPECT_EQ(QFileInfo(file).lastRead(), accessed);
    EXPECT_EQ(scratch.read("a.mp3"), "data");

    // Creates the folder, so its row tests a path that exists but is no file.
    scratch.write("Folder/x", "x");
    for (const QString& path : {scratch.file("missing.mp3"), scratch.file("Folder"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(SetFileAge(path, PackFileDateTime(when)), 1);
    }
}

} // namespace
