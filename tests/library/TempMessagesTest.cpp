/*
 * Exercises temporary messages without any widget: fitting the text size, choosing the tag from a
 * panel height, and the life of a message. FakeView notes its calls in order and answers with the
 * line height of the size set last, so a Show can be followed from fitting to repainting. Time
 * passes when a test calls Tick, not by a timer. The log goes to a scratch folder, where the tests
 * read back what was written.
 */
#include "library/EventLog.h"
#include "library/TempMessages.h"
#include "QtPrinters.h"
#include "support/ScratchDir.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <map>

namespace {

// Line heights by size index, rising like the font table.
const std::map<int, int> kLineHeights = {{5, 9}, {6, 10}, {7, 11}, {8, 13}, {9, 14}, {10, 15}};

class FakeView : public TempMessageView {
public:
    int tag = 8;
    int label_height = 54;
    int font_index = -1;
    bool shown = false;
    QString text;
    Rgb colour = 0;
    MsgAlign align = MsgAlign::Left;
    QStringList calls;

    int Tag() const override { return tag; }
    void SetFontIndex(int index) override {
        font_index = index;
        calls << QString("font %1").arg(index);
    }
    // Throws while no size has been set, because -1 is not in the table, and also for an index
    // outside 5 to 10. The fitting must therefore set a size before it measures.
    int LineHeight() const override { return kLineHeights.at(font_index); }
    int LabelHeight() const override { return label_height; }
    void ShowMessage(const QString& t, Rgb c, MsgAlign a) override {
        shown = true;
        text = t;
        colour = c;
        align = a;
        calls << "show";
    }
    void HideMessage() override {
        shown = false;
        calls << "hide";
    }
    void RepaintNow() override { calls << "repaint"; }
};

class TempMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLogPath = scratch.file("EventLog.txt");
        messages.SetView(&view);
    }
    // The log path is global, so it must not go on pointing into a scratch folder that is about to
    // go.
    void TearDown() override { EventLogPath.clear(); }
    QByteArray Log() const { return scratch.read("EventLog.txt"); }

    ScratchDir scratch;
    FakeView view;
    TempMessages messages;
};

TEST(FitTempMsgFont, ShrinksUntilTheLinesFitButNotBelowFive) {
    struct Case {
        int tag, step, lines, label_height, index;
    };
    // The last row needs 90 at size 6 and 81 at size 5, neither below 10, so it ends at 5 as well.
    const Case cases[] = {
        {8, 0, 1, 54, 8},   // 13 < 54
        {8, 0, 3, 40, 8},   // 39 < 40
        {8, 0, 3, 39, 7},   // 39 is not below 39; 33 is
        {8, 0, 3, 28, 5},   // 27 < 28 at the smallest size
        {8, 0, 3, 20, 5},   // fits nowhere: stays at 5
        {8, 1, 3, 45, 9},   // 42 < 45 at the step above the base
        {8, 1, 4, 45, 7},   // 56, 52, 44
        {6, 0, 9, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << "+" << c.step << " lines " << c.lines
                                        << " height " << c.label_height);
        std::vector<int> tried;
        int current = -1;
        // The two callbacks share current: a measurement belongs to the size set last. The chosen
        // size must also be the last one set, so that the view is left with it.
        const int index = FitTempMsgFont(
            c.tag, c.step, c.lines, c.label_height,
            [&](int i) {
                tried.push_back(i);
                current = i;
            },
            [&] { return kLineHeights.at(current); });
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(tried.back(), c.index);
        EXPECT_EQ(tried.front(), c.tag + c.step);
    }
}

