/*
 * Checks the list model and its view on top of a real play list. Changes made to the list reach
 * the model as row updates or resets, and keys pressed in the view act on the list through the
 * selected lines. The last test lets the choice of the next track mark a line and expects the view
 * to select it and scroll to it, although the choice is never given the view.
 */
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/LibraryVolumes.h"
#include "library/RecordFields.h"
#include "player/MainSettings.h"
#include "player/NextTrack.h"
#include "player/PlayList.h"
#include "player/PlayerState.h"
#include "player/RandomSource.h"
#include "player/ui/PlayListModel.h"
#include "player/ui/PlayListView.h"
#include "PlayListFakes.h"
#include "PlayerFakes.h"
#include "support/ScratchDir.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PlayListViewTest : public ::testing::Test, protected PlayListRig {
protected:
    PlayListViewTest() : model(list), view(model) {
        // Each line has track number 2 and 65 seconds, shown as "02" in the title and "1:05", so
        // the row number and the key tell the lines apart.
        for (const char* key : {"A", "B", "C", "D"})
            db.Records().Append(RecordLine({{Field::AlbumArtist, QString("Artist ") + key},
                                            {Field::Album, "Album"},
                                            {Field::TrackNo, "2"},
                                            {Field::Track, QString("Title ") + key},
                                            {Field::DbKey, key},
                                            {Field::ViewMark, "1"},
                                            {Field::PlayTime, "65000"}}));
        db.RebuildKeyIndex();
        list.AddItemsToPlayList("View", 0, 3, 0);
        // Collects the lines the view asks to play; no track is really started.
        view.SetPlaySelected([this](int line) { played.append(line); });
    }
    QString Keys() const {
        QString keys;
        for (const PlayListEntry& entry : list.Entries())
            keys += entry.key;
        return keys;
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&view, Qt::Key(key), mods); }

    // The view is built on the model and the model on the list of the rig, so the model must stay
    // declared before the view.
    PlayListModel model;
    PlayListView view;
    QList<int> played;
};

TEST_F(PlayListViewTest, RowsShowTheLinesAndFollowTheirChanges) {
    ASSERT_EQ(model.rowCount(), 4);
    // The first column has no text. The line number counts from one, so row 1 shows "2".
    const QStringList row{"", "2", "Artist B", "Album", "02  Title B", "1:05", "B"};
    for (int column = 0; column < PlayListModel::ColumnCount; ++column)
        EXPECT_EQ(model.index(1, column).data().toString(), row[column]) << column;
    EXPECT_EQ(model.index(1, 0).data(PlayListModel::KeyRole).toString(), "B");

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    list.CurrentEntry = 2;
    list.SetState(2, PlayingState);
    // One marked line gives one update for its row, not a reset that would lose selection and
    // scroll place.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_TRUE(model.index(2, 1).data(Qt::FontRole).value<QFont>().bold());
    // CurrentEntry is a plain field, so setting it sends no signal; the model looks at it each
    // time the font is asked for.
    list.CurrentEntry = 0;
    EXPECT_FALSE(model.index(2, 1).data(Qt::FontRole).value<QFont>().bold()) << "marked playing, not current";
    list.CurrentEntry = 2;
    EXPECT_EQ(model.index(2, 0).data(PlayListModel::StateRole).toInt(), PlayingState);
    list.RemoveItemsFromPlayList("A", 0, 0);
    // Removing a line changes the rows below it too, and is told as a single reset.
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(PlayListViewTest, KeysActOnTheSelectedLinesOnly) {
    Key(Qt::Key_Delete);
    Key(Qt::Key_Space);
    EXPECT_EQ(Keys(), "ABCD") << "no selection, nothing happens";

    view.SelectLine(1);
    Key(Qt::Key_Space);
    EXPECT_EQ(list.Entries()[1].state, PlayedState);
    // The selection travels with the moved line, so the next key press acts on B again: up to 0,
    // then down twice to 2.
    Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Keys(), "BACD");
    EXPECT_EQ(view.CurrentLine(), 0);
    Key(Qt::Key_Down, Qt::ControlModifier);
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Keys(), "ACBD");
    Key(Qt::Key_Return);
    EXPECT_EQ(played, QList<int>{2});
    Key(Qt::Key_Delete);
    EXPECT_EQ(Keys(), "ACD");
    EXPECT_EQ(view.CurrentLine(), 2) << "the line now at the deleted place is selected";
    // With Shift the whole list is cleared, not just the selected line.
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(PlayListViewTest, PlayingLineIsScrolledToAndSelected) {
    for (int i = 0; i < 200; ++i) {
        const QString key = QString("K%1").arg(i);
        // On a fixed disk without its file: the choice marks the line, then finds it unplayable.
        db.Records().Append(RecordLine({{Field::Track, key},
                                        {Field::DbKey, key},
                                        {Field::ViewMark, "1"},
                                        {Field::FileName, "/gone/" + key},
                                        {Field::DrvType, "3"}}));
    }
    db.RebuildKeyIndex();
    list.AddItemsToPlayList("More", 4, 203, 0);
    view.resize(300, 120);
    view.show();
    // The rectangle is measured from the viewport's corner, so a line scrolled out of sight
    // doesn't meet the viewport.
    const auto visible = [this](int line) {
        return view.viewport()->rect().intersects(view.visualRect(model.index(line, 0)));
    };
    ASSERT_FALSE(visible(150));

    LibraryVolumes volumes(db);
    PlayerState state;
    MainSettings settings;
    NoWaitHost host;
    TwisterRandom random(5);
    NextTrackChoice choice(db, volumes, list, player, state, settings, host, random);
    // A selection elsewhere, which the playing line has to replace.
    view.SelectLine(3);
    list.ResetCurrentEntry = false;
    list.EndOfPlayList = false;
    list.CurrentEntry = 149;
    // The result is -1 because the file is gone, but the line was marked before that was found
    // out, and the view follows the mark.
    EXPECT_EQ(choice.GetNextTrackToPlay(), -1);
    EXPECT_EQ(list.Entries()[150].state, PlayingState);
    EXPECT_EQ(view.SelectedLines(), QList<int>{150});
    EXPECT_TRUE(visible(150));
    EXPECT_EQ(player.titles, QList<int>{db.FindRecordByKey("K146")}) << "the titles of the line's record";

    // Asks for a library record directly instead of the next line.
    choice.DirectRecord = db.FindRecordByKey("K10");
    choice.GetNextTrackToPlay();
    EXPECT_TRUE(view.SelectedLines().isEmpty()) << "a track-list record is not on the play list";

    // A rebuilt list shows the loaded track's line once the view has taken the new lines.
    view.scrollToTop();
    player.loaded_key = "K150";
    list.NoDupsButtonClick();
    const int line = list.LocateItemInPlayList(0, "K150");
    EXPECT_EQ(view.SelectedLines(), QList<int>{line});
    EXPECT_TRUE(visible(line));
}

}  // namespace
