// The library pane's controls on the real main window: a small library file
// in "User Files", the window's own widgets, the real pane and database.
#include "library/EventLog.h"
#include "library/LibraryFilter.h"
#include "library/ModalAnswer.h"
#include "library/RecordFields.h"
#include "library/ui/AATreeView.h"
#include "library/ui/HeldButton.h"
#include "library/ui/TModalTextEdit.h"
#include "library/ui/TrackList.h"
#include "library/ui/ViewBarWidget.h"
#include "mainwindow/TMainForm.h"
#include "support/RecordLine.h"
#include "support/ScratchDir.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Ana's album "Morning" of 60 tracks (the first with the track artist Zed),
// then 80 artists of one track without an album; the last is not in view.
// Both lists outgrow their page.
constexpr int AnaTracks = 60;
// They are named B00 to B79 and take rows 60 to 139, so B79 is the one outside the view.
constexpr int OtherArtists = 80;
// 140 records, of which 139 are in the first view.
constexpr int RecordCount = AnaTracks + OtherArtists;

// Builds one record whose row number supplies both its track number and its key: row 0 gives "01"
// and "k0". The first and last arguments are the inclusive row ranges of the artist's and the
// album's group, so they must agree with where the line ends up in the file. Of the 32 view flags
// only the first can be set, so the other views are empty.
QString Line(const QString& artist, const QString& album, const QString& title, int row, int art_first,
             int art_last, int alb_first, int alb_last, bool in_view, const QString& track_artist = {}) {
    return RecordLine({{Field::AlbumArtist, artist},
                       {Field::Album, album},
                       {Field::TrackNo, QString::number(row + 1).rightJustified(2, '0')},
                       {Field::Track, title},
                       {Field::Exists, "1"},
                       {Field::ArtFi, QString::number(art_first)},
                       {Field::ArtLi, QString::number(art_last)},
                       {Field::AlbFi, QString::number(alb_first)},
                       {Field::AlbLi, QString::number(alb_last)},
                       {Field::DbKey, "k" + QString::number(row)},
                       {Field::LibraryViews, (in_view ? "1" : "0") + QString(31, '0')},
                       {Field::Categories, QString(32, '0')},
                       {Field::TrackArtist, track_artist},
                       {Field::PlayTime, "60000"},
                       {Field::Online, "1"},
                       {Field::EndTime, "-1"},
                       {Field::DrvType, "3"}});
}

// Writes the header line and then the records in row order, because the group ranges inside them
// are row numbers. Ana's 60 rows all carry the range 0 to 59, and each other artist's range is its
// own single row. Row 1 is the only title "Sun", which gives the filter test exactly one hit, and
// row 0 alone has the track artist Zed, which gives the artist-mode test its marker.
QByteArray Library() {
    QStringList lines = {"DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t"};
    for (int i = 0; i < AnaTracks; ++i)
        lines << Line("Ana", "Morning", i == 1 ? "Sun" : "Dew " + QString::number(i), i, 0, AnaTracks - 1, 0,
                      AnaTracks - 1, true, i == 0 ? "Zed" : "");
    for (int a = 0; a < OtherArtists; ++a) {
        const int row = AnaTracks + a;
        // The number is padded to two digits, so a = 0 becomes B00 on row 60 and a = 79 becomes
        // B79 on row 139.
        lines << Line(QString("B%1").arg(a, 2, 10, QChar('0')), "", "Bark", row, row, row, row, row,
                      a != OtherArtists - 1);
    }
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// A play list that notes the add and play calls as text in the order they come. The other calls
// leave no trace, so a test comparing calls sees only those two kinds.
class RecordingPlayList : public PlayListTarget {
public:
    QStringList calls;
    // Both ends are included, so adding 3 to 5 reports 3 items.
    int AddItemsToPlayList(const QString&, int first, int last, int) override {
        calls << QString("add %1-%2").arg(first).arg(last);
        return last - first + 1;
    }
    void RemoveItemsFromPlayList(const QString&, int, int) override {}
    void ClearPlayList() override {}
    void SetAppendMode(bool) override {}
    void SetResetCurrentEntry(bool) override {}
    void StopPlayingCurrentTrack() override {}
    void PlayNextTrack() override {}
    void PlayTrackNow(int row) override { calls << "play " + QString::number(row); }
    QString LoadedTrackKey() const override { return {}; }
};

// Gives each test a fresh main window over its own scratch folder with the 140-record library
// loaded. The log path and the filter settings are globals, so they are set before the window
// exists and reset after it is gone.
class LibraryPaneWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLogPath = scratch.file("EventLog.txt");
        LibraryFilter = LibraryFilterSettings{};
        // The library file has to be there before LoadView below. The window is sized and shown
        // first too, since the scroll tests depend on real page sizes.
        scratch.write("User Files/Velorand.db", Library());
        form = std::make_unique<TMainForm>(scratch.path());
        form->resize(800, 600);
        form->show();
        ASSERT_TRUE(form->LoadView());
    }
    void TearDown() override {
        // The window goes first, while the log path still points into the scratch folder.
        form.reset();
        LibraryFilter = LibraryFilterSettings{};
        EventLogPath.clear();
    }

    LibraryPane& Pane() { return form->Pane(); }
    // Looks at top-level nodes only, so an album with the same caption doesn't count as an artist.
    bool HasArtist(const QString& name) {
        for (int i = 0; i < Pane().Tree().Count(); ++i)
            if (Pane().GetNodeData(i).level == 0 && Pane().GetNodeData(i).caption == name)
                return true;
        return false;
    }
    // Takes the first node with this caption at whatever level, or -1. An index is good only until
    // the tree is loaded again, so look it up anew after a reload.
    int NodeNamed(const QString& name) {
        for (int i = 0; i < Pane().Tree().Count(); ++i)
            if (Pane().GetNodeData(i).caption == name)
                return i;
        return -1;
    }
    // The button names tell which way the captions move, not the view number: the "right" button
    // goes back to lower views and the "left" one goes on to higher views.
    HeldButton* ViewsBack() { return form->ViewBarControl()->ScrollViewsRightBtn(); }
    HeldButton* ViewsOn() { return form->ViewBarControl()->ScrollViewsLeftBtn(); }

    // Declared before the window so that the folder outlives it.
    ScratchDir scratch;
    std::unique_ptr<TMainForm> form;
};

