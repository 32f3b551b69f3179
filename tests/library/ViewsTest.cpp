/*
 * Checks how library views are loaded, edited and arranged, mostly on a hand-made table of six
 * records. Membership is a string of 32 characters in each record, one per view; LoadView turns
 * one column of it into ViewMark flags and a tree of artist and album nodes, and can also write a
 * filter's result back into that column. ViewBar works on the same database: moving a view changes
 * names and columns together, and a drop uses the marks left by the last load, so a load has to
 * come before it.
 */
#include "DatabaseFixture.h"
#include "QtPrinters.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryViews.h"
#include "library/RecordFields.h"
#include "library/ViewBar.h"
#include "platform/ParallelParts.h"
#include "support/RecordLine.h"

#include <gtest/gtest.h>

#include <ostream>

// gtest finds this by argument-dependent lookup, so it stands in the global namespace beside
// ViewNode; inside the unnamed namespace below it would not be found.
inline void PrintTo(const ViewNode& node, std::ostream* os) {
    *os << "{level " << node.level << ", row " << node.row << "}";
}

namespace {

// Builds a membership string: character v is '1' when the record is in view v. Views({0, 1}) is
// "11" followed by 30 zeros. Members must lie between 0 and 31.
QString Views(std::initializer_list<int> members) {
    QString views(32, '0');
    for (int v : members)
        views[v] = '1';
    return views;
}

// A record of the table, online, in the given views, with its group ranges.
QString Track(const QString& artist, const QString& album, const QString& title, const QString& views,
              int first_artist, int last_artist, int first_album, int last_album,
              std::initializer_list<std::pair<int, QString>> extra = {}) {
    // The values in extra are applied last and so override the defaults, as row 4 of the fixture
    // does to clear Exists. The key is made from the title, so titles have to differ for keys to
    // differ.
    return WithFields(RecordLine({{Field::AlbumArtist, artist},
                                  {Field::Album, album},
                                  {Field::Track, title},
                                  {Field::Exists, "1"},
                                  {Field::ArtFi, QString::number(first_artist)},
                                  {Field::ArtLi, QString::number(last_artist)},
                                  {Field::AlbFi, QString::number(first_album)},
                                  {Field::AlbLi, QString::number(last_album)},
                                  {Field::DbKey, "K" + title},
                                  {Field::LibraryViews, views},
                                  {Field::Categories, QString(32, '0')},
                                  {Field::Online, "1"}}),
                      extra);
}

class ViewsTest : public ::testing::Test {
protected:
    // Artist A: rows 0-2 (album Alb1 rows 0-1, no album row 2); B row 3;
    // C row 4 (not in the library); D row 5.
    void SetUp() override {
        // The group ranges are absolute row numbers, first and last inclusive, so they must be
        // changed together with the order of these lines.
        for (const QString& line : {
                 Track("A", "Alb1", "t0", Views({0}), 0, 2, 0, 1),
                 Track("A", "Alb1", "t1", Views({1}), 0, 2, 0, 1),
                 Track("A", "! No Album Name", "t2", Views({0}), 0, 2, 2, 2),
                 Track("B", "Alb2", "t3", Views({1}), 3, 3, 3, 3, {{Field::Categories, "1" + QString(31, '0')}}),
                 Track("C", "Alb3", "t4", Views({0}), 4, 4, 4, 4, {{Field::Exists, ""}}),
                 Track("D", "Alb4", "t5", Views({0, 1}), 5, 5, 5, 5),
             })
            db.Records().Append(line);
    }

    // This function shares its name with the scope of the field constants. Field::ViewMark still
    // compiles inside the class because a name before :: is looked up among types and namespaces,
    // not functions.
    QString Field(int row, int n) const { return GetField(db.Records().At(row), n); }
    // Gives one character per row, in row order, so "101001" means that rows 0, 2 and 5 are
    // marked. A row with an empty mark would add nothing and shift the rest.
    QString Marks() const {
        QString marks;
        for (int row = 0; row < db.Records().Count(); ++row)
            marks += Field(row, Field::ViewMark);
        return marks;
    }

