/*
 * Runs temporary messages through a real panel in a window, with TempMessages choosing the text
 * size and the panel drawing the result. The fixture connects the two, so the tests call Show and
 * then look at the label. The panel's height decides the size at which fitting starts, and a click
 * hides the panel and sends a signal.
 */
#include "QtPrinters.h"
#include "library/EventLog.h"
#include "library/ui/TempMessagePanel.h"
#include "library/ui/WidgetHelpers.h"
#include "support/ScratchDir.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TempMessagePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLogPath = scratch.file("EventLog.txt");
        window.resize(400, 200);
        // The window owns the panel as its child and deletes it.
        panel = new TempMessagePanel(&window);
        panel->setGeometry(0, 0, 300, 56);
        window.show();
        messages.SetView(panel);
    }
    void TearDown() override { EventLogPath.clear(); }

    ScratchDir scratch;
    QWidget window;
    TempMessagePanel* panel = nullptr;
    TempMessages messages;
};

TEST_F(TempMessagePanelTest, HiddenAtStartThenShowsTheMessageAsItIs) {
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->Tag(), 8);
    messages.Show("Rock & Roll", 5, 0, MsgAlign::Right, ErrorMsg);
    EXPECT_TRUE(panel->isVisible());
    QLabel* label = panel->Label();
    EXPECT_EQ(label->text(), "Rock & Roll");
    // Plain text keeps markup in a message from being interpreted.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(label->palette().color(QPalette::WindowText).rgb(), ErrorMsg);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().family(), "Arial");
    messages.Show("", 5, 0, MsgAlign::Centre, InfoMsg);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(TempMessagePanelTest, LinesShrinkToTheFirstSizeThatFitsButNotBelowFive) {
    for (int lines : {1, 3, 5, 40}) {
        SCOPED_TRACE(lines);
        QStringList parts;
        for (int i = 0; i < lines; ++i)
            parts << QString("line %1").arg(i);
        messages.Show(parts.join('\r'), 5, 0, MsgAlign::Centre, InfoMsg);
        const int chosen = panel->Label()->font().pixelSize();
        // Measure every index from the base down with a probe of the same font.
        QWidget probe;
        probe.setFont(panel->Label()->font());
        // This value stands when no size fits, as with 40 lines.
        int expected = 5;
        // Starts at 8, the panel's tag at the start. The comparison is strict: text exactly as
        // high as the label does not fit.
        for (int index = 8; index >= 5; --index) {
            SetTextSize(&probe, index);
            if (lines * QFontMetrics(probe.font()).height() < panel->LabelHeight()) {
                expected = index;
                break;
            }
        }
        EXPECT_EQ(chosen, TextSizeFor(expected).pixel_height);
    }
    // The last message had 40 lines joined by carriage returns, which the label holds as 39 line
    // feeds.
    EXPECT_EQ(panel->Label()->text().count('\n'), 39);
}

TEST_F(TempMessagePanelTest, HeightSetsTheBaseIndex) {
    // From a height of 100 on, TempMsgTagForHeight gives back the tag passed to it; 150 comes here
    // after 50, whose tag is 8.
    const std::pair<int, int> cases[] = {{30, 6}, {40, 7}, {56, 9}, {50, 8}, {150, 8}};
    for (const auto& [height, tag] : cases) {
        SCOPED_TRACE(height);
        panel->resize(300, height);
        EXPECT_EQ(panel->Tag(), tag);
    }
}

TEST_F(TempMessagePanelTest, ClickHidesAndPlaysWhileTheCountdownRuns) {
    QSignalSpy play(panel, &TempMessagePanel::PlayClicked);
    messages.Show("Click to play", 5, 0, MsgAlign::Centre, InfoMsg);
    QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(play.count(), 1);
    // The click hides the panel only; the countdown is left as it was.
    EXPECT_EQ(messages.TempMsgCountdown, 5);
}

}  // namespace
