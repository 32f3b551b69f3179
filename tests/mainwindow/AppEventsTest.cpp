/*
 * Checks four parts of the main window without running the program: error reporting, help routing,
 * window launching and the maintenance panel. The error and launcher tests share process-wide
 * state (log path, error count, end handler and message line), which their fixture sets before
 * each test and puts back afterwards. Those tests act first and then read the log file back line
 * by line. The help and layout tests feed tables of plain values to free functions and compare
 * what comes back.
 */
#include "library/EventLog.h"
#include "library/TempMessages.h"
#include "mainwindow/AppEvents.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/WindowLaunchers.h"
#include "support/ScratchDir.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// A log in a scratch folder, the error counter at 0 and the excessive-errors end recorded.
class AppEventsTest : public ::testing::Test {
protected:
    AppEventsTest() {
        EventLogPath = scratch_.file("EventLog.txt");
        ErrorCount = 0;
        SetExcessiveErrorsEnd([this] { ++ends_; });
    }
    // The end handler captures this, so it has to go before the object does; the log path goes
    // too, because it points into the scratch folder that dies with the fixture.
    ~AppEventsTest() override {
        SetExcessiveErrorsEnd({});
        EventLogPath.clear();
        ErrorCount = 0;
        TheTempMessages().Show(QString(), 0, 0, MsgAlign::Centre, InfoMsg);
    }
    // A log that ends in a line break yields one extra empty element at the end, so positions
    // counted back from size() are one further than the line they name.
    QStringList LogLines() const { return QString::fromUtf8(scratch_.read("EventLog.txt")).split("\r\n"); }

    ScratchDir scratch_;
    int ends_ = 0;
};

TEST_F(AppEventsTest, ASixthErrorBeforeTheCountDecaysEndsTheProcess) {
    QObject named;
    named.setObjectName("TrackListPanel");
    for (int i = 1; i <= ExcessiveErrorCount; ++i) {
        AppException(&named, "std::runtime_error", "bad " + QString::number(i));
        EXPECT_EQ(TheTempMessages().Text(), "Error recorded - check Event Log");
        EXPECT_EQ(TheTempMessages().TempMsgCountdown, 4);
    }
    EXPECT_EQ(ends_, 0);
    const QStringList log = LogLines();
    EXPECT_TRUE(log[0].endsWith("TrackListPanel : std::runtime_error : bad 1")) << log[0].toStdString();

    // With a limit of 5 the count runs 5, then 4 after this line, 5 after "late" and 6 after "too
    // many", and only that last value ends the process.
    --ErrorCount;  // one second of decay makes room for one more
    AppException(nullptr, "std::logic_error", "late");
    EXPECT_EQ(ends_, 0);
    AppException(nullptr, "std::logic_error", "too many");
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(TheTempMessages().Text(), "Excessive errors occurring - Velorand shutting down - Check Event Log.");
    const QStringList end = LogLines();
    ASSERT_GE(end.size(), 4);
    EXPECT_TRUE(end[end.size() - 4].endsWith("Sender unknown : std::logic_error : too many"));
    EXPECT_TRUE(end[end.size() - 3].endsWith("Excessive errors occurring - Velorand shutting down - Check Event Log."));
    EXPECT_EQ(end[end.size() - 2], "") << "a plain empty line";
}

// An object whose event handler throws, as a faulty slot would.
class Throwing : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw std::out_of_range("row 7");
        return QObject::event(e);
    }
};

TEST_F(AppEventsTest, AnExceptionEscapingAHandlerIsReportedAndTheProgramGoesOn) {
    Throwing unnamed;
    QEvent event(QEvent::User);
    EXPECT_FALSE(DeliverReportingExceptions(&unnamed, [&] { return QCoreApplication::sendEvent(&unnamed, &event); }));
    EXPECT_EQ(ErrorCount, 1);
    QObject plain;
    plain.setObjectName("PlayListPanel");
    // The return type is written out because a body that only throws would deduce void. An int has
    // no what(), so its report carries the type name and an empty message.
    EXPECT_FALSE(DeliverReportingExceptions(&plain, []() -> bool { throw 42; }));
    EXPECT_EQ(ErrorCount, 2);
    EXPECT_TRUE(DeliverReportingExceptions(&plain, [] { return true; }));

    const QStringList log = LogLines();
    // A sender without a name gives " : " right where the message part begins.
    EXPECT_TRUE(log[0].endsWith(" : std::out_of_range : row 7")) << log[0].toStdString();
    EXPECT_TRUE(log[2].endsWith("PlayListPanel : int : ")) << log[2].toStdString();
}