    RecordingStatusView status;
    LibraryDatabase db{status};
    // LoadView takes this by reference and switches flags off in it, so a test that loads twice
    // sees the changed settings the second time.
    LibraryFilterSettings filter;
};

}  // namespace

TEST_F(ViewsTest, LoadViewMarksTheViewAndBuildsTheTree) {
    // Nodes are {level, row}: level 0 is an artist, level 1 an album, and row is the first row of
    // the group, even if that row is not in the view. In view 1 artist A is present through row 1
    // alone, yet its node says row 0. Row 2 has no album and gets no album node. Row 4 has the bit
    // of view 0 but is not in the library, so a normal load leaves it out, while view-edit mode
    // lists its group unmarked.
    const struct {
        const char* name;
        int view;
        bool edit_mode;
        QList<ViewNode> nodes;
        int artists, albums, tracks;
        QString marks;
    } cases[] = {
        {"view 0", 0, false, {{0, 0}, {1, 0}, {0, 5}, {1, 5}}, 2, 2, 3, "101001"},
        {"view 1", 1, false, {{0, 0}, {1, 0}, {0, 3}, {1, 3}, {0, 5}, {1, 5}}, 3, 3, 3, "010101"},
        {"view 2 is empty", 2, false, {}, 0, 0, 0, "000000"},
        {"view-edit mode shows every group", 0, true,
         {{0, 0}, {1, 0}, {0, 3}, {1, 3}, {0, 4}, {1, 4}, {0, 5}, {1, 5}}, 4, 4, 6, "101001"},
    };
    // The cases share one table, so each load must also clear the marks of the case before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.State().ViewReloadPending = true;
        const std::optional<LoadedView> view = LoadView(db, c.view, c.edit_mode, filter);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->nodes, c.nodes);
        EXPECT_EQ(view->artists, c.artists);
        EXPECT_EQ(view->albums, c.albums);
        EXPECT_EQ(view->tracks, c.tracks);
        EXPECT_EQ(Marks(), c.marks);
        EXPECT_FALSE(view->filter_switched_off);
        EXPECT_FALSE(db.State().ViewReloadPending);
        // Loading alone changes no membership and must not schedule a save.
        EXPECT_EQ(db.State().SaveCountdown, 0);
    }
}

// Enough rows for the tests to run in parts: each view, and each change of
// view, marks and counts as one part does.
TEST_F(ViewsTest, ALargeTableLoadsInPartsAsInOne) {
    db.Records().Lines().clear();
    for (int copy = 0; copy < 2000; ++copy) {
        // Each copy takes six rows and o is its first, so every range is shifted by it. With 2000
        // copies the table has 12000 rows.
        const int o = 6 * copy;
        const QString n = QString::number(copy);
        for (const QString& line : {
                 Track("A" + n, "Alb1", "t0" + n, Views({0}), o, o + 2, o, o + 1),
                 Track("A" + n, "Alb1", "t1" + n, Views({1}), o, o + 2, o, o + 1),
                 Track("A" + n, "! No Album Name", "t2" + n, Views({0}), o, o + 2, o + 2, o + 2),
                 Track("B" + n, "Alb2", "t3" + n, Views({1}), o + 3, o + 3, o + 3, o + 3),
                 Track("C" + n, "Alb3", "t4" + n, Views({0}), o + 4, o + 4, o + 4, o + 4, {{Field::Exists, ""}}),
                 Track("D" + n, "Alb4", "t5" + n, Views({0, 1}), o + 5, o + 5, o + 5, o + 5),
             })
            db.Records().Append(line);
    }
    const QStringList stored = db.Records().Lines();
    const auto load_each = [&](int parts) {
        SetMostParts(parts);
        // Both runs start from the same stored lines, because a load writes marks into the
        // records. Within a run the marks carry over from view to view, which tests the change
        // from one view to the next as well.
        db.Records().Lines() = stored;
        QStringList results;
        for (const int v : {0, 1, 0, 2}) {
            const std::optional<LoadedView> view = LoadView(db, v, false, filter);
            // An ASSERT returns without a value and cannot be used in a lambda that returns a
            // list; hence the EXPECT and the -1 for a failed load.
            EXPECT_TRUE(view);
            results.append(QString("%1 nodes, %2 tracks, marks %3")
                               .arg(view ? view->nodes.size() : -1)
                               .arg(view ? view->tracks : -1)
                               .arg(Marks()));
        }
        SetMostParts(0);
        return results;
    };
    const QStringList one = load_each(1);
    // Each copy gives view 0 four nodes (A, Alb1, D, Alb4) and three tracks, so 2000 copies make
    // 8000 and 6000.
    EXPECT_TRUE(one[0].startsWith("8000 nodes, 6000 tracks, marks 101001"));
    EXPECT_EQ(load_each(5), one);
}

