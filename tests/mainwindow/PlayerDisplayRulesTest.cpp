// The player display's rules: digit places, the small display and title panel layouts,
// marquee scrolling, meter decay and overload marks, and the drawn cover card's texts.
#include "mainwindow/display/PlayerDisplayRules.h"

#include "library/RecordFields.h"
#include "support/RecordLine.h"

#include <gtest/gtest.h>

// Checks the display's layout, scrolling, meter and cover-card rules as plain calls on numbers and
// texts, with no window or playing track. Small callbacks stand in for the fonts and report a
// text's width or its wrapped lines. Rules with many inputs run through tables of cases; the
// marquee, meter and overload marks keep state between calls, so the order of steps in their tests
// matters.
TEST(PlayerDisplayRulesTest, TimeDigitsTakeTheLargestSizeThatFitsAndSpreadOverANarrowPanel) {
    struct Case {
        int width, height;
        int size;
        std::array<int, TimeDigitCount> left;  // colon, minus, mm tens, mm units, ss tens, ss units
    };
    // A larger size number means smaller digits. In each case the colon starts halfway between the
    // minute units and the second tens, rounded down: (42 + 71) / 2 gives 56 in the 110 wide
    // panel.
    const Case cases[] = {
        // Wide and tall enough: the design places.
        {130, 30, 0, {64, 0, 24, 48, 80, 104}},
        // The design panel: too low for the first two sizes, then spread.
        {96, 25, 2, {49, 0, 18, 36, 62, 80}},
        // Tall but narrow: one size smaller, spread with a gap of 5.
        {110, 40, 1, {56, 0, 21, 42, 71, 92}},
        // Smaller than the smallest size: the smallest, with no gap.
        {40, 10, 4, {20, 0, 8, 16, 25, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const TimeDigitsLayout layout = LayOutTimeDigits(c.width, c.height);
        EXPECT_EQ(layout.size, c.size);
        EXPECT_EQ(layout.left, c.left);
    }
}

TEST(PlayerDisplayRulesTest, SliderTimeCountsUpFromTheStartOrDownToTheEnd) {
    EXPECT_EQ(SliderPlayTime(60000, 0, 180000, false), 120000);
    EXPECT_EQ(SliderPlayTime(65000, 5000, 180000, true), 60000);
}

TEST(PlayerDisplayRulesTest, SmallDisplaySplitsItsHeightAndSizesItsTextByWidth) {
    struct Case {
        int width, height;
        int short_height, mode_height, text_size, khz_left;
    };
    // The trailing figures are 0.4416 of the width before rounding to the nearest pixel. An odd
    // height leaves its spare pixel to the mode part, so 31 splits into 15 and 16.
    const Case cases[] = {
        {120, 31, 15, 16, 7, 53},  // 52.992
        {125, 30, 15, 15, 8, 55},  // 55.2
        {130, 31, 15, 16, 9, 57},  // 57.408
        {100, 20, 10, 10, 7, 44},  // 44.16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const SmallDisplayLayout layout = LayOutSmallDisplay(c.width, c.height, 20, 24);
        EXPECT_EQ(layout.short_msg_height, c.short_height);
        EXPECT_EQ(layout.mode_top, c.short_height);
        EXPECT_EQ(layout.mode_height, c.mode_height);
        EXPECT_EQ(layout.text_size, c.text_size);
        EXPECT_EQ(layout.khz_left, c.khz_left);
        // Each number ends 2 pixels before its unit. At width 120 the kbps unit starts at 120 - 24
        // = 96 and the bit rate ends at 94.
        EXPECT_EQ(layout.sample_rate_right, c.khz_left - 2);
        EXPECT_EQ(layout.kbps_left, c.width - 24);
        EXPECT_EQ(layout.bit_rate_right, c.width - 26);
    }
}

TEST(PlayerDisplayRulesTest, MarqueesTakeAThirdEachWithoutOverlapping) {
    const TitlePanelLayout layout = LayOutTitlePanel(72);
    EXPECT_EQ(layout.height, 24);
    EXPECT_EQ(layout.top, (std::array<int, 3>{0, 24, 48}));
    EXPECT_EQ(layout.control_message_top, 48);
}

TEST(PlayerDisplayRulesTest, AMarqueeScrollsOnlyOnceStartedAndComesRoundAtItsTextWidth) {
    MarqueeScroll scroll;
    scroll.SetText(50);
    scroll.Step();
    EXPECT_EQ(scroll.Offset(), 0) << "not started";
    scroll.Start();
    // The text is 50 wide, so 50 steps bring the offset back to 0 and three more leave it at 3.
    for (int i = 0; i < 53; ++i)
        scroll.Step();
    EXPECT_EQ(scroll.Offset(), 3);
    scroll.SetText(80);
    EXPECT_FALSE(scroll.Running()) << "a new text stops the scroll";
    EXPECT_EQ(scroll.Offset(), 0);
    MarqueeScroll empty;
    empty.SetText(0);
    empty.Start();
    EXPECT_FALSE(empty.Running()) << "nothing to scroll";
}

TEST(PlayerDisplayRulesTest, MetersShowPeaksInDecibelsAndFallBackStepByStep) {
    struct Case {
        float peak;
        int value;
    };
    // Full scale is 0 dB and reads 100, with 2 taken off per decibel below: 0.1 is -20 dB and
    // reads 60. At 0.001, or -60 dB, the result would be -20 and is held at 0; peaks above 1 are
    // held at 100.
    const Case cases[] = {{0.0f, 0}, {1.0f, 100}, {1.5f, 100}, {0.1f, 60}, {0.001f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peak);
        EXPECT_EQ(MeterValueOf(c.peak), c.value);
    }
    MeterDecay meter;
    EXPECT_EQ(meter.Tick(1.0f), 100);
    EXPECT_EQ(meter.Tick(0.0f), 100 - MeterFallPerTick);
    // On its own 0.1 would read 60, but the meter falls by one step a tick: two falls of 5 take it
    // from 100 to 90.
    EXPECT_EQ(meter.Tick(0.1f), 90) << "a lower peak is reached by falling";
    for (int i = 0; i < 30; ++i)
        meter.Tick(0.0f);
    EXPECT_EQ(meter.Value(), 0);
}

TEST(PlayerDisplayRulesTest, AnOverflowMarksOnlyItsChannelAndClearingTakesBoth) {
    OverloadMarks marks;
    marks.Overflow(1);
    EXPECT_FALSE(marks.Marked(0));
    EXPECT_TRUE(marks.Marked(1));
    marks.Overflow(0);
    marks.Clear();
    EXPECT_FALSE(marks.Marked(0));
    EXPECT_FALSE(marks.Marked(1));
}

TEST(PlayerDisplayRulesTest, TheCardArtistFollowsTheArtistModeAndTurnsAStoredLastNameRound) {
    struct Case {
        const char* field1;
        const char* field15;
        const char* field16;
        bool track_artist_mode;
        const char* artist;
    };
    // The stored name is turned at its comma when the swap field is 1, and blanks around both
    // halves are dropped. The track artist counts in track artist mode alone, and an empty one
    // falls back to the album artist.
    const Case cases[] = {
        {"Smith, John", "1", "", false, "John Smith"},
        {"Smith, John", "", "", false, "Smith, John"},
        {"Smith,John ", "1", "", false, "John Smith"},
        {"Band", "", "Singer", true, "Singer"},
        {"Band", "", "", true, "Band"},
        {"Band", "", "Singer", false, "Band"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.artist);
        const QString line = RecordLine({{Field::AlbumArtist, c.field1},
                                         {Field::Album, "Album"},
                                         {Field::SwapNames, c.field15},
                                         {Field::TrackArtist, c.field16}});
        EXPECT_EQ(CoverCardArtist(line, c.track_artist_mode), QString(c.artist));
    }
}

TEST(PlayerDisplayRulesTest, TheCardColourComesFromTheCharacterSumOfArtistAndAlbum) {
    EXPECT_EQ(CoverCardColour("A", ""), qRgb(128, 0, 0));           // 65 -> 1
    EXPECT_EQ(CoverCardColour("", "O"), qRgb(99, 82, 65));          // 79 -> 15
    // Both pairs add up to 65 + 66 + 67 = 198, wherever the artist ends and the album begins.
    EXPECT_EQ(CoverCardColour("AB", "C"), CoverCardColour("A", "BC")) << "only the sum counts";
    EXPECT_EQ(CoverCardColour("Ana", "Morning"), CoverCardColour("Ana", "Morning"));
}

TEST(PlayerDisplayRulesTest, TheCardTextsShrinkToFitAndAShortSecondAlbumLineNarrowsTheMemo) {
    // The callback gives the text's width at a point size, here 400 at 40 points.
    EXPECT_EQ(FitCardArtistSize([](int points) { return points * 10; }), 40);
    EXPECT_EQ(FitCardArtistSize([](int) { return 1000; }), 8) << "too long even at 8 points";

    // Three lines above 20 points; at 20 the second line is short until the memo is 400 wide.
    const CardAlbumFit narrowed = FitCardAlbum([](int points, int width) {
        // The callback returns the lines the album wraps into. A third line rules out the sizes
        // above 20; at 20 the second line's two letters count as short, so the memo is narrowed
        // until the wrap gives five.
        if (points > 20)
            return QStringList{"a", "b", "c"};
        return QStringList{"first", width > 400 ? "ab" : "abcde"};
    });
    EXPECT_EQ(narrowed.points, 20);
    EXPECT_EQ(narrowed.width, 400);
    // A second line that stays short sends the memo back to its full width.
    const CardAlbumFit kept = FitCardAlbum([](int, int) { return QStringList{"first", "ab"}; });
    // Two lines are accepted at 24 points, so the size doesn't shrink. Narrowing can't lengthen
    // this second line, so it would gain nothing.
    EXPECT_EQ(kept.points, 24);
    EXPECT_EQ(kept.width, CardTextWidth);
    // Never at most two lines: the smallest size.
    EXPECT_EQ(FitCardAlbum([](int, int) { return QStringList{"a", "b", "c"}; }).points, 12);
}

TEST(PlayerDisplayRulesTest, WordWrapFillsLinesAndBreaksAWordWiderThanALine) {
    const auto chars = [](QStringView text) { return int(text.size()); };
    // Widths are counted in characters here: "aa bb" is exactly 5 and still fits, and the blank at
    // the break is dropped.
    EXPECT_EQ(WrapWords("aa bb cc", 5, chars), (QStringList{"aa bb", "cc"}));
    EXPECT_EQ(WrapWords("abcdefgh", 3, chars), (QStringList{"abc", "def", "gh"}));
    EXPECT_EQ(WrapWords("", 3, chars), (QStringList{""}));
}
