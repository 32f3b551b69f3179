// The skinned window's geometry rules: layouts by width, the play-list header,
// snapping after drags, centring, full-screen bounds and the width button.
#include "mainwindow/skin/WindowLayout.h"

#include <gtest/gtest.h>

namespace {

// A width takes the widest layout it reaches, and one below 640 still gets the 640 layout. No
// layout is given when the screen is narrower than the layout asks for.
TEST(WindowLayoutTest, AWidthChoosesItsLayoutWhenTheScreenAllowsIt) {
    struct Row {
        int width, screen;
        std::optional<int> layout;
        int player_left = 0, right_bitmap = 0, track_list_max = 0, slot_count = 0, view_btn = 0, sort = 0;
    };
    // The rows stand on both sides of each limit, 799 and 800, 1023 and 1024. The last one is
    // refused although the screen is just as wide. Rows without a layout leave the other figures
    // at 0, as they aren't compared.
    const Row rows[] = {
        {600, 1024, 640, -54, 2, 320, 1, 267, 117},
        {799, 1024, 640, -54, 2, 320, 1, 267, 117},
        {800, 1024, 800, -43, 84, 500, 2, 459, 110},
        {1023, 1024, 800, -43, 84, 500, 2, 459, 110},
        {1024, 1024, 1024, 0, 2, 700, 3, 651, 119},
        {1280, 1280, 1024, 0, 2, 700, 3, 651, 119},
        {1024, 800, std::nullopt},
        {10000, 10000, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " on " << row.screen);
        const std::optional<WidthLayout> layout = LayoutForWidth(row.width, row.screen);
        // Fatal, because the lines below read both optionals and may do so just when the two
        // agree.
        ASSERT_EQ(layout.has_value(), row.layout.has_value());
        if (!layout)
            continue;
        EXPECT_EQ(layout->normal_width, *row.layout);
        EXPECT_EQ(layout->player_left, row.player_left);
        EXPECT_EQ(layout->right_bitmap, row.right_bitmap);
        EXPECT_EQ(layout->track_list_max, row.track_list_max);
        EXPECT_EQ(layout->visual_slots, row.slot_count);
        EXPECT_EQ(layout->view_btn_width, row.view_btn);
        EXPECT_EQ(layout->button_panel_left[0], row.sort);
    }
}

TEST(WindowLayoutTest, ThePlayListHeaderFollowsTheWidth) {
    struct Row {
        int width, group;
        bool totals;
        int tracks, time;
    };
    // From 800 to 1024 the totals move by the full 224 pixels, 344 to 568 and 398 to 622, and so
    // stay 54 apart. The group moves by 108. A width of 10000 gives an empty header.
    const Row rows[] = {{640, 119, false, 0, 0},   {799, 119, false, 0, 0},   {800, 130, true, 344, 398},
                        {1024, 238, true, 568, 622}, {9999, 238, true, 568, 622}, {10000, 0, false, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        const PlayListHeaderLayout header = PlayListHeaderFor(row.width);
        EXPECT_EQ(header.group_left, row.group);
        EXPECT_EQ(header.totals_shown, row.totals);
        // Hidden totals have no meaningful place, so their positions are compared just when they
        // are shown.
        if (row.totals) {
            EXPECT_EQ(header.tracks_left, row.tracks);
            EXPECT_EQ(header.time_left, row.time);
        }
    }
}

TEST(WindowLayoutTest, DragsSnapToALayoutAndToTheScreenEdges) {
    // In the 800 layout the second slot ends the 640 range at 698 - 43 + 64 = 719.
    struct Row {
        int width, player_left, snapped;
    };
    // The upper limit moves with the player's left: 900 - 43 = 857 in the 800 layout, and 900 when
    // the left is 0. One pixel less gives the narrower layout in each pair.
    for (const Row& row : {Row{700, -43, 640}, Row{718, -43, 640}, Row{719, -43, 800}, Row{730, -43, 800},
                           Row{856, -43, 800}, Row{857, -43, 1024}, Row{900, 0, 1024}, Row{899, 0, 800}}) {
        SCOPED_TRACE(row.width);
        EXPECT_EQ(SnapDraggedWidth(row.width, row.player_left), row.snapped);
    }
    // An edge up to 15 pixels inside the screen goes to 0 and 16 stays. An edge beyond the screen
    // comes back to 0 however far out it is.
    for (const auto& [edge, snapped] : {std::pair{12, 0}, std::pair{15, 0}, std::pair{16, 16}, std::pair{-30, 0}}) {
        SCOPED_TRACE(edge);
        EXPECT_EQ(SnapEdge(edge), snapped);
    }
}

TEST(WindowLayoutTest, CentringAndFullScreenBounds) {
    // Across, half the free width is used and a half pixel dropped: (801 - 640) / 2 = 80. Down,
    // the window sits 14 pixels above the middle: 324 / 2 - 14 = 148 and 200 / 2 - 14 = 86. In the
    // second case half the free height is less than 14, and the top is 0.
    EXPECT_EQ(CentreOf(QRect(0, 0, 1280, 1024), 1024, 700), QPoint(128, 148));
    EXPECT_EQ(CentreOf(QRect(0, 0, 1024, 768), 1024, 741), QPoint(0, 0));
    EXPECT_EQ(CentreOf(QRect(0, 0, 801, 600), 640, 400), QPoint(80, 86));

    const ScreenGeometry wide{QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 990)};
    // A screen wider than the layout leaves (1280 - 1024) / 2 = 128 at each side and keeps to the
    // work area's height. When the widths are equal the work area is ignored.
    EXPECT_EQ(FullScreenBounds(wide, 1024), QRect(128, 0, 1024, 990)) << "centred at the top, down to the work area";
    const ScreenGeometry exact{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740)};
    EXPECT_EQ(FullScreenBounds(exact, 1024), QRect(0, 0, 1024, 768)) << "the whole screen";
}

