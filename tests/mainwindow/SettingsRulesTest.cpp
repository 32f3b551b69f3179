// The settings window's rules without widgets: the cross-fade bond, the buffer steps, the
// offline wait's arrows, the number boxes, the cache page's figures, the tool-tip boxes.
#include "mainwindow/settings/SettingsRules.h"
#include "player/MainSettings.h"

#include <gtest/gtest.h>

TEST(SettingsRulesTest, TheFadeOutNeverExceedsTheLeadTime) {
    struct Case {
        bool lead_moved;
        int before_end, fade_out, moved_to;
        int want_before_end, want_fade_out;
    };
    // The slider that moved keeps its new value and the other one gives way only when the bond
    // would break: a lead of 3000 leaves a fade-out of 2500 alone.
    const Case cases[] = {
        {true, 10000, 2500, 1000, 1000, 1000},  // the lead drops below the fade-out: it follows
        {true, 10000, 2500, 3000, 3000, 2500},
        {false, 2000, 1000, 4000, 4000, 4000},  // the fade-out rises above the lead: it follows
        {false, 10000, 2500, 500, 10000, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lead_moved << " " << c.moved_to);
        const CrossFadeSliders start{c.before_end, c.fade_out};
        const CrossFadeSliders got = c.lead_moved ? BeforeEndMoved(start, c.moved_to) : FadeOutMoved(start, c.moved_to);
        EXPECT_EQ(got.before_end, c.want_before_end);
        EXPECT_EQ(got.fade_out, c.want_fade_out);
    }
}

TEST(SettingsRulesTest, NumberBoxesAndArrows) {
    // Steps count from one, not zero: size 2 is step 1 and size 4 is step 2.
    EXPECT_EQ(BufferStepOf(2), 1);
    EXPECT_EQ(BufferStepOf(4), 2);
    EXPECT_EQ(BufferStepOf(10), 4);  // between two steps: the next larger size
    EXPECT_EQ(BufferStepOf(64), 7);

    EXPECT_EQ(OfflineWaitShown(120), 120);
    // Past 120 the position stands for the endless wait, stored as 9999. The way back is not an
    // exact inverse: 9999 gives position 120, not 121.
    EXPECT_EQ(OfflineWaitShown(121), 9999);
    EXPECT_EQ(OfflineWaitPosition(9999), 120);
    EXPECT_EQ(OfflineWaitStep(55, true), 60);
    // At 60 the step depends on the direction: up goes by ten to 70, down goes by five to 55.
    EXPECT_EQ(OfflineWaitStep(60, true), 70);
    EXPECT_EQ(OfflineWaitStep(70, false), 60);
    EXPECT_EQ(OfflineWaitStep(60, false), 55);
    // The ends hold: up from 120 lands on the endless position, and down from 0 stays there.
    EXPECT_EQ(OfflineWaitStep(120, true), OfflineWaitTopPosition);
    EXPECT_EQ(OfflineWaitStep(0, false), 0);
}

TEST(SettingsRulesTest, CachePageFiguresAndPolledDrives) {
    EXPECT_EQ(MegabytesText(0), "0 ");
    // One byte short of 1,235 megabytes, which shows that the figure is cut off, not rounded up.
    EXPECT_EQ(MegabytesText(1048576LL * 1234 + 1048575), "1,234 ");
    EXPECT_EQ(CacheSizeEditValue(MinCacheSize), 100);
    // The edit box counts in millions of bytes, while the text above divides by 1048576.
    EXPECT_EQ(CacheSizeEditValue(qint64(5) * 1000 * 1000 * 1000), 5000);

    EXPECT_EQ(PolledDrivesOf({"/", "/media/a", "/media/b"}, {true, false, true}), QStringList({"/", "/media/b"}));
    // Ticks belong to drives by position, and a drive without a tick of its own is not polled.
    EXPECT_EQ(PolledDrivesOf({"/", "/media/a"}, {false}), QStringList());
}

TEST(SettingsRulesTest, TheToolTipBoxesHoldEachOther) {
    EXPECT_EQ(HintsChanged({true, true}, true, false).show_list_hints, false);
    // Switching the general box on does not bring the list box back; it only permits it.
    EXPECT_EQ(HintsChanged({true, false}, true, true).show_list_hints, false);
    // The other direction does pull: list hints need the general ones, so switching them on
    // switches both on. Switching them off leaves the general box as it was.
    const HintBoxes list_on = HintsChanged({false, false}, false, true);
    EXPECT_TRUE(list_on.show_hints);
    EXPECT_TRUE(list_on.show_list_hints);
    EXPECT_TRUE(HintsChanged({true, true}, false, false).show_hints);
}
