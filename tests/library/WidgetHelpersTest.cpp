/*
 * Tests helpers for Qt widgets: fonts, waiting, focus, the busy cursor and control sizes. Several
 * of them work through state that belongs to the whole process, such as hooks, busy slots and the
 * override cursor, so the tests concerned put it back before they end. The widgets are real ones,
 * and where a platform plugin cannot activate a window the test for it is skipped.
 */
#include "QtPrinters.h"
#include "library/BusyCursor.h"
#include "library/ui/WidgetHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(SetTextSize, FollowsTheTableAndKeepsTheStyle) {
    // Each row is index, height in pixels and family. The family changes between 7 and 8, and
    // indexes above 16 keep the largest size, as 40 shows.
    const std::tuple<int, int, QString> cases[] = {
        {0, 7, "Verdana"},  {5, 7, "Verdana"},  {6, 8, "Verdana"}, {7, 9, "Verdana"},  {8, 11, "Arial"},
        {9, 12, "Arial"},   {10, 13, "Arial"},  {11, 15, "Arial"}, {12, 16, "Arial"},  {13, 17, "Arial"},
        {14, 19, "Arial"},  {15, 20, "Arial"},  {16, 21, "Arial"}, {40, 21, "Arial"},
    };
    for (const auto& [index, height, family] : cases) {
        SCOPED_TRACE(index);
        QWidget control;
        QFont font = control.font();
        font.setBold(true);
        font.setItalic(true);
        control.setFont(font);
        SetTextSize(&control, index);
        EXPECT_EQ(control.font().pixelSize(), height);
        // family() returns the name that was asked for, not the font found for it, so this holds
        // on machines without these fonts.
        EXPECT_EQ(control.font().family(), family);
        EXPECT_TRUE(control.font().bold());
        EXPECT_TRUE(control.font().italic());
    }
}

TEST(WaitWithMessages, WaitsWhatItIsAskedInStepsAndProcessesEvents) {
    // A step is at most 500 milliseconds: 501 takes two, 500 and 1, while zero and negative times
    // take none.
    const std::pair<int, int> cases[] = {{-100, 0}, {0, 0}, {1, 1}, {100, 1}, {500, 1}, {501, 2}, {1000, 2}};
    for (const auto& [milliseconds, steps] : cases) {
        SCOPED_TRACE(milliseconds);
        int taken = 0;
        int waited = 0;
        SetWaitStepHook([&](int step) {
            EXPECT_LE(step, 500);
            waited += step;
            ++taken;
        });
        bool delivered = false;
        QTimer::singleShot(0, [&] { delivered = true; });
        WaitWithMessages(milliseconds);
        EXPECT_EQ(taken, steps);
        EXPECT_EQ(waited, std::max(milliseconds, 0));
        // A timer of 0 milliseconds fires only when events are processed, so it shows that waiting
        // does this and that a wait without steps does not.
        EXPECT_EQ(delivered, steps > 0);
        // Delivers the timer still pending after a wait without steps. Its callback refers to
        // delivered, which is gone after this pass of the loop.
        QCoreApplication::processEvents();
    }
    // The hook refers to variables of the loop and must not stay set.
    SetWaitStepHook({});
}

TEST(FocusIfPossible, NeedsAVisibleEnabledChain) {
    QWidget window;
    auto* box = new QWidget(&window);
    auto* edit = new QLineEdit(box);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(edit);
    EXPECT_FALSE(FocusIfPossible(edit));  // window not shown yet
    window.show();
    EXPECT_TRUE(FocusIfPossible(edit));
    // Asks the window for its focus widget, which works even if the window is not the active one.
    EXPECT_EQ(window.focusWidget(), edit);
    // Disabling the parent is enough to refuse the focus, since a child is enabled only if its
    // parents are.
    box->setEnabled(false);
    EXPECT_FALSE(FocusIfPossible(edit));
    box->setEnabled(true);
    edit->hide();
    EXPECT_FALSE(FocusIfPossible(edit));
    EXPECT_FALSE(FocusIfPossible(nullptr));
}

