// The skinned main window offscreen on screens of given sizes: its layouts,
// full screen and back, dimming, the skinned controls by name, and the list
// scroll bars following their lists.
#include "library/EventLog.h"
#include "library/LibraryViews.h"
#include "library/ui/AATreeView.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/bitmaplist/TMMBitmapList.h"
#include "mainwindow/skin/DefaultSkin.h"
#include "mainwindow/skin/SkinColors.h"
#include "library/RecordFields.h"
#include "mainwindow/WindowFixtures.h"
#include "support/RecordLine.h"
#include "support/ScratchDir.h"

#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One artist per row with one album of one track, so that the tree has rows rows.
QByteArray Library(int rows) {
    QStringList lines = {"DBV021\ta\tView Names\t" + LibraryDatabase::DefaultViewNames().join('\t') + "\tEnd\t"};
    for (int i = 0; i < rows; ++i) {
        const QString n = QString::number(i);
        QString line = TrackLine("Title", "k" + n, "/music/" + n + ".mp3");
        // The number is padded to three digits, as in "Artist 007", so that sorting by text gives
        // the same order as sorting by number.
        line = ReplaceField(line, QString("Artist %1").arg(i, 3, 10, QChar('0')), Field::AlbumArtist);
        // Includes AlbLi itself and relies on the fields from ArtFi to AlbLi having consecutive
        // numbers.
        for (int field = Field::ArtFi; field <= Field::AlbLi; ++field)
            line = ReplaceField(line, n, field);
        lines << line;
    }
    // join puts CRLF between the lines only, so the last one gets its own here.
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

class SkinnedWindowTest : public ::testing::Test {
protected:
    // EventLogPath outlives the fixture. It is pointed at the scratch directory for one test and
    // cleared afterwards, so that a later test does not log into this one's directory.
    SkinnedWindowTest() { EventLogPath = scratch_.file("EventLog.txt"); }
    ~SkinnedWindowTest() override { EventLogPath.clear(); }

    std::unique_ptr<TMainForm> Window(QRect screen, QRect work_area) {
        auto window = std::make_unique<TMainForm>(scratch_.path());
        // Fixed screen and work area make the layouts independent of the machine running the test.
        // The lambda copies both rectangles because the window keeps it after this function has
        // returned.
        window->Frame().SetScreenSource([screen, work_area] { return ScreenGeometry{screen, work_area}; });
        return window;
    }
    // Gives the column just past the child's right edge in window coordinates, so a child that
    // ends with the window gives exactly the window's width.
    static int Right(QWidget* child) { return child->mapTo(child->window(), QPoint(child->width(), 0)).x(); }

    // A window made in a test body is destroyed before this member, so the directory it was given
    // lasts as long as it does.
    ScratchDir scratch_;
};

TEST_F(SkinnedWindowTest, EachLayoutPlacesThePlayerPanelAndTheHeaders) {
    struct Row {
        int width, screen, window_width, player_left, right_bitmap, slot_count, view_btn_width;
    };
    // A requested width falls to the widest layout that is not wider: 799 gives 640, 1023 gives
    // 800, and 1024 is met exactly.
    for (const Row& row : {Row{799, 1280, 640, -54, 2, 1, 267}, Row{1023, 1280, 800, -43, 84, 2, 459},
                           Row{1024, 1280, 1024, 0, 2, 3, 651}}) {
        SCOPED_TRACE(row.width);
        auto window = Window(QRect(0, 0, row.screen, 1024), QRect(0, 0, row.screen, 990));
        SkinnedFrame& frame = window->Frame();
        // 700 is none of the three layout widths, so SetWidth has a change to make in every row.
        // The height of 600 is used in the geometry check below.
        window->setGeometry(0, 0, 700, 600);
        window->show();
        frame.SetWidth(row.width);
        EXPECT_EQ(window->width(), row.window_width);
        EXPECT_EQ(frame.NormalWidth, row.window_width);
        EXPECT_EQ(frame.PlayerPnl()->x(), row.player_left);
        // The panel keeps its 1024 pixels in every layout. Narrow windows show a part of it,
        // shifted left by player_left.
        EXPECT_EQ(frame.PlayerPnl()->width(), 1024);
        // The left end piece stands at the window's edge even when the panel behind it starts at
        // -54 or -43.
        EXPECT_EQ(frame.PlayerLeftPnl()->mapTo(window.get(), QPoint()).x(), 0);
        EXPECT_EQ(Right(frame.PlayerRightPnl()), row.window_width) << "the right end piece ends the window";
        EXPECT_EQ(frame.PlayerRightPnl()->BitmapIndex(), row.right_bitmap);
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(frame.VisualPanel(slot)->isVisible(), slot < row.slot_count) << slot;
        EXPECT_EQ(frame.ViewBtnPnl()->width(), row.view_btn_width);
        // One pixel stays free between the view buttons and the edge piece of the library header.
        EXPECT_EQ(Right(frame.ViewBtnPnl()), row.window_width - frame.LibHdrRtEdgePnl()->width() - 1);
        // isVisibleTo asks about the label within its header alone, so a hidden parent further up
        // does not affect the answer.
        EXPECT_EQ(frame.PLTotalTimePnl()->isVisibleTo(frame.PlayListHdrPnl()), row.window_width >= 800);
        EXPECT_EQ(frame.LibraryMasterPanel()->geometry(),
                  QRect(0, frame.PlayerPnl()->height(), row.window_width, 600 - frame.PlayerPnl()->height()));

        // The panel draws the skin's bitmap, shifted with the panel.
        const QImage shot = window->grab().toImage();
        const QImage panel = frame.Skins().GetBitmap(SkinBitmapNo::PlayerPnl).Image();
        // In the 640 layout player_left is -54, so window column 300 must show column 354 of the
        // bitmap.
        EXPECT_EQ(shot.pixelColor(300, 100), panel.pixelColor(300 - row.player_left, 100));
    }
}

TEST_F(SkinnedWindowTest, WidthsTheScreenCannotTakeChangeNothing) {
    auto window = Window(QRect(0, 0, 800, 600), QRect(0, 0, 800, 570));
    SkinnedFrame& frame = window->Frame();
    frame.SetWidth(800);
    ASSERT_EQ(window->width(), 800);
    frame.SetWidth(1024);
    EXPECT_EQ(window->width(), 800) << "no 1024 layout on a screen of 800";
    EXPECT_EQ(frame.PlayerPnl()->x(), -43);

    // The width button from 1024 on this screen gives 600, thus 640.
    frame.NormalWidth = 1024;
    frame.WidthBtnClick();
    EXPECT_EQ(window->width(), 640);
    EXPECT_EQ(frame.TrackListPanelWidth(), 275);

    // A skin that forbids width changes keeps its width, and full screen with it.
    frame.AllowWidthChange = false;
    // This screen took the 800 layout at the start of the test, so AllowWidthChange is the one
    // thing that can hold the width at 640 here.
    frame.SetWidth(800);
    EXPECT_EQ(window->width(), 640);
    frame.SetFullScreen();
    EXPECT_FALSE(frame.FullScreen());
}

TEST_F(SkinnedWindowTest, FullScreenAndBackToTheNormalBounds) {
    auto window = Window(QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 990));
    SkinnedFrame& frame = window->Frame();
    window->show();
    window->setGeometry(50, 40, 800, 500);
    frame.SetWidth(800);
    frame.SetHeight(500);
    SkinBitmapButton* toggle = frame.ToggleSizeBtn();
    // The button's picture tells the state: glyph 0 while the window has its normal size, glyph 1
    // in full screen.
    EXPECT_EQ(toggle->GlyphIndex(), 0);

    toggle->click();
    EXPECT_TRUE(frame.FullScreen());
    // The left edge is (1280 - 1024) / 2 = 128. The height of 990 comes from the work area, not
    // from the screen's 1024.
    EXPECT_EQ(window->geometry(), QRect(128, 0, 1024, 990)) << "centred at the top, down to the work area";
    // The second click needs this value: overwriting it with 1024 would lose the way back to the
    // 800 layout.
    EXPECT_EQ(frame.NormalWidth, 800) << "full screen keeps the normal width";
    EXPECT_EQ(toggle->GlyphIndex(), 1);

    toggle->click();
    EXPECT_FALSE(frame.FullScreen());
    EXPECT_EQ(window->geometry(), QRect(50, 40, 800, 500));
    EXPECT_EQ(toggle->GlyphIndex(), 0);

    // Ctrl+E's centring becomes the normal place.
    frame.SetCenter();
    // The window leaves 1280 - 800 = 480 columns free, and half of them are on its left.
    EXPECT_EQ(window->pos(), QPoint(240, 248));
    EXPECT_EQ(frame.NormalLeft, 240);
    EXPECT_EQ(frame.NormalTop, 248);
}