TEST_F(LibraryPaneWindowTest, RightClickOnAViewButtonRenamesTheViewInPlace) {
    QPushButton* button = form->ViewBarControl()->ViewButton(1);
    // Taken in screen coordinates, because the editor's position is checked against it at the end.
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    struct Case {
        const char* name;
        QString typed;
        Qt::Key key;
        bool locked;
        QString stored;
    };
    // A button reads a single & as a shortcut mark, so the name is stored with it doubled. In the
    // cases that keep the old name, the typed text must leave no trace.
    const Case cases[] = {
        {"enter takes the name in caption form", "Rock & Roll", Qt::Key_Return, false, "Rock && Roll"},
        {"escape keeps the old name", "Jazz", Qt::Key_Escape, false, "View 2"},
        {"F2 keeps the old name", "Jazz", Qt::Key_F2, false, "View 2"},
        {"locked caption editing shows no editor", "", Qt::Key_Return, true, "View 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the same name, shown on the button and with the changed flag
        // cleared, so the flag checked below can come only from this case's rename.
        form->Database().ViewNames()[1] = "View 2";
        form->ShowViewNames();
        form->Database().State().ViewNamesChanged = false;
        form->CaptionEditingLocked = c.locked;
        QString shown;
        // Has to be in place before the right click, which doesn't return while the modal editor
        // is open. With caption editing locked no editor appears, the handler never runs and shown
        // stays empty.
        ModalAnswer answer([&](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>("TextEdit");
            ASSERT_NE(edit, nullptr);
            shown = edit->text();
            QTest::keyClicks(edit, c.typed);  // the whole text is selected: typing replaces it
            QTest::keyClick(edit, c.key);
        });
        QTest::mouseClick(button, Qt::RightButton);
        EXPECT_EQ(answer.Seen(), !c.locked);
        EXPECT_EQ(shown, c.locked ? "" : "View 2");
        EXPECT_EQ(form->Database().ViewNames()[1], c.stored);
        EXPECT_EQ(button->text(), c.stored);
        // Only a rename that was taken marks the names as changed; leaving the editor by Escape or
        // F2 does not.
        EXPECT_EQ(form->Database().State().ViewNamesChanged, c.stored != "View 2");
    }
    // Laid over the caption: 2 pixels right, 7 down, 6 narrower than the button.
    const TModalTextEdit* editor = form->CaptionEditor();
    EXPECT_EQ(editor->EditLeft, corner.x() + 2);
    EXPECT_EQ(editor->EditTop, corner.y() + 7);
    EXPECT_EQ(editor->EditWidth, button->width() - 6);
    // The right click was on the second button, and the current view is still the first.
    EXPECT_EQ(form->CurrentViewBtn()->text(), "~ New ~");
}

TEST_F(LibraryPaneWindowTest, StepMethodsScrollTheViewBarAndTheLists) {
    ViewBar& bar = form->Views();
    QPushButton* first = form->ViewBarControl()->ViewButton(0);
    ASSERT_EQ(bar.FirstView(), 0);
    form->ScrollViewsRight();  // not below view 0
    EXPECT_EQ(bar.FirstView(), 0);
    form->ScrollViewsLeft();
    // The bar moved on by one, so its first button now shows view index 1, which is called "View
    // 2".
    EXPECT_EQ(bar.FirstView(), 1);
    EXPECT_EQ(first->text(), "View 2");
    // More steps than there are positions, so the bar must stop at its end by itself.
    for (int i = 0; i < LibraryViewCount; ++i)
        form->ScrollViewsLeft();
    EXPECT_EQ(bar.FirstView(), LibraryViewCount - bar.ButtonCount());  // the last button shows view 31
    form->ScrollViewsRight();
    EXPECT_EQ(bar.FirstView(), LibraryViewCount - bar.ButtonCount() - 1);

    struct Case {
        const char* name;
        ScrolledList list;
        LibraryListView* view;
    };
    const Case cases[] = {{"tree", ScrolledList::ArtistAlbumTree, form->AATree()},
                          {"track list", ScrolledList::TrackList, form->Tracks()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QScrollBar* bar_of_list = c.view->verticalScrollBar();
        const int page = bar_of_list->pageStep();
        // Leaves room for one row plus one page, so the forward steps below aren't cut short by
        // the end of the list.
        ASSERT_GT(bar_of_list->maximum(), page + 1);  // the fixture outgrows the list
        bar_of_list->setValue(0);
        // The first flag means up and the second a whole page. With a page of 20 the top row goes
        // 0, 1, 21, 20, 0, and the last step up stays at 0 yet still returns true.
        EXPECT_TRUE(form->ScrollListStep(c.list, false, false));
        EXPECT_EQ(c.view->TopRow(), 1);
        EXPECT_TRUE(form->ScrollListStep(c.list, false, true));
        EXPECT_EQ(c.view->TopRow(), 1 + page);
        EXPECT_TRUE(form->ScrollListStep(c.list, true, false));
        EXPECT_EQ(c.view->TopRow(), page);
        EXPECT_TRUE(form->ScrollListStep(c.list, true, true));
        EXPECT_EQ(c.view->TopRow(), 0);
        EXPECT_TRUE(form->ScrollListStep(c.list, true, false));
        EXPECT_EQ(c.view->TopRow(), 0);
    }
    // These two lists are not scrolled here, and the false result tells the caller so.
    EXPECT_FALSE(form->ScrollListStep(ScrolledList::PlayList, false, false));
    EXPECT_FALSE(form->ScrollListStep(ScrolledList::SavedLists, false, false));
}

TEST_F(LibraryPaneWindowTest, HeldButtonsHandTheirRepeatToTheTimer) {
    QStringList held;
    // With this callback set, a press only reports itself and scrolls nothing. The text holds the
    // button's code, the delay, 1 for page steps and the repeat interval.
    form->HeldButtonDown = [&](int code, int delay, bool page, int interval) {
        held << QString("down %1 %2 %3 %4").arg(code).arg(delay).arg(page).arg(interval);
    };
    form->HeldButtonUp = [&] { held << "up"; };
    struct Case {
        const char* name;
        QPushButton* button;
        Qt::MouseButton mouse;
        Qt::KeyboardModifiers modifiers;
        QString down;
    };
    // Each direction of each list has its own code: 1 and 2 for the view bar, 11 and 12 for the
    // tree, 13 and 14 for the track list. Shift or the right mouse button asks for pages, which
    // changes the third number from 0 to 1.
    const Case cases[] = {
        {"views back", ViewsBack(), Qt::LeftButton, {}, "down 1 4 0 0"},
        {"views on", ViewsOn(), Qt::LeftButton, {}, "down 2 4 0 0"},
        {"tree up", form->ListScrollButton(ScrolledList::ArtistAlbumTree, true), Qt::LeftButton, {}, "down 11 4 0 0"},
        {"tree down by pages with shift", form->ListScrollButton(ScrolledList::ArtistAlbumTree, false),
         Qt::LeftButton, Qt::ShiftModifier, "down 12 4 1 0"},
        {"track list up by pages with the right button", form->ListScrollButton(ScrolledList::TrackList, true),
         Qt::RightButton, {}, "down 13 4 1 0"},
        {"track list down", form->ListScrollButton(ScrolledList::TrackList, false), Qt::LeftButton, {},
         "down 14 4 0 0"},
    };
    // Starting at row 3 leaves room both ways, so a stray step up would show as well as a stray
    // step down.
    form->AATree()->verticalScrollBar()->setValue(3);
    form->Tracks()->verticalScrollBar()->setValue(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        held.clear();
        // Press and release are sent apart to show that "down" comes with the press and "up" not
        // before the release.
        QTest::mousePress(c.button, c.mouse, c.modifiers);
        EXPECT_EQ(held, QStringList{c.down});
        QTest::mouseRelease(c.button, c.mouse, c.modifiers);
        EXPECT_EQ(held, QStringList({c.down, "up"}));
    }
    // The timer makes the steps, so nothing moved.
    EXPECT_EQ(form->Views().FirstView(), 0);
    EXPECT_EQ(form->AATree()->TopRow(), 3);
    EXPECT_EQ(form->Tracks()->TopRow(), 3);

    // A held button whose panel is disabled (as at power-down) never sees its release.
    held.clear();
    QTest::mousePress(form->ListScrollButton(ScrolledList::ArtistAlbumTree, true), Qt::LeftButton);
    // Disabling the panel must itself report "up"; otherwise the repeat would go on with nothing
    // to end it.
    form->LibraryViewPanel()->setEnabled(false);
    EXPECT_EQ(held, QStringList({"down 11 4 0 0", "up"}));
}

TEST_F(LibraryPaneWindowTest, DraggedItemsOverAViewBarScrollButtonRepeatItUntilTheyLeave) {
    QStringList held;
    form->HeldButtonDown = [&](int code, int delay, bool page, int interval) {
        held << QString("down %1 %2 %3 %4").arg(code).arg(delay).arg(page).arg(interval);
    };
    form->HeldButtonUp = [&] { held << "up"; };
    QMimeData item;
    // The library's own MIME type is what makes the drag count. The other drag carries a track key
    // as plain text and must be ignored.
    item.setData(LibraryItemMimeType, EncodeLibraryItem({ViewDropSource::Track, 0}));
    QMimeData other;
    other.setText("k0");
    const QPoint inside(4, 4);

    QDragEnterEvent foreign(inside, Qt::CopyAction, &other, Qt::LeftButton, {});
    // The events go straight to the button, so no real drag, with its own blocking loop, is
    // needed.
    QApplication::sendEvent(ViewsOn(), &foreign);
    EXPECT_TRUE(held.isEmpty());

    QDragEnterEvent enter(inside, Qt::CopyAction, &item, Qt::LeftButton, {});
    QApplication::sendEvent(ViewsOn(), &enter);
    // A drag repeats with delay 3 and interval 3, where a mouse press gives 4 and 0.
    EXPECT_EQ(held, QStringList{"down 2 3 0 3"});
    QDragLeaveEvent leave;
    QApplication::sendEvent(ViewsOn(), &leave);
    EXPECT_EQ(held, QStringList({"down 2 3 0 3", "up"}));

    // A drop on a scroll button ends the scrolling and does nothing else.
    held.clear();
    // Kept from before the drop, to show that the dropped track's view flags don't change.
    const QString views_before = GetField(form->Database().Records().At(0), Field::LibraryViews);
    QDragEnterEvent again(inside, Qt::CopyAction, &item, Qt::LeftButton, {});
    QApplication::sendEvent(ViewsBack(), &again);
    QDropEvent drop(QPointF(inside), Qt::CopyAction, &item, Qt::LeftButton, {});
    QApplication::sendEvent(ViewsBack(), &drop);
    EXPECT_EQ(held, QStringList({"down 1 3 0 3", "up"}));
    // The drop stays unaccepted, as the scroll button takes no items.
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(GetField(form->Database().Records().At(0), Field::LibraryViews), views_before);
}

// HeldButtonDown is not set here, so the buttons must make the step themselves, exactly one for
// each click.
TEST_F(LibraryPaneWindowTest, WithoutTheTimerAClickMakesOneStep) {
    struct Case {
        const char* name;
        QPushButton* button;
        Qt::MouseButton mouse;
        std::function<int()> position;
        int moved;
    };
    // Read before any click, as the page case expects the tree to move by just this many rows.
    const int tree_page = form->AATree()->verticalScrollBar()->pageStep();
    // The cases build on each other: a step back needs the step on before it, since a list at its
    // start can't move up. The views go 0, 1, 0, and with a page of 20 the tree's top row goes 0,
    // 1, 21, 20.
    const Case cases[] = {
        {"views on", ViewsOn(), Qt::LeftButton, [&] { return form->Views().FirstView(); }, 1},
        {"views back", ViewsBack(), Qt::LeftButton, [&] { return form->Views().FirstView(); }, -1},
        {"tree down", form->ListScrollButton(ScrolledList::ArtistAlbumTree, false), Qt::LeftButton,
         [&] { return form->AATree()->TopRow(); }, 1},
        {"tree down a page", form->ListScrollButton(ScrolledList::ArtistAlbumTree, false), Qt::RightButton,
         [&] { return form->AATree()->TopRow(); }, tree_page},
        {"tree up", form->ListScrollButton(ScrolledList::ArtistAlbumTree, true), Qt::LeftButton,
         [&] { return form->AATree()->TopRow(); }, -1},
        {"track list down", form->ListScrollButton(ScrolledList::TrackList, false), Qt::LeftButton,
         [&] { return form->Tracks()->TopRow(); }, 1},
        {"track list up", form->ListScrollButton(ScrolledList::TrackList, true), Qt::LeftButton,
         [&] { return form->Tracks()->TopRow(); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = c.position();
        QTest::mouseClick(c.button, c.mouse);
        EXPECT_EQ(c.position(), before + c.moved);
    }
}

TEST_F(LibraryPaneWindowTest, EditViewButtonSwitchesViewEditMode) {
    QPushButton* button = form->EditViewBtn();
    EXPECT_FALSE(form->ViewEditMode());
    // One less than all records, because B79 is outside the view.
    EXPECT_EQ(Pane().Stats().tracks, RecordCount - 1);
    EXPECT_FALSE(HasArtist("B79"));

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(form->ViewEditMode());
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(form->LibraryStatusLED(), ViewEditLed);
    // Every record shows, marked whether it is in the view.
    EXPECT_EQ(Pane().Stats().tracks, RecordCount);
    EXPECT_TRUE(HasArtist("B79"));

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(form->ViewEditMode());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(form->LibraryStatusLED(), ViewLoadedLed);
    EXPECT_EQ(Pane().Stats().tracks, RecordCount - 1);
}

TEST_F(LibraryPaneWindowTest, FilterOnOffButtonSwitchesTheFilterAndReloads) {
    EXPECT_FALSE(form->FilterBtn()->isEnabled());  // no run connected the filter window
    LibraryFilter.SearchWords = true;
    // Matches the title "Sun" of row 1 although the case differs.
    LibraryFilter.FilterWords = "SUN";
    QPushButton* button = form->FilterOnOffBtn();

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(LibraryFilter.FilterOn);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(form->LibraryStatusLED(), FilterOnLed);
    // The list holds row numbers, so this is the one record "Sun".
    EXPECT_EQ(Pane().Tracks().Rows(), QList<int>{1});
    EXPECT_EQ(Pane().Tracks().Header(), "View = ~ New ~ :  Filter Result = 1 Tracks");

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(LibraryFilter.FilterOn);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(form->LibraryStatusLED(), ViewLoadedLed);
    // The list returns to Ana's 60 tracks, not to all 139 of the view.
    EXPECT_EQ(Pane().Tracks().Count(), AnaTracks);

    // A load that writes the result into the view switches the filter off, and the button shows it.
    LibraryFilter.ReplaceView = true;
    // The words set above are still in force, so the result is again row 1 alone. It becomes the
    // view's new content: row 0 loses its first view flag and row 1 keeps it.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(LibraryFilter.FilterOn);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(GetField(form->Database().Records().At(0), Field::LibraryViews).left(1), "0");
    EXPECT_EQ(GetField(form->Database().Records().At(1), Field::LibraryViews).left(1), "1");
}

TEST_F(LibraryPaneWindowTest, ArtistModeButtonsSwitchOnlyWhenTheModeChangesAndNothingIsUnsaved) {
    QPushButton* album_artist = form->ByAlbumArtistBtn();
    QPushButton* track_artist = form->ByTrackArtistBtn();
    bool unsaved = false;
    // Reads the local variable by reference, so each step below decides whether edits count as
    // unsaved.
    form->TrackSettingsUnsaved = [&] { return unsaved; };
    struct Step {
        const char* name;
        QPushButton* button;
        bool unsaved;
        bool track_mode;
    };
    // The mode carries over from step to step. The fourth step asks for album artists while edits
    // are unsaved and must leave track mode on; the fifth makes the same click with nothing
    // unsaved and gets the change.
    const Step steps[] = {
        {"album artist is the start mode", album_artist, false, false},
        {"to track artists", track_artist, false, true},
        {"track artists again changes nothing", track_artist, false, true},
        {"unsaved track edits keep the mode", album_artist, true, true},
        {"back to album artists", album_artist, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        unsaved = s.unsaved;
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_EQ(form->Database().State().TrackArtistMode, s.track_mode);
        EXPECT_EQ(track_artist->isChecked(), s.track_mode);
        EXPECT_EQ(album_artist->isChecked(), !s.track_mode);
        // The first track's artists are swapped, and the view reloaded sorted.
        EXPECT_EQ(HasArtist("Zed"), s.track_mode);
        // The statistics speak of albums only while the tree is grouped by album artist.
        EXPECT_EQ(form->LibraryStatsLabel()->text().contains("Album"), !s.track_mode);
    }
}

TEST_F(LibraryPaneWindowTest, DoubleClickOnATrackPlaysIt) {
    RecordingPlayList play_list;
    form->SetPlayList(&play_list);
    TrackList* list = form->Tracks();
    const QPoint row_one = list->RowRect(1).center();  // off the icon: a single press adds nothing
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row_one);
    // The whole list is compared, so an extra "add" from the first press of the double click would
    // fail here.
    EXPECT_EQ(play_list.calls, QStringList{"play 1"});
    EXPECT_EQ(Pane().Tracks().Selected(), 1);

    play_list.calls.clear();
    // With this off, the same double click must not reach the play list.
    Pane().TrackDoubleClickAllowed = false;
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row_one);
    EXPECT_TRUE(play_list.calls.isEmpty());
    // The play list is a local and the window lives on until TearDown, so the window must let go
    // of it here.
    form->SetPlayList(nullptr);
}

TEST_F(LibraryPaneWindowTest, TreeF24ActsAsSpace) {
    const int ana = NodeNamed("Ana");
    ASSERT_GE(ana, 0);
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_F24}) {
        SCOPED_TRACE(key == Qt::Key_F24 ? "F24" : "Space");
        // Selected anew for each key, so both work on the same node. The state is compared with
        // the one before the press, as the first key leaves the node toggled for the second.
        Pane().Tree().Select(ana);
        const bool expanded = Pane().Tree().IsExpanded(ana);
        QTest::keyClick(form->AATree(), key);
        EXPECT_NE(Pane().Tree().IsExpanded(ana), expanded);
        // With Shift: the all-albums setting.
        const bool all = Pane().AAExpanded;
        QTest::keyClick(form->AATree(), key, Qt::ShiftModifier);
        EXPECT_NE(Pane().AAExpanded, all);
        // The second press puts the setting back, so the next key and the part after the loop
        // start from the same state.
        QTest::keyClick(form->AATree(), key, Qt::ShiftModifier);
    }
    // In view-edit mode it takes the node's tracks out of the view.
    form->EditViewBtnClick();
    // Switching the mode loads the tree again, so Ana's index is looked up anew.
    Pane().Tree().Select(NodeNamed("Ana"));
    QTest::keyClick(form->AATree(), Qt::Key_F24);
    // The first and the last of Ana's rows, 0 and 59, are checked to show that the key acts on the
    // node's whole range and not on one track.
    EXPECT_EQ(GetField(form->Database().Records().At(0), Field::ViewMark), "0");
    EXPECT_EQ(GetField(form->Database().Records().At(AnaTracks - 1), Field::LibraryViews).left(1), "0");
}

TEST_F(LibraryPaneWindowTest, AvailabilityRefreshReachesThePlayList) {
    // The callback is still unset, and the call must cope with that.
    form->RefreshAvailabilityIcons();  // no play list yet: only the lists redraw
    int refreshed = 0;
    form->RefreshPlayListIcons = [&] { ++refreshed; };
    form->RefreshAvailabilityIcons();
    // Exactly one call for one refresh; the earlier refresh is not made up for later.
    EXPECT_EQ(refreshed, 1);
}

}  // namespace
