/*
 * Drives the artist and album tree and the track list as real widgets: synthetic clicks and keys
 * go in, and results are read back from the pane both widgets share and from a play list that logs
 * text. Click points are worked out from the widgets' own row and icon rectangles, so size and
 * icons are set before any click. The pane has to load its view before the widgets are refreshed.
 * One test uses no clicks and checks how the icon strips load from the data folder.
 */
#include "DatabaseFixture.h"
#include "QtPrinters.h"
#include "library/LibraryPane.h"
#include "library/LibraryViews.h"
#include "support/ScriptedMessageDialog.h"
#include "library/ui/AATreeView.h"
#include "library/ui/ListIcons.h"
#include "library/ui/TrackList.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Logs just additions and clears, both in one list, so a test can see that a clear came before an
// addition. The remaining calls are ignored.
class CountingPlayList : public PlayListTarget {
public:
    QStringList added;
    int AddItemsToPlayList(const QString& name, int first, int last, int) override {
        // An entry reads name, first record, last record: "Two 2-2" is the album Two, holding
        // record 2 alone.
        added.append(QString("%1 %2-%3").arg(name).arg(first).arg(last));
        return 1;
    }
    void RemoveItemsFromPlayList(const QString&, int, int) override {}
    void ClearPlayList() override { added.append("clear"); }
    void SetAppendMode(bool) override {}
    void SetResetCurrentEntry(bool) override {}
    void StopPlayingCurrentTrack() override {}
    void PlayNextTrack() override {}
    void PlayTrackNow(int) override {}
    QString LoadedTrackKey() const override { return {}; }
};

class LibraryListsWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The rows are already in sorted order, so the sort at load leaves "a" to "d" at records 0
        // to 3, the numbers the tests expect.
        const char* rows[][4] = {{"Alpha", "One", "01", "a"}, {"Alpha", "One", "02", "b"},
                                 {"Alpha", "Two", "01", "c"}, {"Beta", "Three", "01", "d"}};
        for (int i = 0; i < 4; ++i)
            db.Records().Append(TrackRecord(rows[i][0], rows[i][1], rows[i][2], rows[i][3],
                                            "K" + QString::number(i)));
        db.LoadDefaultViewNames();
        // No database is opened from disk, so its state is set by hand. This must come before
        // LoadView, which does the requested sort.
        db.State().DatabaseOpen = true;
        db.State().SortRequested = true;
        db.RebuildKeyIndex();
        ASSERT_TRUE(pane.LoadView());
        icons = LoadIconStrip(QString(VELORAND_DATA) + "/ListIcons1.bmp", 16);
        for (LibraryListView* view : {static_cast<LibraryListView*>(&tree), static_cast<LibraryListView*>(&list)}) {
            // 400 pixels is wide enough for the time column, which disappears at 320.
            view->resize(400, 200);
            view->SetIcons(icons);
            view->show();
        }
        // The widgets were constructed while the table was still empty, so they have to pick up
        // the loaded view here.
        tree.Reload();
        list.Redraw();
    }

    QPoint IconCentre(const AATreeView& view, int row) const { return view.IconRect(row).center(); }
    QPoint TextPoint(const LibraryListView& view, int row) const {
        return view.RowRect(row).center();
    }

    RecordingStatusView status;
    LibraryDatabase db{status};
    ScriptedMessageDialog dialog;
    CountingPlayList play_list;
    LibraryPane pane{db, dialog, &play_list};
    // Both widgets are built on the pane and must stay declared after it, so that they are
    // destroyed first.
    AATreeView tree{pane};
    TrackList list{pane};
    QList<QPixmap> icons;
};

TEST_F(LibraryListsWidgetTest, IconStripsLoadWithBlueTransparent) {
    struct Case {
        int setting, size, list_count;
    };
    // Setting 7 is outside the three sizes and is expected to fall back to 16 pixels.
    for (const Case& c : {Case{1, 16, 39}, Case{2, 24, 39}, Case{3, 32, 39}, Case{7, 16, 39}}) {
        SCOPED_TRACE(c.setting);
        const QString folder = QString(VELORAND_DATA) + "/";
        EXPECT_EQ(ListIconPixels(c.setting), c.size);
        const QList<QPixmap> list_icons = LoadIconStrip(folder + ListIconFileName(c.setting), c.size);
        EXPECT_EQ(list_icons.size(), c.list_count);
        EXPECT_EQ(LoadIconStrip(folder + StateIconFileName(c.setting), c.size).size(), StateIconCount);
        ASSERT_FALSE(list_icons.isEmpty());
        // Icon 0 is blank: wholly transparent; the full gauge 8 is not.
        EXPECT_EQ(list_icons[0].toImage().pixelColor(c.size / 2, c.size / 2).alpha(), 0);
        // The sample point lies in the lower middle of the icon; at size 16 it is (8, 12).
        EXPECT_EQ(list_icons[8].toImage().pixelColor(c.size / 2, c.size - c.size / 4).alpha(), 255);
    }
    EXPECT_TRUE(LoadIconStrip(QString(VELORAND_DATA) + "/NoSuchIcons.bmp", 16).isEmpty());
}