TEST(WindowLayoutTest, TheWidthButtonStepsThroughTheLayouts) {
    struct Row {
        int normal_width, screen, width, panel;
    };
    // The steps go 640, 800, 1024 and back to 600, which LayoutForWidth turns into the 640 layout.
    // On a screen of 800 the step to 1024 doesn't fit, so 800 goes straight back to 600.
    for (const Row& row : {Row{640, 1280, 800, 328}, Row{800, 1280, 1024, 420}, Row{1024, 1280, 600, 275},
                           Row{800, 800, 600, 275}, Row{1024, 800, 600, 275}}) {
        SCOPED_TRACE(testing::Message() << row.normal_width << " on " << row.screen);
        const WidthStep step = NextWidthStep(row.normal_width, row.screen);
        EXPECT_EQ(step.width, row.width);
        EXPECT_EQ(step.track_list_panel, row.panel);
    }
    // From 1024 on a screen of 800 the step gives the 640 layout and its narrower track list.
    const std::optional<WidthLayout> layout = LayoutForWidth(NextWidthStep(1024, 800).width, 800);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->normal_width, 640);
    EXPECT_EQ(layout->track_list_max, 320);
}

TEST(WindowLayoutTest, EdgesArmWithinSixPixelsAndDragsStayOnTheWorkArea) {
    const QSize window(800, 600);
    struct Row {
        QPoint pointer;
        bool allow_width, allow_height;
        ArmedEdge edge;
    };
    // The band reaches 6 pixels to both sides of the border: 594 and 606 arm the bottom of a 600
    // high window, 593 doesn't. Near the corner both edges are in reach and the bottom wins. An
    // edge whose direction isn't allowed stays unarmed.
    for (const Row& row : {Row{{400, 594}, true, true, ArmedEdge::Bottom}, Row{{400, 606}, true, true, ArmedEdge::Bottom},
                           Row{{400, 593}, true, true, ArmedEdge::None}, Row{{794, 300}, true, true, ArmedEdge::Right},
                           Row{{794, 300}, false, true, ArmedEdge::None}, Row{{400, 598}, true, false, ArmedEdge::None},
                           Row{{798, 598}, true, true, ArmedEdge::Bottom}}) {
        SCOPED_TRACE(testing::Message() << row.pointer.x() << "," << row.pointer.y());
        EXPECT_EQ(EdgeAt(row.pointer, window, row.allow_width, row.allow_height), row.edge);
    }
    // 793 and 593 are 7 pixels from their borders, just clear of the band; 795 is 5 pixels from
    // the right one.
    EXPECT_TRUE(InsideEdges({793, 593}, window));
    EXPECT_FALSE(InsideEdges({795, 300}, window));

    const QRect work(0, 0, 1280, 990);
    EXPECT_EQ(DraggedHeight(50, 10, 150, work), 150) << "never under the player panel";
    // The window's top is taken off the work area's height: 990 - 10 = 980. The width works the
    // same way, 1280 - 100 = 1180, and doesn't go below 600.
    EXPECT_EQ(DraggedHeight(2000, 10, 150, work), 980) << "ends at the work area's bottom";
    EXPECT_EQ(DraggedHeight(700, 10, 150, work), 700);
    EXPECT_EQ(DraggedWidth(300, 0, work), 600);
    EXPECT_EQ(DraggedWidth(1500, 100, work), 1180);
    EXPECT_EQ(KeepOnScreenLeft(100, 1024, QRect(0, 0, 1280, 1024)), 100);
    // 400 + 1024 = 1424 is past 1280, so the left becomes (1280 - 1024) / 2 = 128. A negative left
    // is handled alike: (1280 - 640) / 2 = 320.
    EXPECT_EQ(KeepOnScreenLeft(400, 1024, QRect(0, 0, 1280, 1024)), 128) << "centred when past the edge";
    EXPECT_EQ(KeepOnScreenLeft(-5, 640, QRect(0, 0, 1280, 1024)), 320);
}

}  // namespace