// A table without records gives no result at all, whereas an empty view of a filled table gives a
// result without nodes.
TEST_F(ViewsTest, LoadViewOfAnEmptyLibraryGivesNothing) {
    db.ClearTable();
    EXPECT_FALSE(LoadView(db, 0, false, filter));
}

TEST_F(ViewsTest, DamagedGroupRangesNeitherLoopNorLeaveTheTable) {
    db.ClearTable();
    // In a table of two rows, this artist range ends at 99, far past the end, and the album range
    // ends at -5, before its own start. The next record's artist range runs backwards, from 1 to
    // 0. Each record must still appear once as an artist and once as an album.
    db.Records().Append(Track("A", "Alb", "t0", Views({0}), 0, 99, 0, -5));
    db.Records().Append(Track("B", "Alb", "t1", Views({0}), 1, 0, 1, 1));
    const std::optional<LoadedView> view = LoadView(db, 0, false, filter);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->nodes, (QList<ViewNode>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
}

TEST_F(ViewsTest, NoCategoryViewHoldsExactlyTheRecordsWithoutCategory) {
    ASSERT_EQ(db.ViewNames()[30], "No Catg.");
    // Gives row 5 the bit of view 30 in advance; the load has to arrive at the same members
    // whether or not the bit was there.
    db.Records().SetLine(5, ReplaceField(db.Records().At(5), Views({30}), Field::LibraryViews));
    const std::optional<LoadedView> view = LoadView(db, 30, false, filter);
    ASSERT_TRUE(view);
    // Row 3 has a category; row 4 is not part of the library.
    EXPECT_EQ(Marks(), "111001");
    // Row 4 gets the bit as well, because it has no category; it merely stays unmarked since it is
    // not in the library.
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(Field(row, Field::LibraryViews)[30], row == 3 ? '0' : '1') << row;

    // The whole name is compared, without regard to case: "No Catg" fails for lack of the full
    // stop.
    for (const char* name : {"no catg.", "NO GENRE", "No Genre"})
        EXPECT_TRUE(IsComputedView(name)) << name;
    for (const char* name : {"No Catg", "Defects", "No Genres"})
        EXPECT_FALSE(IsComputedView(name)) << name;
}

TEST_F(ViewsTest, ReplaceViewWithAnEmptyResultEmptiesTheViewAndEndsTheFilter) {
    filter.FilterOn = true;
    filter.SelectNoTracks = true;
    filter.ReplaceView = true;
    const std::optional<LoadedView> view = LoadView(db, 0, false, filter);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->nodes.isEmpty());
    // Column 0 is emptied in row 4 too, although that record is not in the library.
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(Field(row, Field::LibraryViews)[0], '0') << row;
    EXPECT_EQ(Field(5, Field::LibraryViews)[1], '1');  // other views untouched
    EXPECT_TRUE(view->filter_switched_off);
    EXPECT_FALSE(filter.FilterOn);
    EXPECT_FALSE(filter.ReplaceView);
    // The memberships have changed, so a save is now due, unlike after a plain load.
    EXPECT_EQ(db.State().SaveCountdown, SaveDelaySeconds);

    // The next load shows the emptied view with the filter off.
    EXPECT_TRUE(LoadView(db, 0, false, filter)->nodes.isEmpty());
}

