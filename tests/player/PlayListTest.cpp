/*
 * Checks the play list itself: filling it from the library up to its limit, showing and summing
 * its lines, removing duplicates, moving and deleting, and saving and resuming through a restart
 * file. Tests set up library records first, add a range of rows to the list and then look at keys,
 * states and CurrentEntry. The library and the list are separate, so a test can replace the
 * records under a filled list and see how it copes. Line states run through the tests as -1 for
 * unplayed, 1 for played and 2 for playing.
 */
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/RecordFields.h"
#include "library/TempMessages.h"
#include "player/PlayList.h"
#include "PlayListFakes.h"
#include "platform/TextFile.h"
#include "support/ScratchDir.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// A record line: artist, album, track number, title, key, view flag (17) and
// the played length (20, and 23 when trimmed).
QString Record(const QString& artist, const QString& title, const QString& key, bool in_view = true,
               int track_no = 1, qint64 length_ms = 200000) {
    return RecordLine({{Field::AlbumArtist, artist},
                       {Field::Album, "Album of " + artist},
                       {Field::TrackNo, QString::number(track_no)},
                       {Field::Track, title},
                       {Field::DbKey, key},
                       {Field::ViewMark, in_view ? "1" : "0"},
                       {Field::PlayTime, QString::number(length_ms)}});
}

class PlayListTest : public ::testing::Test, protected PlayListRig {
protected:
    // A fixed seed makes the random fill draw the same records on each run, so a failure can be
    // repeated.
    PlayListTest() { list.FixRandomSeed(7); }

    // Replaces the library but leaves the play list alone, so lines may keep keys that no longer
    // have a record. The key index is rebuilt last, once the rows have their final places.
    void SetRecords(const QStringList& lines) {
        db.ClearTable();
        for (const QString& line : lines)
            db.Records().Append(line);
        db.RebuildKeyIndex();
    }
    // n records "K00000".. with artist "Artist i" and title "Title i".
    void SetNumberedRecords(int n, int every_out_of_view = 0) {
        // With every_out_of_view at 50, the records 0, 50, 100 and so on are out of view; with 0
        // none is, and the test for 0 comes first because it also guards the modulo.
        QStringList lines;
        for (int i = 0; i < n; ++i) {
            const bool in_view = every_out_of_view == 0 || i % every_out_of_view != 0;
            lines.append(Record(QString("Artist %1").arg(i), QString("Title %1").arg(i), Key(i), in_view));
        }
        SetRecords(lines);
    }
    // Pads to five digits, so Key(7) is "K00007".
    static QString Key(int i) { return QString("K%1").arg(i, 5, 10, QChar('0')); }

    QStringList Keys() const {
        QStringList keys;
        for (const PlayListEntry& entry : list.Entries())
            keys.append(entry.key);
        return keys;
    }
    QList<int> States() const {
        QList<int> states;
        for (const PlayListEntry& entry : list.Entries())
            states.append(entry.state);
        return states;
    }
};

TEST_F(PlayListTest, WholeViewStopsAtTheLimitInRecordOrderSkippingRecordsOutOfView) {
    // Of 20500 records 410 are out of view, which leaves 20090, more than the list takes. The fill
    // therefore has to stop by its limit and not by running out of rows.
    SetNumberedRecords(PlayListLimit + 500, 50);  // every 50th record out of view
    EXPECT_EQ(list.AddItemsToPlayList("View", 0, db.Records().Count() - 1, 0), PlayListLimit);

    ASSERT_EQ(list.Count(), PlayListLimit);
    // Builds the expected keys by walking the records until the limit is reached. The last one is
    // K20408: the first 20400 records give 19992 keys, and the eight after record 20400 complete
    // the list.
    QStringList expected;
    for (int i = 0; expected.size() < PlayListLimit; ++i)
        if (i % 50 != 0) expected.append(Key(i));
    EXPECT_EQ(Keys(), expected);
    ExpectNumberedFromOne();
    // Adding lines chooses none of them to play.
    EXPECT_EQ(list.CurrentEntry, -1);
    EXPECT_FALSE(list.EndOfPlayList);
    EXPECT_EQ(TheTempMessages().Text(), "\"View\"  added to playlist.");
    EXPECT_EQ(list.TrackCountText(), "20000");
    // Each record lasts 200000 ms, that is 200 seconds.
    EXPECT_EQ(list.TotalTimeSecs(), qint64(PlayListLimit) * 200);

    // A full list takes nothing more.
    EXPECT_EQ(list.AddItemsToPlayList("More", 0, 5, 1), 0);
    EXPECT_EQ(list.Count(), PlayListLimit);
    EXPECT_EQ(TheTempMessages().Text(), "Playlist is full - nothing added");
}

