// Colour, size and scroll-bar rules of the skinned window.
#include "mainwindow/skin/ListSizes.h"
#include "mainwindow/skin/ListSliderRules.h"
#include "mainwindow/skin/SkinColors.h"

#include <gtest/gtest.h>

namespace {

TEST(SkinRulesTest, HalvingDropsTheRemainderAndRestoringClampsAt255) {
    struct Row {
        QColor colour, halved, restored;
    };
    // Odd components lose one on the way: 255 becomes 127 and then 254, and 3 becomes 1 and then
    // 2. The third row has even components only and comes back exactly.
    const Row rows[] = {
        {QColor(255, 255, 255), QColor(127, 127, 127), QColor(254, 254, 254)},
        {QColor(1, 2, 3), QColor(0, 1, 1), QColor(0, 2, 2)},
        {QColor(0x76, 0xE2, 0xCA), QColor(0x3B, 0x71, 0x65), QColor(0x76, 0xE2, 0xCA)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.colour.name().toStdString());
        EXPECT_EQ(ChangeOneColor(row.colour, true), row.halved);
        EXPECT_EQ(ChangeOneColor(ChangeOneColor(row.colour, true), false), row.restored);
    }
    // Doubling gives 400, 256 and 20, and the first two are held at 255.
    EXPECT_EQ(ChangeOneColor(QColor(200, 128, 10), false), QColor(255, 255, 20)) << "each component at most 255";
}

TEST(SkinRulesTest, ADarkSkinPixelIsLiftedForText) {
    // The colour is lifted when all three components are below 64. The results fit 63 plus a
    // quarter of the component: 0 gives 63, 40 gives 73, 63 gives 78.
    EXPECT_EQ(SkinTextColour(QColor(0, 40, 63)), QColor(63, 73, 78));
    EXPECT_EQ(SkinTextColour(QColor(64, 0, 0)), QColor(64, 0, 0)) << "one component at 64 keeps it";
    EXPECT_EQ(SkinTextColour(QColor(255, 180, 40)), QColor(255, 180, 40));
    QImage header(20, 12, QImage::Format_RGB32);
    header.fill(QColor(10, 20, 30));
    // Two single pixels differ from the fill, so light and shadow match only if they are read at
    // exactly (1, 1) and (2, 11). Row 11 is the last of this picture.
    header.setPixelColor(1, 1, QColor(200, 200, 200));
    header.setPixelColor(2, 11, QColor(5, 5, 5));
    const HeaderColours colours = HeaderColoursOf(header);
    EXPECT_EQ(colours.panel, QColor(10, 20, 30));
    EXPECT_EQ(colours.light, QColor(200, 200, 200));
    EXPECT_EQ(colours.shadow, QColor(5, 5, 5));
    EXPECT_EQ(PixelOf(QImage(), 8, 8), QColor(Qt::black)) << "no picture, no crash";
}

TEST(SkinRulesTest, ListAndMarqueeSizesByTable) {
    struct Row {
        int setting, list, header, time, view_btn, stats, album_time;
    };
    // Setting 9 is outside the table of 1 to 5 and gets the same sizes as setting 2.
    for (const Row& row : {Row{1, 8, 9, 55, 8, 8, 68}, Row{2, 9, 10, 62, 9, 9, 77}, Row{3, 10, 11, 72, 10, 9, 90},
                           Row{4, 12, 12, 66, 10, 9, 82}, Row{5, 13, 13, 70, 10, 9, 87}, Row{9, 9, 10, 62, 9, 9, 77}}) {
        SCOPED_TRACE(row.setting);
        const ListTextSizes sizes = ListTextSizesFor(row.setting);
        EXPECT_EQ(sizes.list, row.list);
        EXPECT_EQ(sizes.header, row.header);
        EXPECT_EQ(sizes.time_column, row.time);
        EXPECT_EQ(sizes.CurrentViewButton(), row.view_btn);
        EXPECT_EQ(sizes.LibraryStats(), row.stats);
        EXPECT_EQ(sizes.AlbumTimeColumn(), row.album_time);
    }
    // The index skips 13 between settings 3 and 4, so it cannot be computed by adding to the
    // setting. 0 and 5 lie outside the table and give 0.
    for (const auto& [setting, index] : {std::pair{1, 10}, std::pair{2, 11}, std::pair{3, 12}, std::pair{4, 14},
                                         std::pair{0, 0}, std::pair{5, 0}}) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(MarqueeTextIndex(setting), index);
    }
    EXPECT_EQ(RowHeightOrDefault(0), 17);
    EXPECT_EQ(RowHeightOrDefault(21), 21);
}

TEST(SkinRulesTest, ASliderHidesWhileTheListFitsAndCountsTwentiethsOfAPixel) {
    // 20 rows, 10 shown, top row 4, rows of 17 pixels.
    const SliderSetup shown = SetupSlider({19, 10, 4}, 17);
    EXPECT_TRUE(shown.shown);
    EXPECT_EQ(shown.max, 10 * 17 * 20);
    EXPECT_EQ(shown.position, 4 * 17 * 20);
    EXPECT_EQ(shown.tag, 4);
    EXPECT_FALSE(SetupSlider({9, 10, 0}, 17).shown) << "the page holds every row";
    EXPECT_FALSE(SetupSlider({-1, 0, 0}, 17).shown) << "an empty list with no page";
    EXPECT_TRUE(SetupSlider({10, 10, 0}, 17).shown) << "one row more than the page";
    // One row is 17 * 20 = 340 units and the remainder is dropped: 1699 is still row 4 and 1700 is
    // row 5.
    EXPECT_EQ(SliderRow(4 * 17 * 20 + 339, 17), 4);
    EXPECT_EQ(SliderRow(5 * 17 * 20, 17), 5);
    // A row height of 0 must give row 0, as there is nothing to divide by.
    EXPECT_EQ(SliderRow(100, 0), 0);
}

}  // namespace