TEST_F(ViewsTest, AddToViewAddsTheFilterResult) {
    filter.FilterOn = true;
    filter.WholeLibrary = true;
    filter.OnlineOnly = false;
    filter.SearchWords = true;
    // The search ignores case and finds row 3, which is not in view 0; WholeLibrary lets the
    // filter look beyond the view.
    filter.FilterWords = "T3";
    filter.AddToView = true;
    LoadView(db, 0, false, filter);
    EXPECT_FALSE(filter.AddToView);
    // The first load stored the result and ended the request. This one shows the enlarged view:
    // rows 0, 2 and 5 as before plus row 3, hence artists A, B and D.
    const std::optional<LoadedView> view = LoadView(db, 0, false, filter);
    EXPECT_EQ(Marks(), "101101");
    EXPECT_EQ(view->artists, 3);
}

TEST_F(ViewsTest, ToggleTrackSelectedStatusPutsTheRowInAndOut) {
    LoadView(db, 0, true, filter);
    // The arguments are row and view, and the return value is the new state. Mark and membership
    // change together, while the bit of view 1 stays as it was.
    EXPECT_TRUE(ToggleTrackSelectedStatus(db, 1, 0));
    EXPECT_EQ(Field(1, Field::ViewMark), "1");
    EXPECT_EQ(Field(1, Field::LibraryViews), Views({0, 1}));
    EXPECT_FALSE(ToggleTrackSelectedStatus(db, 1, 0));
    EXPECT_EQ(Field(1, Field::ViewMark), "0");
    EXPECT_EQ(Field(1, Field::LibraryViews), Views({1}));
}

TEST_F(ViewsTest, TrackArtistModeSwapsArtistsOfRecordsWithATrackArtist) {
    db.Records().SetLine(0, ReplaceField(db.Records().At(0), "Guest", Field::TrackArtist));
    // Asking for the mode already in force changes nothing and returns false. This matters because
    // the swap undoes itself: a second one would put the artists back.
    EXPECT_FALSE(SetTrackArtistMode(db, false));
    EXPECT_TRUE(SetTrackArtistMode(db, true));
    EXPECT_EQ(Field(0, Field::AlbumArtist), "Guest");
    EXPECT_EQ(Field(0, Field::TrackArtist), "A");
    // A record without a track artist is left alone; swapping it would leave its AlbumArtist
    // empty.
    EXPECT_EQ(Field(1, Field::AlbumArtist), "A");
    EXPECT_EQ(Field(1, Field::TrackArtist), "");
    EXPECT_TRUE(db.State().TrackArtistMode);
    EXPECT_TRUE(db.State().SortRequested);
    EXPECT_EQ(status.events.back(), "mode");
    EXPECT_TRUE(SetTrackArtistMode(db, false));
    EXPECT_EQ(Field(0, Field::AlbumArtist), "A");
    EXPECT_EQ(Field(0, Field::TrackArtist), "Guest");
}

