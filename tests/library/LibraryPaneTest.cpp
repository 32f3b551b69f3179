/*
 * Tests the library pane's logic without widgets by calling its click, key and timer handlers
 * directly. Load puts records in the table, has them sorted and loads view 0; the tests then act
 * on the pane and check its tree, its track list, the record fields and the calls logged by a
 * recording play list. Three kinds of number must be kept apart: tree nodes, rows of the track
 * list, and record indexes in the sorted table. Questions are answered by a scripted dialog, and
 * options reach the pane through the fixture's filter and the pane's own flags.
 */
#include "DatabaseFixture.h"
#include "QtPrinters.h"
#include "library/LibraryPane.h"
#include "library/LibraryViews.h"
#include "library/RecordFields.h"
#include "support/ScriptedMessageDialog.h"

#include <gtest/gtest.h>

namespace {

struct Track {
    // The defaults describe a plain track, in view, three minutes long, online on a fixed disk and
    // not cached, so a test names just what differs.
    Track(QString artist_, QString album_, QString no_, QString title_, bool in_view_ = true,
          qint64 ms_ = 180000, QString online_ = "1", QString drive_ = "3", QString cached_ = "")
        : artist(artist_), album(album_), no(no_), title(title_), in_view(in_view_), ms(ms_),
          online(online_), drive(drive_), cached(cached_) {}
    QString artist, album, no, title;
    bool in_view;
    qint64 ms;
    QString online, drive, cached;
};

// The index becomes the record's key, "K0", "K1" and so on. It is the position before sorting, so
// after a load key and record index can differ.
QString Line(const Track& t, int index) {
    return RecordLine({{Field::AlbumArtist, t.artist},
                       {Field::Album, t.album},
                       {Field::TrackNo, t.no},
                       {Field::Track, t.title},
                       {Field::Exists, "1"},
                       {Field::DbKey, "K" + QString::number(index)},
                       {Field::LibraryViews, (t.in_view ? "1" : "0") + QString(31, '0')},
                       {Field::Categories, QString(32, '0')},
                       {Field::PlayTime, QString::number(t.ms)},
                       {Field::Online, t.online},
                       {Field::EndTime, "-1"},
                       {Field::DrvType, t.drive},
                       {Field::CacheDt, t.cached}});
}

// Records the play-list calls as text.
class RecordingPlayList : public PlayListTarget {
public:
    // All calls go into one list because their order matters: clearing after an addition would
    // empty what was just added.
    QStringList calls;
    QString loaded_key;

    int AddItemsToPlayList(const QString& name, int first, int last, int count) override {
        calls.append(QString("add %1 %2-%3 %4").arg(name).arg(first).arg(last).arg(count));
        // Reports the whole range as added, both ends included: 4-13 gives 10.
        return last - first + 1;
    }
    void RemoveItemsFromPlayList(const QString& name, int first, int last) override {
        calls.append(QString("remove %1 %2-%3").arg(name).arg(first).arg(last));
    }
    void ClearPlayList() override { calls.append("clear"); }
    void SetAppendMode(bool append) override { calls.append(append ? "append" : "replace"); }
    void SetResetCurrentEntry(bool) override { calls.append("reset"); }
    void StopPlayingCurrentTrack() override { calls.append("stop"); }
    void PlayNextTrack() override { calls.append("next"); }
    void PlayTrackNow(int row) override { calls.append("play " + QString::number(row)); }
    QString LoadedTrackKey() const override { return loaded_key; }
};

class LibraryPaneTest : public ::testing::Test {
protected:
    // Fills the table (sorted at the load) and loads view 0.
    void Load(const QList<Track>& tracks) {
        // The table is emptied first, so a test can load several libraries in turn.
        db.Records().Clear();
        for (int i = 0; i < tracks.size(); ++i)
            db.Records().Append(Line(tracks[i], i));
        db.LoadDefaultViewNames();
        db.State().DatabaseOpen = true;
        db.State().SortRequested = true;
        db.RebuildKeyIndex();
        // A failed assertion in a helper returns from the helper alone; the calling test would
        // still run on.
        ASSERT_TRUE(pane.LoadView());
    }