TEST_F(PlayListTest, RandomFillCompletesTheListFromRecordsInViewOnly) {
    // Rows 0..19949 fill the list; rows 19950..19954 are an album, one row out of view.
    SetNumberedRecords(PlayListLimit - 50 + 5);
    db.SetRecordField(PlayListLimit - 50 + 2, "0", Field::ViewMark);
    // Fills 19950 lines in record order and leaves room for 50.
    ASSERT_EQ(list.AddItemsToPlayList("View", 0, PlayListLimit - 51, 0), PlayListLimit - 50);
    list.CurrentEntry = 10;

    // A hundred lines are asked for but 50 places are free, so 50 is the result. The album has
    // four rows in view, so the draw has to take records more than once.
    EXPECT_EQ(list.AddItemsToPlayList("Album", PlayListLimit - 50, PlayListLimit - 46, 100), 50);
    ASSERT_EQ(list.Count(), PlayListLimit);
    const QSet<QString> album{Key(PlayListLimit - 50), Key(PlayListLimit - 49), Key(PlayListLimit - 47),
                              Key(PlayListLimit - 46)};
    QSet<QString> drawn;
    for (int i = PlayListLimit - 50; i < PlayListLimit; ++i) {
        ASSERT_TRUE(album.contains(list.Entries()[i].key)) << list.Entries()[i].key.toStdString();
        drawn.insert(list.Entries()[i].key);
    }
    // Fifty draws of one and the same record would pass the check above, so at least two different
    // ones are asked for.
    EXPECT_GT(drawn.size(), 1);
    ExpectNumberedFromOne();
    EXPECT_EQ(list.CurrentEntry, 10);  // not at the end: the current line stays

    // A source with nothing in view adds nothing and ends.
    list.DeleteTrackBtnClick({0, 1, 2});
    for (int row = PlayListLimit - 50; row < PlayListLimit - 45; ++row)
        db.SetRecordField(row, "0", Field::ViewMark);
    // With no row in view a draw can never succeed, so the add has to give up by itself instead of
    // drawing until the room is used.
    EXPECT_EQ(list.AddItemsToPlayList("Album", PlayListLimit - 50, PlayListLimit - 46, 100), 0);
    EXPECT_EQ(list.Count(), PlayListLimit - 3);
}

TEST_F(PlayListTest, LinesShowTheRecordAndTheStatusLedSumsUpTheIcons) {
    QStringList records{Record("Ann", "Song", "A"), Record("Bob", "Tune", "B", true, 7, 125000)};
    // The end time replaces the play length of 125000 ms for the shown time: 90500 ms gives
    // "1:30", and the tilde marks the line as trimmed. The total counts it the same way, 200 s
    // plus 90.5 s, shown as 00:04:50.
    records[1] = ReplaceField(records[1], "90500", Field::EndTime);  // trimmed
    SetRecords(records);
    list.AddItemsToPlayList("Two", 0, 1, 0);
    const PlayListEntry& first = list.Entries()[0];
    EXPECT_EQ(first.artist, "Ann");
    EXPECT_EQ(first.album, "Album of Ann");
    // With the album column shown, the title cell carries the track number in two digits and two
    // spaces in front of the title.
    EXPECT_EQ(first.title, "01  Song");
    EXPECT_EQ(first.time, "3:20");
    EXPECT_EQ(list.Entries()[1].time, "~1:30");
    EXPECT_EQ(list.TotalTimeText(), "00:04:50");
    EXPECT_EQ(list.ShortMessageText(), "Playlist  00:04:50");
    EXPECT_EQ(tracks.precache_checks, (QStringList{"A", "B"}));

    list.AlbumColumnShown = false;
    // The flag alone doesn't change a line that is already built; refreshing the line builds its
    // title again without the number.
    list.RefreshPlayListLine(0);
    EXPECT_EQ(list.Entries()[0].title, "Song");

    struct Case {
        // In the cases 0 is offline, 1 a fixed drive, 2 online, 3 online and cached, 4 cached
        // only. The unknown value 7 counts as offline.
        int a, b;  // availability of the two records
        int icon_a;
        // The LED judges the list as a whole. Cached lines count as local, a merely online one
        // lowers the list to available, and one offline line among others gives some offline.
        Rgb led;
    };
    const Case cases[] = {
        {1, 3, FixedDriveIcon, PLLedAllLocal},   {4, 4, CachedOnlyIcon, PLLedAllLocal},
        {2, 1, OnlineIcon, PLLedAvailable},      {0, 3, OfflineIcon, PLLedSomeOffline},
        {0, 0, OfflineIcon, PLLedAllOffline},    {7, 0, OfflineIcon, PLLedAllOffline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "/" << c.b);
        tracks.status = {{"A", c.a}, {"B", c.b}};
        list.RefreshPlayListOnlineStatus();
        EXPECT_EQ(list.Entries()[0].image, c.icon_a);
        EXPECT_EQ(list.StatusLED(), c.led);
    }
    // A key gone from the library shows offline.
    SetRecords({Record("Ann", "Song", "A")});
    tracks.status.clear();
    list.RefreshPlayListOnlineStatus();
    EXPECT_EQ(list.Entries()[1].image, OfflineIcon);
    EXPECT_EQ(list.StatusLED(), PLLedSomeOffline);
    list.ClearPlayListBtnClick();
    EXPECT_EQ(list.StatusLED(), PLLedEmpty);
}