TEST(IsFormShowing, ExistsAndShows) {
    EXPECT_FALSE(IsFormShowing(nullptr));
    QWidget form;
    EXPECT_FALSE(IsFormShowing(&form));
    form.show();
    EXPECT_TRUE(IsFormShowing(&form));
    form.hide();
    EXPECT_FALSE(IsFormShowing(&form));
}

TEST(BusyCursorBinding, OverrideCursorFollowsTheSlots) {
    BusySlots.clear();
    BindBusyCursorToApplication();
    const int outer = BeginBusy();
    const int inner = BeginBusy();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The outer slot ends first on purpose: the cursor has to stay until the last slot is free,
    // whatever the order.
    EndBusy(outer);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    EndBusy(inner);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    SetBusyCursorHook({});
    BusySlots.clear();
}

TEST(ActiveWindowFocusPart, NamesTheActiveWindowAndItsFocusedControl) {
    EXPECT_EQ(ActiveWindowFocusPart(), "");
    QWidget window;
    window.setObjectName("TrackInfoForm");
    auto* edit = new QLineEdit(&window);
    edit->setObjectName("TrackEdit");
    // Keeps Qt from focusing the edit when the window becomes active, so that the form without a
    // control can be checked first.
    edit->setFocusPolicy(Qt::NoFocus);
    window.show();
    QApplication::setActiveWindow(&window);
    if (QApplication::activeWindow() != &window)
        GTEST_SKIP() << "this platform plugin does not activate windows";
    EXPECT_EQ(ActiveWindowFocusPart(), "TrackInfoForm : ");
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setFocus();
    EXPECT_EQ(ActiveWindowFocusPart(), "TrackInfoForm - TrackEdit : ");
    // Without a window name the result is empty, although the named edit still has the focus.
    window.setObjectName("");
    EXPECT_EQ(ActiveWindowFocusPart(), "");
}

// Controls placed at their designed sizes in a font far taller than those sizes were made
// for: each grows to what its font needs, the inner panel around them, and nothing shrinks.
TEST(GrowControlsToFit, GrowsCrampedControlsAndTheirPanelButShrinksNothing) {
    QWidget window;
    window.setGeometry(0, 0, 600, 400);
    QFont tall = window.font();
    // The controls inherit this font from the window, and a line of 30 pixels cannot fit their
    // heights of 20 and 22.
    tall.setPixelSize(30);
    window.setFont(tall);
    auto* edit = new QLineEdit(QStringLiteral("Morning"), &window);
    edit->setGeometry(10, 10, 150, 22);
    auto* combo = new QComboBox(&window);
    combo->addItem(QStringLiteral("Fast"));
    combo->setGeometry(10, 40, 150, 22);
    auto* roomy = new QSpinBox(&window);
    roomy->setGeometry(200, 10, 200, 120);
    auto* group = new QGroupBox(&window);
    group->setGeometry(10, 200, 300, 40);
    auto* check = new QCheckBox(QStringLiteral("Eject"), group);
    // Ends at 30 inside a group 40 high; once the box has grown, the group has to grow too.
    check->setGeometry(5, 10, 150, 20);

    GrowControlsToFit(window);

    // The element type is spelled out because the three pointers have different types.
    for (QWidget* control : std::initializer_list<QWidget*>{edit, combo, check}) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_GE(control->height(), control->minimumSizeHint().height());
        EXPECT_GE(control->width(), control->minimumSizeHint().width());
        // Proves real growth: had the font not reached the controls, the two checks above could
        // hold at the old size.
        EXPECT_GT(control->height(), 22);
    }
    EXPECT_EQ(edit->pos(), QPoint(10, 10));
    EXPECT_EQ(check->pos(), QPoint(5, 10));
    EXPECT_TRUE(group->rect().contains(check->geometry())) << group->height();
    EXPECT_EQ(group->width(), 300);
    EXPECT_EQ(roomy->geometry(), QRect(200, 10, 200, 120));
}

}  // namespace