    // The small library: two albums of Alpha, Beta without album, Gamma's
    // album of ten tracks of which five are in view.
    void LoadSmallLibrary() {
        // After sorting, First Album is records 0-1, Second Album 2, Beta 3 and Gamma 4-13, with
        // 4-8 in view. The tests use these numbers directly.
        QList<Track> tracks = {
            {"Alpha", "First Album", "1", "Zebra"},
            {"Alpha", "First Album", "2", "apple"},
            {"Alpha", "Second Album", "1", "Mango"},
            {"Beta", "", "1", "Lonely", true, 3600000},
        };
        // The numbers are padded to "01" to "10" because track numbers sort as text, where "10"
        // would come before "2".
        for (int i = 0; i < 10; ++i)
            tracks.append({"Gamma", "Ten", QString::number(i + 1).rightJustified(2, '0'), "G" + QString::number(i), i < 5});
        Load(tracks);
    }

    // Describes every node, collapsed ones included, as level, caption and record range, such as
    // "1:First Album 0-1".
    QStringList NodeCaptions() const {
        QStringList captions;
        for (int i = 0; i < pane.Tree().Count(); ++i) {
            const AANodeData data = pane.GetNodeData(i);
            captions.append(QString("%1:%2 %3-%4").arg(data.level).arg(data.caption).arg(data.first).arg(data.last));
        }
        return captions;
    }

    // Gives the first node with this caption, or -1 if there is none.
    int NodeNamed(const QString& caption) const {
        for (int i = 0; i < pane.Tree().Count(); ++i)
            if (pane.GetNodeData(i).caption == caption)
                return i;
        return -1;
    }