TEST_F(ViewsTest, ViewBarKeepsItsButtonsWithinTheViews) {
    ViewBar bar(db);
    EXPECT_TRUE(bar.Buttons().isEmpty());
    EXPECT_FALSE(bar.ScrollViewsLeft());
    const struct {
        int first;
        int count;
        int expected_first;
    } cases[] = {{-3, 10, 0}, {5, 10, 5}, {25, 10, 22}, {31, 1, 31}, {40, 4, 28}};
    // The first view is held between 0 and 32 minus the button count, so that the last button
    // still has a view: with 10 buttons 25 becomes 22, with 4 buttons 40 becomes 28. The panel is
    // set up before the load because this limit depends on the count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        bar.SetupViewBtnPnl(c.count * 64, 64);
        bar.LoadViewButtonBar(c.first);
        EXPECT_EQ(bar.FirstView(), c.expected_first);
        EXPECT_EQ(bar.Buttons().size(), c.count);
        EXPECT_EQ(bar.Buttons().back().view, c.expected_first + c.count - 1);
    }

    bar.SetupViewBtnPnl(640, 64);
    bar.LoadViewButtonBar(21);
    // Scrolling left moves the captions left and so raises the first view, from 21 to 22. That is
    // the limit for 10 buttons, and the second call returns false.
    EXPECT_TRUE(bar.ScrollViewsLeft());
    EXPECT_FALSE(bar.ScrollViewsLeft());
    EXPECT_EQ(bar.FirstView(), 22);
    // A wider bar still shows at most 10 buttons, from the same first view.
    bar.SetupViewBtnPnl(12 * 64, 64);
    EXPECT_EQ(bar.FirstView(), 22);
    bar.LoadViewButtonBar(1);
    EXPECT_TRUE(bar.ScrollViewsRight());
    EXPECT_FALSE(bar.ScrollViewsRight());
    EXPECT_EQ(bar.FirstView(), 0);

    bar.SetCurrentView(3);
    const QList<ViewButtonFace> faces = bar.Buttons();
    EXPECT_EQ(faces[0].caption, "~ New ~");
    EXPECT_EQ(faces[3].caption, "View 4");
    for (const ViewButtonFace& face : faces)
        EXPECT_EQ(face.current, face.view == 3) << face.view;
    EXPECT_EQ(bar.CurrentViewCaption(), "View 4");
    // The argument is a position on the bar, which equals the view here because the bar starts at
    // 0. Position 10 is past the last of the ten buttons.
    EXPECT_TRUE(bar.SelectButton(5));
    EXPECT_EQ(bar.CurrentView(), 5);
    EXPECT_FALSE(bar.SelectButton(10));
}

TEST_F(ViewsTest, ViewBarLayout) {
    // The index steps up at widths of 50 and 60 pixels; the pairs stand on both sides of each
    // limit.
    const struct {
        int width;
        int font_index;
    } fonts[] = {{30, 7}, {49, 7}, {50, 8}, {59, 8}, {60, 9}, {999, 9}};
    for (const auto& c : fonts)
        EXPECT_EQ(ViewBar::ButtonFontIndex(c.width), c.font_index) << c.width;
    // The count is the whole number of widths in the space, held between 1 and 10: 639 / 64 gives
    // 9, 2000 / 64 gives 31 and is cut to 10, 10 / 64 gives 0 and is raised to 1. A width of 0
    // must not be divided by and also gives 1.
    const struct {
        int space, width, count;
    } fits[] = {{640, 64, 10}, {639, 64, 9}, {2000, 64, 10}, {10, 64, 1}, {100, 0, 1}};
    for (const auto& c : fits)
        EXPECT_EQ(ViewBar::ButtonsThatFit(c.space, c.width), c.count) << c.space << " " << c.width;
}