TEST_F(SkinnedWindowTest, DimmingHalvesOnceAndRestores) {
    auto window = Window(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740));
    SkinnedFrame& frame = window->Frame();
    SkinPanel* total = frame.PLTotalTimePnl();
    const QColor bright = total->FontColor();
    ASSERT_EQ(bright, frame.SkinFontColour());
    int calls = 0;
    // The callback counts real changes of state, so the counts below show whether a repeated call
    // was passed on.
    frame.AddColourUser([&calls](bool) { ++calls; });

    frame.AppDeActivated();
    // The second call must have no effect. Halving again would leave a quarter of the colour, and
    // doubling once could not bring that back.
    frame.AppDeActivated();
    EXPECT_TRUE(frame.Dimmed());
    EXPECT_EQ(total->FontColor(), ChangeOneColor(bright, true)) << "dimmed once";
    EXPECT_EQ(calls, 1);
    frame.AppActivated();
    EXPECT_FALSE(frame.Dimmed());
    // Compared with the round trip and not with bright itself, because halving drops the remainder
    // and an odd component comes back one lower.
    EXPECT_EQ(total->FontColor(), ChangeOneColor(ChangeOneColor(bright, true), false));
    EXPECT_EQ(calls, 2);
}

TEST_F(SkinnedWindowTest, TheSkinnedControlsAreFoundByTheirNames) {
    auto window = Window(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740));
    struct Row {
        const char* name;
        SkinClass skin_class;
    };
    const Row rows[] = {
        {"PlayerPnl", SkinClass::PanelFill},       {"PlayerLeftPnl", SkinClass::PanelFill},
        {"PlayerRightPnl", SkinClass::PanelFill},  {"VisualPanel1", SkinClass::PanelFill},
        {"VisualPanel3", SkinClass::PanelFill},    {"LibraryHdrPnl", SkinClass::PanelFill},
        {"LibHdrRtEdgePnl", SkinClass::PanelFill}, {"PlayListHdrPnl", SkinClass::PanelFill},
        {"LibraryMasterPanel", SkinClass::Panel},  {"PlaylistMasterPanel", SkinClass::Panel},
        {"PLTotalTracksPnl", SkinClass::Panel},    {"PLTotalTimePnl", SkinClass::Panel},
        {"SaveNamePnl", SkinClass::Panel},         {"MinimiseBtn", SkinClass::BitmapButton},
        {"ToggleSizeBtn", SkinClass::BitmapButton}, {"PlaySelectedBtn", SkinClass::BitmapButton},
        {"NoDupsBtn", SkinClass::BitmapButton},    {"AAUpBtn", SkinClass::BitmapButton},
        {"SLDnBtn", SkinClass::BitmapButton},      {"AASlider", SkinClass::BitmapSlider},
        {"TrackSlider", SkinClass::BitmapSlider},  {"PlayListSlider", SkinClass::BitmapSlider},
        {"SavedListSlider", SkinClass::BitmapSlider}, {"TrackSliderMPnl", SkinClass::Panel},
        {"TPFT", SkinClass::PanelFill},            {"SLFB", SkinClass::PanelFill},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SkinControl* control = FindSkinControl(window.get(), row.name);
        // ASSERT ends the test here because the next line uses the pointer.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Class(), row.skin_class);
        // Rows of class Panel are left out of this check. The others must point to the frame's own
        // list, compared by address, so that they all draw from the same bitmaps.
        if (row.skin_class != SkinClass::Panel) {
            EXPECT_EQ(control->BitmapList(), &window->Frame().Skins());
        }
    }
    // The scroll buttons carry their repeat codes.
    for (const auto& [name, code] : {std::pair{"AAUpBtn", 11}, std::pair{"TLDnBtn", 14}, std::pair{"PLUpBtn", 15},
                                     std::pair{"SLDnBtn", 18}}) {
        SCOPED_TRACE(name);
        // In these samples the up buttons have odd codes and the down buttons even ones. Two
        // buttons sharing a code could not be told apart by it.
        EXPECT_EQ(FindSkinControl(window.get(), name)->Tag2, code);
    }
    EXPECT_EQ(window->Frame().Skins().Count(), SkinBitmapNo::Count);
}

