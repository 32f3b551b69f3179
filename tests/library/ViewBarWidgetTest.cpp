/*
 * Drives a ViewBarWidget with synthetic mouse events and drop data, then checks both ends:
 * captions, visibility and geometry of the buttons on one side, the ViewBar and the records of the
 * LibraryDatabase on the other. The widget displays state that the bar holds, so a test that
 * changes the bar directly calls Recaption before it reads a caption. Callbacks handed to the
 * widget take the place of the surrounding window and count or log their calls.
 */
#include "DatabaseFixture.h"
#include "QtPrinters.h"
#include "library/LibraryDatabase.h"
#include "library/RecordFields.h"
#include "library/ui/ViewBarWidget.h"

#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ViewBarWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ViewMark "1" makes the row count as shown in the loaded view. No test here runs
        // LoadView, so without it the drop test would have no row to add.
        db.Records().Append(RecordLine({{Field::Exists, "1"},
                                        {Field::DbKey, "K1"},
                                        {Field::LibraryViews, "10" + QString(30, '0')},
                                        {Field::ViewMark, "1"}}));
        widget.resize(2 * 16 + 10 * 64, 24);
        widget.show();
        // The panel is set up first because its width decides how many buttons the bar lists;
        // Recaption comes last and brings the bar's result onto the buttons.
        widget.SetupViewBtnPnl();
        bar.LoadViewButtonBar(0);
        widget.Recaption();
        widget.SetFocusTree([this] { ++tree_focused; });
        widget.SetViewSelected([this] { ++views_loaded; });
    }

    // db, bar and widget are each built from the member before, so this order of declaration must
    // stay.
    RecordingStatusView status;
    LibraryDatabase db{status};
    ViewBar bar{db};
    ViewBarWidget widget{bar};
    int tree_focused = 0;
    int views_loaded = 0;
};

}  // namespace

TEST_F(ViewBarWidgetTest, ShowsAsManyButtonsAsFit) {
    EXPECT_EQ(widget.ViewButton(0)->text(), "~ New ~");
    EXPECT_EQ(widget.ViewButton(9)->text(), "View 10");
    EXPECT_TRUE(widget.ViewButton(0)->property("current").toBool());
    EXPECT_FALSE(widget.ViewButton(1)->property("current").toBool());

    // Room for five buttons and 10 pixels over, which do not make a sixth. Starting at view 25,
    // the last shown button (index 4) is view 29, whose default name counts from one: "View 30".
    widget.resize(2 * 16 + 5 * 64 + 10, 24);
    widget.SetupViewBtnPnl();
    bar.LoadViewButtonBar(25);
    widget.Recaption();
    EXPECT_EQ(bar.ButtonCount(), 5);
    for (int i = 0; i < MaxViewButtons; ++i)
        EXPECT_EQ(widget.ViewButton(i)->isHidden(), i >= 5) << i;
    EXPECT_EQ(widget.ViewButton(4)->text(), "View 30");
    EXPECT_EQ(widget.ScrollViewsLeftBtn()->x(), 16 + 5 * 64);
}