TEST(HelpRoutingTest, ARequestGoesToTheFirstControlUpTheChainWithAContext) {
    QWidget window;
    auto* panel = new QWidget(&window);
    SetHelpContext(panel, 3000);
    auto* plain = new QWidget(panel);
    auto* own = new QWidget(panel);
    SetHelpContext(own, 2500);
    auto* bare = new QWidget(&window);

    struct Case {
        const char* name;
        bool active;
        int context;
        const QWidget* under;
        // True when the default handling is to be stopped, which also happens when no context was
        // found and routed is 0.
        bool suppress;
        int routed;
    };
    const Case cases[] = {
        {"parent's context", true, 2000, plain, true, 3000},
        {"own context", true, 2000, own, true, 2500},
        {"no context up the chain", true, 2000, bare, true, 0},
        {"nothing under the pointer", true, 2000, nullptr, false, 0},
        {"maintenance panel", true, MaintPanelHelpContext, plain, false, 0},
        {"below the range", true, 999, plain, false, 0},
        {"above the range", true, 5000, plain, false, 0},
        {"main window not active", false, 2000, plain, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HelpRouting routing = ApplicationEventsHelp(c.active, c.context, c.under);
        EXPECT_EQ(routing.suppress_request, c.suppress);
        EXPECT_EQ(routing.context, c.routed);
    }
}

TEST_F(AppEventsTest, LaunchersReturnTheModalResultOrThreeWhenNoWindowIsMade) {
    WindowLaunchers launchers;
    EXPECT_EQ(launchers.ShowAAEditForm(), LaunchFailed) << "no window of that kind yet";
    launchers.SetMaker(ModalWindow::Filter, []() -> QDialog* { throw std::runtime_error("no memory"); });
    EXPECT_EQ(launchers.ShowFilterForm(), LaunchFailed);

    int nested = -1;
    launchers.SetMaker(ModalWindow::SS, [&] {
        auto* dialog = new QDialog;
        // The launcher blocks in the dialog's modal loop, so the zero timer is what runs code
        // while it shows. Without done(5) the loop would not end, and 5 is the result handed back.
        QTimer::singleShot(0, dialog, [&, dialog] {
            nested = launchers.ShowSSForm();
            EXPECT_TRUE(launchers.AnyShowing());
            dialog->done(5);
        });
        return dialog;
    });
    EXPECT_EQ(launchers.ShowSSForm(), 5);
    EXPECT_EQ(nested, LaunchFailed) << "the screen saver already shows";
    EXPECT_FALSE(launchers.AnyShowing());

    const QStringList log = LogLines();
    EXPECT_TRUE(log[0].endsWith("Creating AAEditForm"));
    EXPECT_TRUE(log[1].endsWith("Creating FilterForm"));

    EXPECT_EQ(launchers.ShowLogDisplayForm(), LaunchFailed);
    std::unique_ptr<QWidget> log_window;
    launchers.SetLogDisplayMaker([&log_window] {
        log_window = std::make_unique<QWidget>();
        return log_window.get();
    });
    EXPECT_EQ(launchers.ShowLogDisplayForm(), 1);

    EXPECT_FALSE(launchers.DAEFormShow());
    EXPECT_FALSE(launchers.CDCopyWindowOpen());
    launchers.SetDAEMaker([] { return new QWidget; });
    EXPECT_TRUE(launchers.DAEFormShow());
    EXPECT_TRUE(launchers.CDCopyWindowOpen());
    EXPECT_EQ(TheTempMessages().Text(), "Loading CD Audio Capture Program\rPlease wait ....");
    launchers.CDCopyWindow()->close();  // deletes itself
    // Deferred deletion waits for an event loop, and none runs here, so it is flushed by hand
    // before asking again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(launchers.CDCopyWindowOpen());
}

TEST(MaintenancePanelTest, ButtonsLieInTwoColumnsOfFiveRows) {
    struct Case {
        int width, height, current;
        int font_index;
        QRect button3;
    };
    // For 200 by 152 the column step is (200 - 2) / 2 = 99 and the row step (152 - 2) / 5 = 30.
    // Button 3 sits in column 1, row 1, so it starts at 2 + 99 = 101 and 2 + 30 = 32, and each
    // side is 2 less than its step: 97 by 28.
    const Case cases[] = {
        {200, 152, 6, 7, QRect(101, 32, 97, 28)},
        {200, 127, 9, 6, QRect(101, 27, 97, 23)},
        {200, 162, 6, 8, QRect(101, 34, 97, 30)},
        {300, 302, 9, 9, QRect(151, 62, 147, 58)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const MaintPanelLayout layout = LayOutMaintButtons(c.width, c.height, c.current);
        EXPECT_EQ(layout.font_index, c.font_index);
        EXPECT_EQ(layout.buttons[3], c.button3);
        EXPECT_EQ(layout.buttons[8].topLeft(), QPoint(2, 2 + 4 * ((c.height - 2) / 5)));
    }
}

TEST(MaintenancePanelTest, TheOpenPanelClosesFifteenSecondsAfterTheLastSecondaryWindow) {
    QWidget parent;
    MaintenancePanel panel(&parent);
    auto* cover = new QWidget(&parent);
    panel.SetCover(cover);
    // isVisible() is false for a child of a hidden parent, so the parent has to be shown before
    // the cover is asked.
    parent.show();
    ASSERT_TRUE(cover->isVisible());
    EXPECT_EQ(panel.Button(9)->objectName(), "LaunchRipperBtn");
    EXPECT_EQ(panel.Button("AudioCapBtn")->text(), "Copy Music\nCD to MP3");

    panel.OpenMaintPanelBtnClick();
    EXPECT_TRUE(panel.IsOpen());
    EXPECT_FALSE(cover->isVisible());
    for (int i = 0; i < 100; ++i)
        panel.Tick(true);  // a secondary window shows
    EXPECT_TRUE(panel.IsOpen());
    // One tick short of the limit: with 15 seconds these are 14 ticks, and the next one closes the
    // panel. The 100 ticks before must not have used any of them up.
    for (int i = 1; i < MaintCoverSeconds; ++i)
        panel.Tick(false);
    EXPECT_TRUE(panel.IsOpen());
    panel.Tick(false);
    EXPECT_FALSE(panel.IsOpen());
    EXPECT_TRUE(cover->isVisible());

    panel.OpenMaintPanelBtnClick();
    panel.OpenMaintPanelBtnClick();
    EXPECT_FALSE(panel.IsOpen()) << "the button closes an open panel";
}

}  // namespace