TEST_F(ViewsTest, MovingAViewMovesItsNameAndItsColumn) {
    ViewBar bar(db);
    bar.LoadViewButtonBar(0);
    // The current view follows its contents: view 0 becomes 1, its neighbour 1 becomes 0, and view
    // 2 takes no part in the swap.
    const struct {
        int current_before;
        int current_after;
    } cases[] = {{0, 1}, {1, 0}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current_before);
        db.ClearTable();
        SetUp();  // fresh rows after the previous move
        // SetUp restores the rows but not the names, so names and flag are reset here; otherwise a
        // second move would swap the names back.
        db.ViewNames() = LibraryDatabase::DefaultViewNames();
        db.State().ViewNamesChanged = false;
        bar.SetCurrentView(c.current_before);

        // Shift and the right button on view 0: one place higher.
        ASSERT_TRUE(bar.MoveView(0, +1));
        EXPECT_EQ(db.ViewNames()[0], "View 2");
        EXPECT_EQ(db.ViewNames()[1], "~ New ~");
        EXPECT_EQ(Field(0, Field::LibraryViews), Views({1}));
        EXPECT_EQ(Field(1, Field::LibraryViews), Views({0}));
        // A record in both views looks the same after the swap.
        EXPECT_EQ(Field(5, Field::LibraryViews), Views({0, 1}));
        EXPECT_EQ(bar.CurrentView(), c.current_after);
        EXPECT_TRUE(db.State().ViewNamesChanged);
        EXPECT_EQ(status.events.back(), "names");
    }
    EXPECT_FALSE(bar.MoveView(0, -1));
    // The start is held at 22, so position 9 is view 31, the last. It cannot go higher, but it can
    // go down, which puts its name at 30.
    bar.LoadViewButtonBar(31);
    EXPECT_FALSE(bar.MoveView(9, +1));
    EXPECT_TRUE(bar.MoveView(9, -1));
    EXPECT_EQ(db.ViewNames()[30], "Defects");
}

TEST_F(ViewsTest, RenamingTakesOnlyANonEmptyCaption) {
    ViewBar bar(db);
    bar.LoadViewButtonBar(2);
    EXPECT_FALSE(bar.RenameView(1, ""));
    EXPECT_FALSE(db.State().ViewNamesChanged);
    // Position 1 on a bar that starts at view 2 is view 3.
    EXPECT_TRUE(bar.RenameView(1, "Rock && Roll"));
    EXPECT_EQ(db.ViewNames()[3], "Rock && Roll");
    EXPECT_TRUE(db.State().ViewNamesChanged);
    EXPECT_EQ(bar.Buttons()[1].caption, "Rock && Roll");
}

TEST_F(ViewsTest, DroppingPutsTheInViewRowsOfTheItemIntoTheView) {
    LoadView(db, 0, false, filter);  // marks rows 0, 2 and 5
    db.ViewNames()[7] = "Rock && Roll";
    ViewBar bar(db);
    // Only rows marked by the load are added. Artist A covers rows 0 to 2, of which 0 and 2 are
    // marked; album Alb1 covers rows 0 and 1, of which only 0 is. A track out of view adds
    // nothing, yet the call succeeds and shows its message. The doubled ampersand of the stored
    // name appears single in the text.
    const struct {
        const char* name;
        ViewDropSource source;
        QString members;  // rows in view 7 afterwards
        QString message;
    } cases[] = {
        {"a track", {ViewDropSource::Track, 5}, "000001", "show \"  t5\" added to \"Rock & Roll\" View"},
        {"a track out of view", {ViewDropSource::Track, 1}, "000000", "show \"  t1\" added to \"Rock & Roll\" View"},
        {"an artist", {ViewDropSource::ArtistNode, 0}, "101000", "show \"A\" added to \"Rock & Roll\" View"},
        {"an album", {ViewDropSource::AlbumNode, 0}, "100000", "show \"Alb1\" added to \"Rock & Roll\" View"},
    };
    const QStringList lines = db.Records().Lines();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the drop of the previous case. The saved lines contain the marks, so no new load
        // is needed.
        db.Records().Lines() = lines;
        ASSERT_TRUE(bar.DropOnView(c.source, 7));
        QString members;
        for (int row = 0; row < 6; ++row)
            members += Field(row, Field::LibraryViews)[7];
        EXPECT_EQ(members, c.members);
        EXPECT_EQ(status.events.back(), c.message);
    }
    // Row 6 is just past the table and view 32 just past the last view; both are refused.
    EXPECT_FALSE(bar.DropOnView({ViewDropSource::Track, 6}, 7));
    EXPECT_FALSE(bar.DropOnView({ViewDropSource::Track, 0}, 32));
}