TEST_F(PlayListTest, RemovingDuplicatesKeepsTheFirstOfEqualArtistAndTitle) {
    // A1, A2 and A3 are equal apart from case and track number. A5 and A6 test the borders of the
    // comparison: "Love" merely begins "Love Me", and artist "Ann Love" with no title is not
    // artist "Ann" with title "Love".
    SetRecords({Record("Ann", "Love Me", "A1"), Record("Bob", "Love Me", "B1"),
                Record("Ann", "Love Me", "A2", true, 5), Record("ANN", "love me", "A3"),
                Record("Ann", "Hold Me", "A4"), Record("Ann", "Love", "A5"),
                Record("Ann Love", "", "A6")});
    // Shown without the album column, so the title cell holds the plain title.
    list.AlbumColumnShown = false;
    // A2 comes first and again last, so the line kept is the first on the list, not the first in
    // the library.
    for (const char* key : {"A2", "B1", "A4", "A1", "A3", "A5", "A6", "A2"}) {
        const int row = db.FindRecordByKey(key);
        list.AddItemsToPlayList(key, row, row, 1);
    }
    list.TogglePlayedStatus(1);
    // No line is marked as playing here. The rebuilt list finds its current line by the loaded
    // key, which is why A4 gets state 2 and becomes entry 2, while B1 keeps its played mark.
    player.loaded_key = "A4";

    list.NoDupsButtonClick();
    EXPECT_EQ(Keys(), (QStringList{"A2", "B1", "A4", "A5", "A6"}));
    EXPECT_EQ(States(), (QList<int>{-1, 1, 2, -1, -1}));
    ExpectNumberedFromOne();
    EXPECT_EQ(list.CurrentEntry, 2);

    // Without a loaded track no line can be current after the rebuild.
    player.loaded_key.clear();
    list.NoDupsButtonClick();
    EXPECT_EQ(list.CurrentEntry, -1);
}

TEST_F(PlayListTest, MovingAndDeletingLinesKeepTheCurrentLine) {
    SetNumberedRecords(6);
    list.AddItemsToPlayList("View", 0, 5, 0);
    list.CurrentEntry = 2;

    // The first line can't go up and the last can't go down; both calls hand back the same place
    // and change nothing.
    EXPECT_EQ(list.PromoteLines({0}), QList<int>{0});
    EXPECT_EQ(list.DemoteLines({5}), QList<int>{5});
    // K2 is the current line and is moved itself, so CurrentEntry goes with it to 1. The next call
    // moves its neighbour K0 down past it, which pushes it on to 0.
    EXPECT_EQ(list.PromoteLines({2}), QList<int>{1});
    EXPECT_EQ(list.CurrentEntry, 1);
    EXPECT_EQ(list.DemoteLines({0}), QList<int>{1});
    EXPECT_EQ(list.CurrentEntry, 0);
    EXPECT_EQ(list.DemoteLines({3}), QList<int>{4});
    EXPECT_EQ(Keys(), (QStringList{Key(2), Key(0), Key(1), Key(4), Key(3), Key(5)}));
    ExpectNumberedFromOne();

    struct Case {
        QList<int> selected;
        // If the current line is deleted, the line before it becomes current. The value to select
        // is the line now at the last deleted place: deleting 0 and 4 gives 4 less the one removed
        // above it, so 3. Deleting the last line selects the new last one, and -1 means nothing to
        // select.
        int current_before, current_after, select;
        QStringList keys_after;
    };
    const Case cases[] = {
        {{2}, 2, 1, 2, {Key(2), Key(0), Key(4), Key(3), Key(5)}},
        {{0, 4}, 3, 2, 3, {Key(0), Key(1), Key(4), Key(5)}},
        {{5}, 1, 1, 4, {Key(2), Key(0), Key(1), Key(4), Key(3)}},
        {{}, 3, 3, -1, {Key(2), Key(0), Key(1), Key(4), Key(3), Key(5)}},
        {{0, 1, 2, 3, 4, 5}, 0, -1, -1, {}},
    };
    // A copy, because each case clears the list and builds it again from these lines.
    const QList<PlayListEntry> moved = list.Entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current_before);
        list.ClearPlayList();
        for (const PlayListEntry& entry : moved)
            list.AddItemToPlayList(db.FindRecordByKey(entry.key));
        list.InsertPlayListNumbers(0, -1);
        list.CurrentEntry = c.current_before;
        EXPECT_EQ(list.DeleteTrackBtnClick(c.selected), c.select);
        EXPECT_EQ(list.CurrentEntry, c.current_after);
        EXPECT_EQ(Keys(), c.keys_after);
        ExpectNumberedFromOne();
    }
}