TEST_F(ViewBarWidgetTest, ClicksSelectMoveAndRename) {
    QTest::mousePress(widget.ViewButton(4), Qt::LeftButton);
    QTest::mouseRelease(widget.ViewButton(4), Qt::LeftButton);
    EXPECT_EQ(bar.CurrentView(), 4);
    EXPECT_EQ(views_loaded, 1);
    EXPECT_TRUE(widget.ViewButton(4)->property("current").toBool());

    // Shift with the right button moves view 0 one place higher.
    QTest::mousePress(widget.ViewButton(0), Qt::RightButton, Qt::ShiftModifier);
    QTest::mouseRelease(widget.ViewButton(0), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(widget.ViewButton(1)->text(), "~ New ~");
    // The move swaps the first two characters of the membership string, "10" to "01", so the
    // record stays in the same view at its new place.
    EXPECT_EQ(GetField(db.Records().At(0), Field::LibraryViews).left(2), "01");
    EXPECT_EQ(tree_focused, 1);

    // A right click renames through the caption editor.
    struct Call {
        int left, width, top;
        QString text;
    };
    QList<Call> calls;
    QString answer = "Party && More";
    widget.SetCaptionEditor([&](int left, int width, int top, const QFont&, const QString& text) {
        calls.append({left, width, top, text});
        return answer;
    });
    QPushButton* button = widget.ViewButton(2);
    QTest::mousePress(button, Qt::RightButton);
    EXPECT_TRUE(button->isDown());
    QTest::mouseRelease(button, Qt::RightButton);
    EXPECT_FALSE(button->isDown());
    ASSERT_EQ(calls.size(), 1);
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(calls[0].left, corner.x() + 2);
    EXPECT_EQ(calls[0].top, corner.y() + 7);
    EXPECT_EQ(calls[0].width, 58);
    EXPECT_EQ(calls[0].text, "View 3");
    EXPECT_EQ(db.ViewNames()[2], "Party && More");
    EXPECT_EQ(button->text(), "Party && More");
    EXPECT_EQ(tree_focused, 2);

    // An empty answer keeps the old name, and the tree does not get the focus a further time.
    answer.clear();
    QTest::mousePress(button, Qt::RightButton);
    EXPECT_EQ(db.ViewNames()[2], "Party && More");
    EXPECT_EQ(tree_focused, 2);
}

TEST_F(ViewBarWidgetTest, ScrollButtonsRepeatThroughTheTimer) {
    bar.LoadViewButtonBar(3);
    widget.Recaption();
    QTest::mouseClick(widget.ScrollViewsRightBtn(), Qt::LeftButton);
    EXPECT_EQ(bar.FirstView(), 2);
    EXPECT_EQ(widget.ViewButton(0)->text(), "View 3");

    QStringList repeat;
    widget.SetRepeatHooks(
        [&](int code, int delay, bool page, int interval) {
            repeat.append(QString("start %1 %2 %3 %4").arg(code).arg(delay).arg(page).arg(interval));
            return true;
        },
        [&] { repeat.append("stop"); });
    // With the hooks set, the click starts and stops the repeat but makes no step itself. The
    // first view stays 2 until ScrollViewsLeft is called, which raises it to 3.
    QTest::mouseClick(widget.ScrollViewsLeftBtn(), Qt::LeftButton);
    QTest::mouseClick(widget.ScrollViewsLeftBtn(), Qt::RightButton);  // no paging on the bar
    EXPECT_EQ(repeat, (QStringList{"start 2 4 0 0", "stop"}));
    EXPECT_EQ(bar.FirstView(), 2);  // the timer makes the steps
    widget.ScrollViewsLeft();
    EXPECT_EQ(bar.FirstView(), 3);
}

TEST_F(ViewBarWidgetTest, DropsOnAViewButtonAddTheItem) {
    EXPECT_EQ(DecodeLibraryItem(EncodeLibraryItem({ViewDropSource::AlbumNode, 12}))->row, 12);
    for (const char* bad : {"", "track", "track x", "track -1", "song 1", "track 1 2"})
        EXPECT_FALSE(DecodeLibraryItem(bad)) << bad;

    QMimeData mime;
    // Refused because of its type, although the text is written like an item.
    mime.setData("text/plain", "track 0");
    EXPECT_FALSE(widget.ViewButtonDragDrop(5, &mime));
    mime.setData(LibraryItemMimeType, EncodeLibraryItem({ViewDropSource::Track, 0}));
    EXPECT_TRUE(widget.ViewButtonDragDrop(5, &mime));
    EXPECT_EQ(GetField(db.Records().At(0), Field::LibraryViews).left(6), "100001");
    // The record has no title, so just the two spaces put before a track title remain between the
    // quotes.
    EXPECT_EQ(status.events.back(), "show \"  \" added to \"View 6\" View");
}