TEST(TempMsgTagForHeight, FollowsThePanelHeight) {
    struct Case {
        int height, tag;
    };
    // The tag changes at 39, 44, 55 and 100. From 100 on the tag passed in comes back; 3 is used
    // because none of the lower heights gives it.
    const Case cases[] = {{0, 6},  {38, 6}, {39, 7}, {43, 7},  {44, 8},
                          {54, 8}, {55, 9}, {99, 9}, {100, 3}, {500, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(TempMsgTagForHeight(c.height, 3), c.tag);
    }
}

TEST_F(TempMessagesTest, ShowFitsShowsCountsLogsThenRepaints) {
    view.label_height = 38;
    messages.Show("Saving\rdatabase\rnow", 5, 0, MsgAlign::Centre, ActionMsg);
    // Three lines need 39 at size 8, which is not below 38, and 33 at size 7, so the size drops
    // once. The repaint comes last, when the message is already in place.
    EXPECT_EQ(view.calls, QStringList({"font 8", "font 7", "show", "repaint"}));
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.text, "Saving\rdatabase\rnow");
    EXPECT_EQ(view.colour, ActionMsg);
    EXPECT_EQ(view.align, MsgAlign::Centre);
    EXPECT_EQ(messages.TempMsgCountdown, 5);
    EXPECT_EQ(messages.TempMsgDuration, 5);
    // The log line has the carriage returns as spaces, and other text stands before the message.
    EXPECT_TRUE(Log().endsWith(" Saving database now\r\n")) << Log().constData();
}

TEST_F(TempMessagesTest, EmptyTextHidesAndResetsWithoutLogging) {
    messages.Show("Track loaded", 5, 0, MsgAlign::Centre, InfoMsg);
    const QByteArray logged = Log();
    messages.Show("", 5, 0, MsgAlign::Centre, InfoMsg);
    EXPECT_FALSE(view.shown);
    EXPECT_EQ(messages.TempMsgCountdown, 0);
    EXPECT_EQ(messages.TempMsgDuration, 0);
    EXPECT_TRUE(messages.Text().isEmpty());
    EXPECT_EQ(Log(), logged);
}

TEST_F(TempMessagesTest, ClearKeepsAYoungMessageForAboutTwoSeconds) {
    struct Case {
        int seconds;
        int ticks_before_clear;
        int ticks_still_shown;
    };
    // Cleared at once, a message stays for two more ticks; after one or two ticks it gets one
    // more; after three it goes at once. Its age when it hides is thus 2, 2, 3 and 3 ticks, and a
    // message without an end follows the same rule.
    const Case cases[] = {
        {5, 0, 2}, {5, 1, 1}, {5, 2, 1}, {5, 3, 0}, {TempMsgForever, 0, 2}, {TempMsgForever, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " after " << c.ticks_before_clear);
        messages.Show("Message", c.seconds, 0, MsgAlign::Centre, InfoMsg);
        for (int i = 0; i < c.ticks_before_clear; ++i)
            messages.Tick();
        messages.Clear();
        int ticks = 0;
        // The limit of ten ends the loop should the message never hide.
        while (view.shown && ticks < 10) {
            messages.Tick();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks_still_shown);
        EXPECT_FALSE(view.shown);
        EXPECT_EQ(messages.TempMsgCountdown, 0);
        EXPECT_EQ(messages.TempMsgDuration, 0);
    }
}

TEST_F(TempMessagesTest, CountdownHidesTheMessageOnItsLastTick) {
    messages.Show("Message", 3, 0, MsgAlign::Left, ErrorMsg);
    messages.Tick();
    messages.Tick();
    EXPECT_TRUE(view.shown);
    // The duration keeps its 3 while the countdown is at 1, so the difference is the message's age
    // in ticks.
    EXPECT_EQ(messages.TempMsgDuration - messages.TempMsgCountdown, 2);
    messages.Tick();
    EXPECT_FALSE(view.shown);
    // A tick after the end must not take the countdown below zero.
    messages.Tick();
    EXPECT_EQ(messages.TempMsgCountdown, 0);
}

TEST_F(TempMessagesTest, ClearWithoutAMessageHidesAndLogsNothing) {
    messages.Clear();
    EXPECT_EQ(view.calls, QStringList({"hide"}));
    EXPECT_TRUE(Log().isEmpty());
}

TEST_F(TempMessagesTest, WithoutAViewMessagesStillCountAndLog) {
    messages.SetView(nullptr);
    messages.Show("No window", 4, 1, MsgAlign::Right, InfoMsg);
    EXPECT_EQ(messages.TempMsgCountdown, 4);
    EXPECT_EQ(messages.Text(), "No window");
    EXPECT_TRUE(Log().endsWith(" No window\r\n"));
    messages.Tick();
    messages.Tick();
    messages.Tick();
    // Three ticks make the message old enough to be cleared at once, although one tick of its four
    // is left.
    messages.Clear();
    EXPECT_EQ(messages.TempMsgCountdown, 0);
    EXPECT_TRUE(messages.Text().isEmpty());
}

}  // namespace