TEST_F(PlayListTest, RestartListResumesTheSavedLineAfterSkippedKeys) {
    SetNumberedRecords(6);
    list.AddItemsToPlayList("View", 0, 5, 0);
    for (int line = 0; line < 4; ++line)
        list.TogglePlayedStatus(line);
    list.CurrentEntry = 4;  // playing the fifth line
    list.SetState(4, PlayingState);
    player.repeat = true;
    list.SaveCurrentPlayList();

    const QString path = scratch.file(RestartPlayListName);
    // The first line holds the position, the total time, the number of lines, and repeat and
    // shuffle as 1 or 0. A key and its state follow for each line, and each field is closed by a
    // tab.
    EXPECT_EQ(ReadTextLines(path), (QStringList{"4\t00:20:00\t6\t1\t0\t", Key(0) + "\t1\t",
                                                Key(1) + "\t1\t", Key(2) + "\t1\t", Key(3) + "\t1\t",
                                                Key(4) + "\t2\t", Key(5) + "\t-1\t"}));

    // An empty play list leaves the file as it was.
    const QByteArray saved = scratch.read(RestartPlayListName);
    list.ClearPlayListBtnClick();
    list.SaveCurrentPlayList();
    EXPECT_EQ(scratch.read(RestartPlayListName), saved);

    // Two keys before the playing line are gone from the library.
    QStringList records = db.Records().Lines();
    // The higher row goes first; removing row 1 before it would shift K3 to row 2.
    records.removeAt(3);
    records.removeAt(1);
    SetRecords(records);
    // Both switches are set against the saved values, so the checks below show that resuming took
    // them from the file.
    player.repeat = false;
    player.shuffle = true;
    ASSERT_TRUE(list.ResumePlaying());
    EXPECT_EQ(player.stops, 1);
    EXPECT_EQ(Keys(), (QStringList{Key(0), Key(2), Key(4), Key(5)}));
    EXPECT_EQ(States(), (QList<int>{1, 1, 2, -1}));
    EXPECT_EQ(list.PendingEntry, 2);
    EXPECT_FALSE(list.EndOfPlayList);
    EXPECT_TRUE(list.ResetCurrentEntry);
    EXPECT_TRUE(player.repeat);
    EXPECT_FALSE(player.shuffle);
    ExpectNumberedFromOne();

    // Appending the same file to a filled list keeps the switches and maps the
    // position onto the appended lines.
    player.repeat = false;
    EXPECT_EQ(list.LoadPlayList(path), 4);
    EXPECT_FALSE(player.repeat);
    // The four lines already there come before the appended ones, so 4 plus 2 gives 6.
    EXPECT_EQ(list.PendingEntry, 6);
    EXPECT_EQ(States().mid(4), (QList<int>{1, 1, 2, -1}));
    ExpectNumberedFromOne();
}