TEST_F(LibraryListsWidgetTest, TreeRowsClicksAndKeys) {
    // Rows: Alpha, Beta; collapsed.
    ASSERT_EQ(tree.NodeAtRow(0), 0);
    EXPECT_EQ(pane.GetNodeData(tree.NodeAtRow(1)).caption, "Beta");
    // A row past the last visible node gives -1, not a stale node.
    EXPECT_EQ(tree.NodeAtRow(2), -1);

    // A click off the icon expands Alpha and lists its tracks.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, TextPoint(tree, 0));
    // The rows are now Alpha, One, Two, Beta, so Beta has moved from row 1 to row 3.
    EXPECT_EQ(pane.GetNodeData(tree.NodeAtRow(1)).caption, "One");
    EXPECT_EQ(pane.GetNodeData(tree.NodeAtRow(3)).caption, "Beta");
    EXPECT_EQ(pane.Tracks().Count(), 3);
    EXPECT_TRUE(play_list.added.isEmpty());

    // Album icons are indented.
    EXPECT_EQ(tree.IconRect(1).left(), AATreeView::Indent);
    // A click on the icon does two jobs: it adds the album to the play list, and it selects the
    // album and lists its single track.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, IconCentre(tree, 2));
    EXPECT_EQ(play_list.added, QStringList({"Two 2-2"}));
    EXPECT_EQ(pane.Tree().Selected(), tree.NodeAtRow(2));
    EXPECT_EQ(pane.Tracks().Rows(), QList<int>({2}));

    // Down moves the selection to Beta; Shift+Enter replaces the play list with it.
    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_EQ(pane.GetNodeData(pane.Tree().Selected()).caption, "Beta");
    play_list.added.clear();
    QTest::keyClick(&tree, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(play_list.added, QStringList({"clear", "Beta 3-3"}));
}

TEST_F(LibraryListsWidgetTest, TrackListClicksAndFocus) {
    ASSERT_EQ(pane.Tracks().Rows(), QList<int>({0, 1, 2}));
    // With nothing selected, gaining focus must choose row 0, or the keys would have no row to
    // start from. The focus event is sent directly, so the test does not depend on the window
    // being active.
    pane.Tracks().Select(-1);
    QFocusEvent focus_in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&list, &focus_in);
    EXPECT_EQ(pane.Tracks().Selected(), 0);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, TextPoint(list, 1));
    EXPECT_EQ(pane.Tracks().Selected(), 1);
    EXPECT_TRUE(play_list.added.isEmpty());
    // Choosing a track also starts the delayed highlighting of its album in the tree.
    EXPECT_TRUE(pane.HighlightPending());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.IconRect(2).center());
    EXPECT_EQ(pane.Tracks().Selected(), 2);
    EXPECT_EQ(play_list.added, QStringList({"c 2-2"}));
    // Up goes from row 2 to row 1, which is why Return then adds "b".
    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(play_list.added.last(), "b 1-1");
    // The navigation keys stay within the rows (a page here is longer than the list).
    const struct {
        Qt::Key key;
        int row;
    } moves[] = {{Qt::Key_End, 2}, {Qt::Key_Down, 2}, {Qt::Key_Home, 0}, {Qt::Key_Up, 0},
                 {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 0}};
    // The moves run on from one another: End reaches row 2 and Down stays there, Home reaches 0
    // and Up stays there, then the page keys jump to either end.
    for (const auto& m : moves) {
        SCOPED_TRACE(m.key);
        QTest::keyClick(&list, m.key);
        EXPECT_EQ(pane.Tracks().Selected(), m.row);
    }

    // The time column shows only beyond 320 pixels.
    EXPECT_GT(list.TimeColumn(), 0);
    // Exactly 320 pixels is already too narrow, which pins the limit as "more than 320".
    list.resize(320, 200);
    EXPECT_EQ(list.TimeColumn(), 0);
}

}  // namespace
