/*
 * Drives a play list through the operations behind its pane: moving lines, sorting by a header,
 * finding a line by its initial and fitting columns to a width. The fixture fills the library with
 * rows keyed by their index and puts them on the play list, so an order can be checked as a short
 * string of numbers. The tests walk tables of cases and compare the order, the returned line
 * numbers and the line that CurrentEntry points to. Move cases start from a fresh list, while sort
 * cases run on from one another.
 */
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/RecordFields.h"
#include "player/PlayList.h"
#include "player/PlayListPaneLayout.h"
#include "player/PlayListSort.h"
#include "PlayListFakes.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

namespace {

struct Track {
    QString artist, title, track_no, length_ms;
};

class PlayListPaneTest : public ::testing::Test, protected PlayListRig {
protected:
    // Row i becomes the record with key "Ki", marked in view so that the add takes it. The library
    // and its key index are complete before the play list is filled, and the last row passed to
    // the add is inclusive, hence size minus one.
    void Fill(const QList<Track>& rows) {
        db.ClearTable();
        for (int i = 0; i < rows.size(); ++i)
            db.Records().Append(RecordLine({{Field::AlbumArtist, rows[i].artist},
                                            {Field::TrackNo, rows[i].track_no},
                                            {Field::Track, rows[i].title},
                                            {Field::DbKey, QString("K%1").arg(i)},
                                            {Field::ViewMark, "1"},
                                            {Field::PlayTime, rows[i].length_ms}}));
        db.RebuildKeyIndex();
        list.ClearPlayList();
        list.AddItemsToPlayList("View", 0, int(rows.size()) - 1, 0);
    }
    // The rows differ in nothing but their key, so a wrong order can't hide behind equal texts and
    // no text can influence a move.
    void FillNumbered(int n) {
        QList<Track> rows;
        for (int i = 0; i < n; ++i)
            rows.append({"A", "T", "1", "1000"});
        Fill(rows);
    }
    // The lines as their record numbers: "0,3,1".
    QString Order() const {
        QStringList keys;
        for (const PlayListEntry& entry : list.Entries())
            keys.append(entry.key.mid(1));
        return keys.join(',');
    }
};

TEST_F(PlayListPaneTest, MovedLinesKeepTheirOrderAndTheCurrentLineFollows) {
    enum Way { Promote, Demote, Drop };
    const struct {
        const char* name;
        Way way;
        QList<int> selected;
        int target;
        // False means the target is a line the selection was dropped on, true that it is a
        // position, which may be one past the last line: 6 here.
        bool is_index;
        QString order;
        // The places the moved lines hold afterwards, which the caller can select again.
        QList<int> selection;
    } cases[] = {
        {"promote", Promote, {3}, 0, true, "0,1,3,2,4,5", {2}},
        {"promote at the top", Promote, {0, 2}, 0, true, "0,1,2,3,4,5", {0, 2}},
        {"demote two", Demote, {1, 2}, 0, true, "0,3,1,2,4,5", {2, 3}},
        {"demote at the end", Demote, {5}, 0, true, "0,1,2,3,4,5", {5}},
        {"onto the line below", Drop, {1, 2}, 3, false, "0,1,2,3,4,5", {1, 2}},
        {"below the last line", Drop, {1, 2}, 6, true, "0,3,4,5,1,2", {4, 5}},
        {"up onto a line", Drop, {4}, 1, false, "0,4,1,2,3,5", {1}},
        {"apart lines together", Drop, {0, 5}, 2, false, "1,0,5,2,3,4", {1, 2}},
        {"onto one of themselves", Drop, {2, 3}, 3, false, "0,1,2,3,4,5", {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillNumbered(6);
        // K4 is current before each move, so CurrentEntry must change whenever a move shifts that
        // line, as in "up onto a line", where it goes from 4 to 1.
        list.CurrentEntry = 4;
        const QList<int> now = c.way == Promote ? list.PromoteLines(c.selected)
                               : c.way == Demote ? list.DemoteLines(c.selected)
                                                 : list.MovePlayListLines(c.selected, c.target, c.is_index);
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(now, c.selection);
        EXPECT_EQ(list.Entries()[list.CurrentEntry].key, "K4");
        ExpectNumberedFromOne();
    }
}

TEST_F(PlayListPaneTest, HeadersSortByTheirColumnAndSeqRestoresTheOrder) {
    // The values tell the sort rules apart. By title, "apple" comes before "Mid" only if case and
    // the track number are ignored, and by time 10:00 comes after 2:00 only if lengths are
    // compared as numbers.
    Fill({{"bo", "Zed", "2", "65000"},
          {"Ana", "apple", "10", "600000"},
          {"cy", "Mid", "1", "120000"}});
    list.CurrentEntry = 0;
    const struct {
        PlayListHeader header;
        QString order;
    } cases[] = {
        {PlayListHeader::Artist, "1,0,2"},
        {PlayListHeader::Track, "1,2,0"},
        {PlayListHeader::Time, "0,2,1"},
        {PlayListHeader::SeqNo, "0,1,2"},
    };
    // Each sort starts from the order the previous one left, so the last case shows that SeqNo
    // brings back the order of adding after three other sorts.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.header));
        // Takes the place of K0 before the sort and gets back its place after it.
        const QList<int> followed = SortPlayList(list, c.header, {list.LocateItemInPlayList(0, "K0")});
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(list.Entries()[followed[0]].key, "K0") << "the selection follows its line";
        EXPECT_EQ(list.Entries()[list.CurrentEntry].key, "K0");
        EXPECT_EQ(list.PlayListInSeqOrder, c.header == PlayListHeader::SeqNo);
    }
    SortPlayList(list, PlayListHeader::Artist);
    list.ClearPlayListBtnClick();
    EXPECT_TRUE(list.PlayListInSeqOrder) << "clearing resets the header sort";

    FillNumbered(5);
    // Icon i belongs to status 1, 3, 0, 4, 2 in turn. They are checked before sorting because the
    // StatusLED sort is expected to follow their rank, which is not the numeric order of the
    // status values.
    const int icons[] = {FixedDriveIcon, OnlineCachedIcon, OfflineIcon, CachedOnlyIcon, OnlineIcon};
    for (int i = 0; i < 5; ++i)
        tracks.status[QString("K%1").arg(i)] = QList<int>{1, 3, 0, 4, 2}[i];
    list.RefreshPlayListOnlineStatus();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(list.Entries()[i].image, icons[i]);
    SortPlayList(list, PlayListHeader::StatusLED);
    EXPECT_EQ(Order(), "2,4,3,1,0") << "offline, online, cached only, online and cached, fixed disk";
}

TEST_F(PlayListPaneTest, QuickSearchFindsTheNextLineByInitialAndWraps) {
    Fill({{"Mo", "Apple", "1", "1000"}, {"Al", "mango", "2", "1000"}, {"Bo", "Melon", "3", "1000"},
          {"Cy", "Kiwi", "4", "1000"}});
    const struct {
        QChar initial;
        int selected;
        bool by_artist;
        int found;
    } cases[] = {
        {u'm', -1, false, 1}, {u'M', 1, false, 2}, {u'm', 2, false, 1}, {u'k', 3, false, 3},
        {u'z', 0, false, -1}, {u'm', 1, true, 0},  {u'a', 3, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.initial.toLatin1() << " after " << c.selected);
        EXPECT_EQ(QuickSearchLine(list, c.initial, c.selected, c.by_artist), c.found);
    }
}

TEST_F(PlayListPaneTest, ColumnsGiveWayAsTheListNarrows) {
    const struct {
        int width, text_size;
        // The shown widths add up to the list width less 16: 32+38+176+177+311+50 is 784 for 800.
        // A hidden column has width 0 and its left edge falls together with the next one's, as
        // album and track do at 240 for width 500.
        PlayListColumns expected;
    } cases[] = {
        {800, 1, {32, 38, 176, 177, 311, 50, 0, 19, 26, 76, 252, 429, 719}},
        {500, 1, {32, 38, 164, 0, 250, 0, 0, 19, 26, 76, 240, 240, 469}},
        {300, 1, {32, 0, 0, 0, 252, 0, 0, 19, 26, 38, 38, 38, 269}},
        {900, 5, {32, 50, 198, 199, 334, 71, 0, 19, 33, 88, 286, 485, 798}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const PlayListColumns got = AdjustPlaylistColumnWidths(c.width, 16, 16, c.text_size, 1);
        const PlayListColumns& e = c.expected;
        EXPECT_EQ((QList<int>{got.icon, got.seq_no, got.artist, got.album, got.track, got.time, got.key}),
                  (QList<int>{e.icon, e.seq_no, e.artist, e.album, e.track, e.time, e.key}));
        EXPECT_EQ((QList<int>{got.led_left, got.seq_no_left, got.artist_left, got.album_left, got.track_left,
                              got.time_left}),
                  (QList<int>{e.led_left, e.seq_no_left, e.artist_left, e.album_left, e.track_left, e.time_left}));
    }
    const struct {
        int width;
        // Time gives way first, then the track count, and the name takes what is left: 184+38+62
        // is 284 for 300, and 134 alone for 150.
        int name, tracks, time;
    } saved[] = {{300, 184, 38, 62}, {200, 146, 38, 0}, {150, 134, 0, 0}};
    for (const auto& c : saved) {
        SCOPED_TRACE(c.width);
        const SavedListColumns got = AdjustSavedListColumnWidths(c.width, 16, 1, 2, 30, 24);
        EXPECT_EQ((QList<int>{got.name, got.tracks, got.time}), (QList<int>{c.name, c.tracks, c.time}));
        EXPECT_EQ(got.name_left, 28);
        // The left edge of the time is worked out from the width even when that column is hidden.
        EXPECT_EQ(got.time_left, c.width - 16 - 24 - 6);
    }
}

}  // namespace