    RecordingStatusView status;
    LibraryDatabase db{status};
    ScriptedMessageDialog dialog{DialogYes};
    RecordingPlayList play_list;
    LibraryFilterSettings filter;
    LibraryPane pane{db, dialog, &play_list, filter};
};

TEST_F(LibraryPaneTest, ViewLoadBuildsNodesStatisticsAndTheFirstListing) {
    LoadSmallLibrary();
    // Beta has no album and so gets no album node. Gamma's range spans all ten records, although
    // just five are in view.
    EXPECT_EQ(NodeCaptions(), QStringList({"0:Alpha 0-2", "1:First Album 0-1", "1:Second Album 2-2",
                                           "0:Beta 3-3", "0:Gamma 4-13", "1:Ten 4-13"}));
    EXPECT_EQ(pane.Tree().Selected(), 0);
    EXPECT_EQ(pane.Tracks().Rows(), QList<int>({0, 1, 2}));
    EXPECT_EQ(pane.Tracks().Header(), "Alpha  ----  All Tracks");
    EXPECT_EQ(pane.Tracks().Selected(), 0);
    // 9 in-view tracks: 8 of 3 minutes and one of an hour.
    EXPECT_EQ(pane.Stats().view_time_ms, 8 * 180000 + 3600000);
    // The counts take in what is in view: 4 + 5 = 9 tracks, and 8 × 3 minutes plus an hour make
    // 1:24:00. Beta's empty album is not counted, which leaves 3 albums.
    EXPECT_EQ(pane.ShowLibraryStats(), "3 Artists  3 Albums  9 Tracks  Time = 1:24:00");
    EXPECT_EQ(pane.LibraryLed(), ViewLoadedLed);

    db.State().TrackArtistMode = true;
    EXPECT_EQ(pane.ShowLibraryStats(), "3 Artists  9 Tracks  Time = 1:24:00");
    EXPECT_EQ(LibraryStatsText({1, 1, 1, 59000}, false), "1 Artist  1 Album  1 Track  Time = 0:00:59");
}

TEST_F(LibraryPaneTest, NodeIconsFollowFillAndAvailability) {
    struct Case {
        const char* name;
        QString online, drive, cached;
        int mixed_offline;  // this many of the in-view tracks are offline and not cached
        int icon;
    };
    // Half of the group is in view, so the gauge stands at 4 of its 8 steps. Availability then
    // picks a set of icons 9 apart: 4, 13 for some offline, 22 for all offline, 31 for an uncached
    // network drive.
    const Case cases[] = {
        {"online on a fixed disk", "1", "3", "", 0, 4},
        {"neither cached nor online", "", "3", "", 0, 22},
        {"network drive, online, not cached", "1", "4", "", 0, 31},
        {"network drive, cached", "1", "4", "123", 0, 4},
        {"some offline", "1", "3", "", 2, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Track> tracks;
        for (int i = 0; i < 10; ++i) {
            Track t{"Artist", "Album", QString::number(i + 1), "T", i < 5, 60000, c.online, c.drive, c.cached};
            // The tracks taken offline are the first ones, which are among the five in view, so
            // they do affect the icon.
            if (i < c.mixed_offline)
                t.online = "";
            tracks.append(t);
        }
        Load(tracks);
        const AANodeFace artist = pane.NodeFace(0);
        EXPECT_EQ(artist.icon, c.icon);
        // Count and time cover the five tracks in view, not all ten records of the group.
        EXPECT_EQ(artist.count, 5);
        EXPECT_EQ(artist.time_ms, 5 * 60000);
        EXPECT_EQ(pane.NodeFace(1).icon, c.icon);
    }

    // The loaded track's group shows icon 38, but not in view-edit mode.
    play_list.loaded_key = "K2";
    // Here the numbers are not padded, so "10" sorts right after "1". That track is out of view
    // and does not shift the list, and row 2 is still the track with key "K2".
    EXPECT_EQ(pane.NodeFace(0).icon, LoadedTrackIcon);
    EXPECT_EQ(pane.RowFace(2).icon, LoadedTrackIcon);
    pane.ViewEditMode = true;
    // The last library loaded was the one with two offline tracks, so its normal icon 13 returns
    // in view-edit mode.
    EXPECT_EQ(pane.NodeFace(0).icon, 13);
    // A group with none of its rows in view has no icon.
    EXPECT_EQ(GroupIcon(0, 10, 0), NoListIcon);
    // A full gauge of 8 in the set numbered 3 gives 8 + 3 × 9 = 35.
    EXPECT_EQ(GroupIcon(10, 10, 3), 35);
}

TEST_F(LibraryPaneTest, TrackRowsShowNumberTitleIconAndTime) {
    Load({{"A", "B", "3", "Song", true, 125000},
          {"A", "B", "", "Other", true, 60000, "", "3", "99"},
          {"A", "B", "12", "Off", true, 60000, "", "3", ""}});
    // Sorted: the empty track number first, then "12", then "3".
    ASSERT_EQ(GetField(db.Records().At(2), Field::Track), "Song");
    // The field is changed after the load, and the row must show it without a reload: 125 s less 5
    // s is 120 s, shown as "~2:00", the tilde marking a trimmed track.
    db.SetRecordField(2, "5000", Field::StartTime);  // trimmed: starts 5 s in
    struct Case {
        int row;
        QString text, time;
        int icon;
    };
    const Case cases[] = {
        {0, " --   Other", "1:00", 37},
        {1, "12  Off", "1:00", 26},
        {2, "03  Song", "~2:00", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const TrackRowFace face = pane.RowFace(c.row);
        EXPECT_EQ(face.text, c.text);
        EXPECT_EQ(face.time, c.time);
        EXPECT_EQ(face.icon, c.icon);
    }
    struct StatusCase {
        int status, icon;
    };
    // A status outside 1 to 4, such as 0 or 9, gets icon 26, the one used for a track that is
    // neither online nor cached.
    for (const StatusCase& c : {StatusCase{1, 8}, {2, 35}, {3, 36}, {4, 37}, {0, 26}, {9, 26}})
        EXPECT_EQ(TrackStatusToIcon(c.status), c.icon) << c.status;
}

TEST_F(LibraryPaneTest, ArtistClicksOffTheIconExpandAndCollapse) {
    LoadSmallLibrary();
    const int alpha = NodeNamed("Alpha");
    EXPECT_EQ(pane.Tree().VisibleNodes().size(), 3);  // the three artists
    pane.TreeLeftClick(alpha, false, false);
    EXPECT_TRUE(pane.Tree().IsExpanded(alpha));
    // Three artists plus Alpha's two albums. Node numbers do not depend on what is expanded, so
    // alpha stays valid throughout the test.
    EXPECT_EQ(pane.Tree().VisibleNodes().size(), 5);
    pane.TreeLeftClick(alpha, false, false);
    EXPECT_FALSE(pane.Tree().IsExpanded(alpha));
    EXPECT_TRUE(play_list.calls.isEmpty());

    pane.ArtistHeadingClick();
    EXPECT_TRUE(pane.AAExpanded);
    EXPECT_EQ(pane.Tree().VisibleNodes().size(), pane.Tree().Count());
    // With all albums shown, a click on an artist no longer collapses it.
    pane.TreeLeftClick(alpha, false, false);
    EXPECT_TRUE(pane.Tree().IsExpanded(alpha));
    // Shift+Space toggles the all-albums setting back.
    pane.TreeSpace(alpha, true);
    EXPECT_FALSE(pane.AAExpanded);
    EXPECT_EQ(pane.Tree().VisibleNodes().size(), 3);
}

TEST_F(LibraryPaneTest, IconClicksAndKeysFillThePlayList) {
    LoadSmallLibrary();
    const int second = NodeNamed("Second Album");
    const int gamma = NodeNamed("Gamma");
    struct Case {
        const char* name;
        std::function<void()> act;
        QStringList calls;
    };
    // The last number in an "add" entry is the count argument: 0 for a group and 1 for a single
    // track. The range handed over is the group's full one, so Gamma gives 4-13 even though 9-13
    // are out of view.
    const Case cases[] = {
        {"click on an artist icon appends", [&] { pane.TreeLeftClick(gamma, true, false); },
         {"append", "add Gamma 4-13 0"}},
        {"shift+click on an album icon replaces", [&] { pane.TreeLeftClick(second, true, true); },
         {"replace", "clear", "stop", "add Second Album 2-2 0"}},
        {"right click on an icon removes", [&] { pane.TreeRightClick(second, true); },
         {"remove Second Album 2-2"}},
        {"enter appends", [&] { pane.TreeEnter(gamma, false); }, {"append", "add Gamma 4-13 0"}},
        {"shift+enter replaces", [&] { pane.TreeEnter(gamma, true); },
         {"replace", "clear", "stop", "add Gamma 4-13 0"}},
        {"track icon appends one", [&] { pane.TrackLeftClick(0, true); }, {"append", "add Mango 2-2 1"}},
        {"track icon right click removes", [&] { pane.TrackRightClick(0, true); }, {"remove Mango 2-2"}},
        {"track shift+enter plays", [&] { pane.TrackEnter(0, true); }, {"play 2"}},
        {"track double click plays", [&] { pane.TrackListDblClick(0); }, {"play 2"}},
        {"locked double click plays nothing",
         [&] {
             // The lock has to stop Shift+Enter as well as the double click. It is lifted again
             // inside the case because the pane is shared with the cases after it.
             pane.TrackDoubleClickAllowed = false;
             pane.TrackListDblClick(0);
             pane.TrackEnter(0, true);
             pane.TrackDoubleClickAllowed = true;
         },
         {}},
        {"track click off the icon adds nothing", [&] { pane.TrackLeftClick(0, false); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the list is loaded, so a listing that itself touched the play list would
        // fail the case too.
        play_list.calls.clear();
        // Brings back a one-row list before each action: row 0 is Mango, record 2. That is why row
        // 0 turns into "play 2" in the expected calls.
        pane.LoadTrackListAA(second, true);
        c.act();
        EXPECT_EQ(play_list.calls, c.calls);
    }
    // Keys leave the clicked node as the last mouse-down set it.
    EXPECT_EQ(pane.ClickedTreeNode, second);
}

TEST_F(LibraryPaneTest, RightClicksOffTheIconOpenEditorsUnlessLocked) {
    LoadSmallLibrary();
    // Captured by reference, so the lock can be turned on later without setting the hooks again.
    bool locked = false;
    QStringList opened;
    LibraryPane::Hooks hooks;
    hooks.EditingLocked = [&] { return locked; };
    hooks.OpenArtistAlbumEditor = [&] { opened.append("artist/album"); };
    hooks.DisplayTrackInfo = [&](const QString& caller, const QString& number) {
        opened.append(caller + " " + number);
    };
    pane.SetHooks(hooks);
    const int gamma = NodeNamed("Gamma");
    pane.TreeRightClick(gamma, false);
    EXPECT_EQ(pane.ClickedTreeNode, gamma);
    EXPECT_EQ(pane.Tree().Selected(), gamma);
    pane.LoadTrackListAA(gamma, true);
    pane.TrackRightClick(2, false);
    EXPECT_EQ(opened, QStringList({"artist/album", "Tracklist 3 "}));
    // The edited index is a record and the list row is a position: row 2 of Gamma's list is record
    // 4 + 2 = 6.
    EXPECT_EQ(pane.EditedRecordIndex, 6);
    EXPECT_EQ(pane.TrackListRow, 2);

    locked = true;
    // Earlier steps may have reported status texts; clearing them lets the test demand one message
    // for each refused click.
    status.events.clear();
    pane.TreeRightClick(gamma, false);
    pane.TrackRightClick(0, false);
    EXPECT_EQ(opened.size(), 2);
    ASSERT_EQ(status.events.size(), 2);
    EXPECT_TRUE(status.events[0].startsWith("show Library Panel Editing is disabled")) << status.events[0].toStdString();
}

TEST_F(LibraryPaneTest, TrackListHeaderOrderAndSelections) {
    LoadSmallLibrary();
    const int first = NodeNamed("First Album");
    pane.ArtistOrAlbumSelected(first, false);
    EXPECT_EQ(pane.Tracks().Header(), "First Album  ----  Alpha");
    EXPECT_EQ(pane.Tracks().Rows(), QList<int>({0, 1}));
    pane.Tracks().Select(0);
    pane.TrackListHeaderClick();
    // Title order ignores case; by plain character codes "Zebra" would come before "apple".
    EXPECT_EQ(pane.Tracks().Rows(), QList<int>({1, 0}));  // "apple" before "Zebra"
    // The selection follows the record: Zebra was at row 0 and is now at row 1.
    EXPECT_EQ(pane.Tracks().Selected(), 1);
    pane.TrackListHeaderClick();
    EXPECT_EQ(pane.Tracks().Rows(), QList<int>({0, 1}));
    pane.TrackListHeaderClick();
    pane.LoadTrackListAA(first, true);
    // Loading a list again returns it to track order, so title order does not carry over to the
    // next album.
    EXPECT_FALSE(pane.Tracks().TitleOrder());

    struct HeaderCase {
        QString text, second;
        bool filter_on;
        QString header;
    };
    const HeaderCase headers[] = {
        {"", "", false, ""},
        {"Only", "f", true, "Only"},
        {"Alpha", "", false, "Alpha  ----  All Tracks"},
        {"Alpha", "", true, "Alpha  ----  Filtered"},
        {"Ten", "Gamma", true, "Ten  ----  Gamma"},
    };
    // An empty second part is replaced by "All Tracks", or by "Filtered" while the filter is on;
    // "f" leaves the text by itself, and other text is shown as the second part.
    for (const HeaderCase& c : headers)
        EXPECT_EQ(TrackListHeaderText(c.text, c.second, c.filter_on), c.header) << c.header.toStdString();
    // One pixel per character: cut until it fits in the target, then "...".
    const auto chars = [](const QString& s) { return int(s.size()); };
    // At 13 characters the text exceeds the width of 10, so it is cut to the target of 5, "A hea",
    // and the dots come on top. "Short" fits in 10, so its target of 0 plays no part.
    EXPECT_EQ(ClipWithDots("A header text", 10, 5, chars), "A hea...");
    EXPECT_EQ(ClipWithDots("Short", 10, 0, chars), "Short");
}

TEST_F(LibraryPaneTest, SelectionsSurviveAViewLoad) {
    LoadSmallLibrary();
    const int ten = NodeNamed("Ten");
    pane.TreeLeftClick(ten, false, false);
    pane.TrackListSelectItem(3);
    ASSERT_EQ(pane.Tracks().RecordAt(3), 7);
    // Loading the view rebuilds the tree and the list, so the chosen node and track have to be
    // found again afterwards.
    ASSERT_TRUE(pane.LoadView());
    EXPECT_EQ(pane.Tree().Selected(), ten);
    EXPECT_EQ(pane.Tracks().RecordAt(pane.Tracks().Selected()), 7);

    // A node that left the view: the next node above its row is selected.
    const int beta = NodeNamed("Beta");
    pane.TreeLeftClick(beta, false, false);
    db.SetRecordField(3, QString(32, '0'), Field::LibraryViews);
    // The field written above takes Beta's only track out of view, but the node disappears from
    // the tree with this load.
    ASSERT_TRUE(pane.LoadView());
    EXPECT_EQ(pane.GetNodeData(pane.Tree().Selected()).caption, "Gamma");
}

TEST_F(LibraryPaneTest, TrackSelectionHighlightsItsAlbumAfterFourTicks) {
    LoadSmallLibrary();
    QList<int> covers;
    LibraryPane::Hooks hooks;
    hooks.ShowCover = [&](int row) { covers.append(row); };
    pane.SetHooks(hooks);
    pane.TrackListSelectItem(2);  // Mango, Second Album
    // Starting at 1 runs one tick fewer than the delay, so the highlight is due on exactly the
    // next call, which also shows the cover.
    for (int tick = 1; tick < HighlightDelayTicks; ++tick)
        EXPECT_FALSE(pane.HighlightTick()) << tick;
    EXPECT_EQ(pane.Tree().Selected(), 0);
    EXPECT_TRUE(pane.HighlightTick());
    EXPECT_EQ(pane.Tree().Selected(), NodeNamed("Second Album"));
    EXPECT_TRUE(pane.Tree().IsExpanded(NodeNamed("Alpha")));
    EXPECT_EQ(covers, QList<int>({2}));
    // The highlight fires once; further ticks do nothing until another track is selected.
    EXPECT_FALSE(pane.HighlightTick());

    // A mouse-down on the tree cancels a pending highlight.
    pane.TrackListSelectItem(0);
    pane.TreeLeftClick(NodeNamed("Beta"), false, false);
    // Runs the full delay from 0, including the tick on which the highlight would have fired.
    for (int tick = 0; tick < HighlightDelayTicks; ++tick)
        EXPECT_FALSE(pane.HighlightTick());
}

TEST_F(LibraryPaneTest, FullTrackListTakesNoMoreRowsFromTheNextNode) {
    // Must be set before the load, because the filter decides there that the whole result is
    // listed and not just the first artist.
    filter.FilterOn = true;
    QList<Track> tracks;
    // Fills the list to its limit of 1000 rows, with numbers padded to four digits so that text
    // order matches the loop. The track of "Small" then becomes record 1000, one too many.
    for (int i = 0; i < MaxTrackListRows; ++i)
        tracks.append({"Big", "Box", QString::number(i).rightJustified(4, '0'), "T", true, 1000});
    tracks.append({"Small", "One", "1", "Last", true, 1000});
    Load(tracks);
    EXPECT_EQ(pane.Tracks().Count(), MaxTrackListRows);
    EXPECT_EQ(pane.Tracks().Rows().last(), MaxTrackListRows - 1);
    EXPECT_EQ(pane.Tracks().Header(), "View = ~ New ~ :  Filter Result = 1000 Tracks");
    EXPECT_EQ(pane.LibraryLed(), FilterOnLed);
    // The play-list commands still take the whole range.
    pane.AddAAItemToPlaylist(0, false);
    EXPECT_EQ(play_list.calls.last(), "add Big 0-999 0");
}

TEST_F(LibraryPaneTest, WholeViewAsksAboveTenHours) {
    struct Case {
        const char* name;
        qint64 ms;
        int answer;
        bool shift;
        int questions;
        QStringList calls;
    };
    const qint64 hour = 3600000;
    const Case cases[] = {
        {"10 h 59 min does not ask", 10 * hour + 59 * 60000, DialogYes, false, 0,
         {"append", "add ~ New ~ 0-1 0"}},
        {"11 h asks, Yes adds", 11 * hour, DialogYes, false, 1, {"append", "add ~ New ~ 0-1 0"}},
        {"No adds nothing", 11 * hour, DialogNo, false, 1, {}},
        {"closed adds nothing", 11 * hour, DialogCancel, false, 1, {}},
        {"shift replaces and starts", hour, DialogYes, true, 0,
         {"clear", "reset", "replace", "add ~ New ~ 0-1 0", "next"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second track takes the total less the first half, so no millisecond is lost if the
        // total is odd.
        Load({{"A", "B", "1", "x", true, c.ms / 2}, {"A", "B", "2", "y", true, c.ms - c.ms / 2}});
        if (c.questions > 0)
            dialog.Script({c.answer});
        play_list.calls.clear();
        // The dialog's list of calls grows over all the cases, so each case compares against the
        // count before its click.
        const int before = int(dialog.Calls().size());
        pane.CurrentViewBtnMouseUp(c.shift);
        EXPECT_EQ(dialog.Calls().size() - before, c.questions);
        EXPECT_EQ(play_list.calls, c.calls);
    }
    const ScriptedMessageDialog::Call& asked = dialog.Calls().last();
    EXPECT_EQ(asked.text, "You are about to add more than 11 hours of music to the Playlist. "
                          "This may take up to 0 seconds to do.\r\rContinue ?");
    EXPECT_EQ(asked.slot, WholeViewDialogSlot);
    EXPECT_EQ(asked.buttons, ButtonYes | ButtonNo);
    // The estimate is not proportional to the second argument: 5000 gives 35 seconds, but 7000
    // gives 70.
    EXPECT_TRUE(WholeViewQuestion(11 * hour, 5000).contains("up to 35 seconds"));
    EXPECT_TRUE(WholeViewQuestion(11 * hour, 7000).contains("up to 70 seconds"));

    pane.ViewEditMode = true;
    play_list.calls.clear();
    pane.CurrentViewBtnMouseUp(true);
    EXPECT_TRUE(play_list.calls.isEmpty());
}

TEST_F(LibraryPaneTest, WholeViewOfAnEmptyTreeShowsAMessage) {
    // The table holds a record, but it is not in view 0, so the tree has no nodes and the button
    // has nothing to add.
    Load({{"A", "B", "1", "x", false}});
    ASSERT_TRUE(pane.Tree().IsEmpty());
    status.events.clear();
    pane.CurrentViewBtnMouseUp(false);
    EXPECT_EQ(status.events, QStringList({"show No tracks in this Library View to add to Playlist"}));
    EXPECT_TRUE(play_list.calls.isEmpty());
}

TEST_F(LibraryPaneTest, ViewEditModeTogglesGroupsAndTracks) {
    LoadSmallLibrary();
    pane.ViewEditMode = true;
    // The view is loaded again after the mode is switched on, before any marks are changed.
    ASSERT_TRUE(pane.LoadView());
    EXPECT_EQ(pane.LibraryLed(), ViewEditLed);
    const int gamma = NodeNamed("Gamma");
    // Some of Gamma is in view: all of it leaves.
    pane.TreeLeftClick(gamma, true, false);
    // The loop covers the whole group, including records 9-13, which were out of view from the
    // start. The mark and the first character of the view field, the one for view 0, must change
    // together.
    for (int row = 4; row <= 13; ++row) {
        EXPECT_EQ(GetField(db.Records().At(row), Field::ViewMark), "0") << row;
        EXPECT_EQ(GetField(db.Records().At(row), Field::LibraryViews).left(1), "0") << row;
    }
    EXPECT_EQ(pane.NodeFace(gamma).icon, NoListIcon);
    // Space puts it all back.
    pane.TreeSpace(gamma, false);
    // A group that is partly in view leaves completely, and one that is wholly out comes in
    // completely. Two toggles thus give 10 tracks, not the original 5.
    EXPECT_EQ(pane.NodeFace(gamma).count, 10);
    EXPECT_TRUE(play_list.calls.isEmpty());

    pane.LoadTrackListAA(gamma, true);
    EXPECT_EQ(pane.Tracks().Count(), 10);
    pane.TrackSpace(0);
    EXPECT_EQ(GetField(db.Records().At(4), Field::ViewMark), "0");
    EXPECT_EQ(pane.RowFace(0).icon, NoListIcon);
    // The row stays listed with a blank icon after its track has left the view, so the same row
    // can be clicked to bring it back.
    pane.TrackLeftClick(0, true);
    EXPECT_EQ(GetField(db.Records().At(4), Field::ViewMark), "1");
    EXPECT_TRUE(play_list.calls.isEmpty());
}

}  // namespace