TEST_F(PlayListTest, ReadingPlayListFilesCopesWithOddContents) {
    SetNumberedRecords(3);
    struct Case {
        const char* name;
        QStringList file;
        // Pending is the line to resume at. A position past the end or an unreadable one falls
        // back to 0, and if the stored line was skipped, the line that took its place is used. It
        // is -1 when no line was added.
        int added, pending;
        // A playing mark on a line the position doesn't point to is read as played, and an
        // unreadable or absent state as unplayed.
        QList<int> states;
    };
    const Case cases[] = {
        {"position past the end", {"9\t\t\t0\t0\t", Key(0) + "\t2\t", Key(1) + "\t1\t"}, 2, 0, {1, 1}},
        {"stored line skipped", {"1\t", Key(0) + "\t1\t", "GONE\t2\t", Key(2) + "\t-1\t"}, 2, 1, {1, -1}},
        {"no known key", {"0\t", "GONE\t2\t"}, 0, -1, {}},
        {"header only", {"0\t"}, 0, -1, {}},
        {"bad numbers", {"x\t", Key(1) + "\tz\t", Key(2) + "\t"}, 2, 0, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.ClearPlayList();
        WriteTextLines(scratch.file("list.vrl"), c.file);
        EXPECT_EQ(list.LoadPlayList(scratch.file("list.vrl")), c.added);
        EXPECT_EQ(list.PendingEntry, c.pending);
        EXPECT_EQ(States(), c.states);
    }
    // A file that isn't there must leave the pending line as it was, so it gets a value no case
    // above would give.
    list.PendingEntry = 5;
    EXPECT_EQ(list.LoadPlayList(scratch.file("missing.vrl")), 0);
    EXPECT_EQ(list.PendingEntry, 5);
    EXPECT_FALSE(list.ResumePlaying());
}

TEST_F(PlayListTest, SavingAtTheEndMarksEveryLineUnplayedAndResetHandlesTheEmptyList) {
    SetNumberedRecords(2);
    // There is nothing to play on an empty list, so resetting it puts it straight at its end.
    list.ResetPlayList();
    EXPECT_TRUE(list.EndOfPlayList);
    list.AddItemsToPlayList("View", 0, 1, 0);
    list.TogglePlayedStatus(0);
    list.TogglePlayedStatus(1);
    list.TogglePlayedStatus(1);
    EXPECT_EQ(States(), (QList<int>{1, -1}));
    // Both lines are now played and the list is at its end. Saving then writes position 0 and
    // clears the marks, so a later resume begins again at the first line.
    list.TogglePlayedStatus(1);
    list.EndOfPlayList = true;
    list.CurrentEntry = -1;
    list.SaveCurrentPlayList();
    EXPECT_EQ(ReadTextLines(list.RestartPlayListPath()),
              (QStringList{"0\t00:06:40\t2\t0\t0\t", Key(0) + "\t-1\t", Key(1) + "\t-1\t"}));
    EXPECT_FALSE(list.EndOfPlayList);
}

TEST_F(PlayListTest, RemovingARangeTakesTheLastLineOfEachRecordInView) {
    SetNumberedRecords(4);
    db.SetRecordField(2, "0", Field::ViewMark);
    // Changing the view between the two adds leaves seven lines: K0 K1 K3 K0 K1 K2 K3. Record 1
    // then goes out of view, so its two lines have to survive the removal.
    list.AddItemsToPlayList("View", 0, 3, 0);  // K0 K1 K3
    db.SetRecordField(2, "1", Field::ViewMark);
    list.AddItemsToPlayList("View", 0, 3, 0);  // K0 K1 K2 K3
    db.SetRecordField(1, "0", Field::ViewMark);
    list.CurrentEntry = 5;
    list.RemoveItemsFromPlayList("View", 0, 3);
    EXPECT_EQ(Keys(), (QStringList{Key(0), Key(1), Key(3), Key(1)}));
    EXPECT_EQ(list.CurrentEntry, 3);  // its line went: the line before it
    ExpectNumberedFromOne();
}

TEST_F(PlayListTest, AViewHearsOfEachOperationOnceAndOfMarksByLine) {
    SetNumberedRecords(3);
    int whole = 0;
    QList<std::pair<int, int>> lines;
    // The first handler reports a change of the lines as a whole, the second the first and last
    // line whose marks changed.
    list.SetChangeHandlers([&] { ++whole; }, [&](int first, int last) { lines.append({first, last}); });
    list.AddItemsToPlayList("View", 0, 2, 0);
    EXPECT_EQ(whole, 1);
    list.TogglePlayedStatus(1);
    list.PromoteLines({2});
    EXPECT_EQ(whole, 2) << "moved lines are a change of the lines";
    list.ResetPlayList();
    EXPECT_EQ(lines, (QList<std::pair<int, int>>{{1, 1}, {0, 2}}));
    list.NoDupsButtonClick();
    EXPECT_EQ(whole, 3);
}

}  // namespace