// A mouse event at a point of the window, sent to a control of it.
void SendMouse(QWidget* control, QEvent::Type type, QPoint window_point, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QWidget* window = control->window();
    // Callers give window coordinates, which are converted with the control's place at this
    // moment. A control or window that has moved between two events is thus hit where it is now.
    const QPointF local = control->mapFrom(window, window_point);
    QMouseEvent event(type, local, QPointF(window->mapToGlobal(window_point)), button, buttons, keys);
    // sendEvent goes straight to the control and returns after it has been handled, so a test can
    // check the result on its next line.
    QCoreApplication::sendEvent(control, &event);
}

TEST_F(SkinnedWindowTest, TheWindowMovesByItsPlayerPanelAndSnapsAtItsEdges) {
    auto window = Window(QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 990));
    SkinnedFrame& frame = window->Frame();
    window->setGeometry(20, 30, 800, 600);
    frame.SetWidth(800);
    window->show();
    QWidget* panel = frame.PlayerPnl();
    const QPoint grip(300, 120);  // a plain part of the player panel
    SendMouse(panel, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    QWidget* client = frame.ClientArea();
    // The window moves with the pointer: 8 left, 20 down.
    const QPoint pressed_at = window->mapToGlobal(grip);
    // The local point stays at the grip, because the window travels with the pointer, and the
    // global point alone shifts by (-8, 20). The window goes from (20, 30) to (12, 50).
    QMouseEvent move(QEvent::MouseMove, QPointF(panel->mapFrom(window.get(), grip)),
                     QPointF(pressed_at + QPoint(-8, 20)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &move);
    EXPECT_EQ(window->pos(), QPoint(12, 50));
    SendMouse(panel, QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
    // While the button is held the window stands at 12 as dragged, and the snap comes with the
    // release. The top edge of 50 is left alone.
    EXPECT_EQ(window->pos(), QPoint(0, 50)) << "a left edge of 12 snaps to 0";
    // The place is stored after the snap, so the normal left is 0 and not 12.
    EXPECT_EQ(frame.NormalLeft, 0);
    EXPECT_EQ(frame.NormalTop, 50);

    // Dragging the right edge to 700 in the 800 layout snaps to 640.
    frame.StartUpOver = true;
    window->activateWindow();
    // The edge steps below need an active window, so the test stops here if activation does not
    // come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // A move with no button held, three pixels inside the right edge of 800, is enough to show the
    // sizing cursor.
    SendMouse(client, QEvent::MouseMove, QPoint(797, 300), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window->cursor().shape(), Qt::SizeHorCursor);
    SendMouse(client, QEvent::MouseButtonPress, QPoint(797, 300), Qt::LeftButton, Qt::LeftButton);
    SendMouse(client, QEvent::MouseMove, QPoint(700, 300), Qt::NoButton, Qt::LeftButton);
    // During the drag the width follows the pointer freely, even to a width that is no layout. The
    // release picks 640, the widest layout not above 700.
    EXPECT_EQ(window->width(), 700);
    SendMouse(client, QEvent::MouseButtonRelease, QPoint(700, 300), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(window->width(), 640);
    EXPECT_EQ(frame.PlayerPnl()->x(), -54);
    // After the snap the edge is at 640 and the pointer's 700 lies outside it, so the sizing
    // cursor must be gone.
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SkinnedWindowTest, SkinObjectsFollowThePointerWithCtrlShiftAndTheRightButton) {
    auto window = Window(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740));
    window->show();
    SkinBitmapButton* button = window->Frame().MinimiseBtn();
    const QPoint start = button->pos();
    const QPoint at = button->mapTo(window.get(), QPoint(4, 4));
    const Qt::KeyboardModifiers keys = Qt::ControlModifier | Qt::ShiftModifier;
    // No press is sent: a move with the right button held and both keys down begins the drag, and
    // this first one sets the reference point without moving anything.
    SendMouse(button, QEvent::MouseMove, at, Qt::NoButton, Qt::RightButton, keys);
    SendMouse(button, QEvent::MouseMove, at + QPoint(5, 3), Qt::NoButton, Qt::RightButton, keys);
    SendMouse(button, QEvent::MouseMove, at + QPoint(9, 1), Qt::NoButton, Qt::RightButton, keys);
    // The offsets count from the first point, so the button ends at (9, 1) from its start and not
    // at the sum of both moves, (14, 4).
    EXPECT_EQ(button->pos(), start + QPoint(9, 1));
    // Without Shift it is an ordinary move.
    SendMouse(button, QEvent::MouseMove, at + QPoint(20, 20), Qt::NoButton, Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(button->pos(), start + QPoint(9, 1));
    // The player panel itself never moves so.
    QWidget* panel = window->Frame().PlayerPnl();
    const QPoint panel_at = panel->pos();
    // Two moves are needed for the check to mean anything, as the first would only set the
    // reference point.
    SendMouse(panel, QEvent::MouseMove, QPoint(300, 120), Qt::NoButton, Qt::RightButton, keys);
    SendMouse(panel, QEvent::MouseMove, QPoint(310, 130), Qt::NoButton, Qt::RightButton, keys);
    EXPECT_EQ(panel->pos(), panel_at);
}

TEST_F(SkinnedWindowTest, TheMaintenancePanelOpensFromUnderTheFirstSlotWithItsCaptionsWhole) {
    auto window = Window(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740));
    window->show();
    MaintenancePanel* panel = window->MaintBtnsPnl();
    panel->SetCaptions();
    SkinPanelFill* cover = window->Frame().VisualPanel(0);
    // The panel lies exactly beneath the first slot, so hiding that one cover is all it takes to
    // reveal it.
    EXPECT_EQ(panel->geometry(), cover->geometry());
    EXPECT_TRUE(cover->isVisible());
    window->Frame().Button("OpenMaintPanelBtn")->click();
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(panel->IsOpen());
    for (int i = 0; i < MaintButtonCount; ++i) {
        QPushButton* button = panel->Button(i);
        SCOPED_TRACE(button->objectName().toStdString());
        QStyleOptionButton option;
        option.initFrom(button);
        // The style's contents rectangle is what remains for the caption inside the button's
        // frame, which is less than the button's own size.
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // Measured in a 1000 by 1000 area so that the button does not limit the result. Line
        // breaks in a caption still count, so the height covers all of its lines.
        const QRect text = button->fontMetrics().boundingRect(QRect(QPoint(), QSize(1000, 1000)), Qt::AlignCenter,
                                                              button->text());
        EXPECT_LE(text.width(), contents.width());
        EXPECT_LE(text.height(), contents.height());
    }
    // The same button closes the panel again, and the cover returns to its place.
    window->Frame().Button("OpenMaintPanelBtn")->click();
    EXPECT_TRUE(cover->isVisible());
}

TEST_F(SkinnedWindowTest, AListsSliderHidesWhileItFitsAndFollowsItsScrolling) {
    // The window uses the scratch directory as its own, so the icon files and the library have to
    // be there before it is made.
    for (const QString name : {"ListIcons1.bmp", "StateIcons1.bmp"})
        ASSERT_TRUE(QFile::copy(QString(VELORAND_DATA) + "/" + name, scratch_.file(name)));
    scratch_.write("User Files/Velorand.db", Library(3));
    auto window = Window(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740));
    SkinnedFrame& frame = window->Frame();
    // The height of 500 is chosen between the two libraries: three rows fit in the tree and eighty
    // do not.
    window->setGeometry(0, 0, 1024, 500);
    window->show();
    ASSERT_TRUE(window->LoadView());
    SkinBitmapSlider* slider = frame.Slider(SliderNo::AASlider);
    // The slider is hidden through the panel around it, so the parent's visibility is checked.
    EXPECT_FALSE(slider->parentWidget()->isVisible()) << "three rows fit";

    // The database is closed before its file is replaced, and LoadView then reads the eighty
    // artists from the new one.
    window->DbFile().CloseDatabase();
    scratch_.write("User Files/Velorand.db", Library(80));
    ASSERT_TRUE(window->LoadView());
    ASSERT_TRUE(slider->parentWidget()->isVisible()) << "eighty rows do not";
    QScrollBar* bar = window->AATree()->verticalScrollBar();
    // A scroll bar's maximum is the row count less one page, so adding the page step gives all the
    // rows back.
    const int rows = bar->maximum() + bar->pageStep();
    // The slider counts twentieths of a pixel: the rows that do not fit, times the row height,
    // times 20.
    EXPECT_EQ(slider->Max(), (rows - bar->pageStep()) * frame.RowHeight * 20);

    // The list scrolls: the slider follows; the slider is dragged: the list follows.
    bar->setValue(10);
    EXPECT_EQ(slider->Position(), 10 * frame.RowHeight * 20);
    // Tag holds the top row itself, so it can be compared with the scroll bar without any
    // conversion.
    EXPECT_EQ(slider->Tag, 10);
    // The thumb is located after the scroll to row 10, as its place from before would no longer be
    // under the press.
    const QPoint thumb = slider->ThumbRect().center();
    QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
    // Built by hand so that the event says the left button is held while the pointer goes 40
    // pixels down.
    QMouseEvent move(QEvent::MouseMove, QPointF(thumb + QPoint(0, 40)), slider->mapToGlobal(QPointF(thumb + QPoint(0, 40))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, thumb + QPoint(0, 40));
    // How many rows 40 pixels cover depends on the slider's size, so the test asks for movement
    // and for list and slider to agree, not for one exact row.
    EXPECT_GT(bar->value(), 10);
    EXPECT_EQ(bar->value(), slider->Tag);

    // A click below the thumb pages down.
    const int before = bar->value();
    // Two pixels above the lower end, which lies below the thumb while the list is not at its end.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::ShiftModifier, QPoint(slider->width() / 2, slider->height() - 2));
    // A full page may reach past the last row, so the expected value is held at the maximum.
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), before + bar->pageStep()));
    // The position is again a whole number of rows, even if the drag before left the thumb between
    // two of them.
    EXPECT_EQ(slider->Position(), bar->value() * frame.RowHeight * 20);
}

}  // namespace
