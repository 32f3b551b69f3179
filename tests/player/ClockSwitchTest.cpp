// The clock's digits and their editing, the computer's clock set from them, and the time
// switch on a fixed clock.
#include "library/EventLog.h"
#include "platform/Clock.h"
#include "player/ClockSwitch.h"
#include "player/PlayerState.h"
#include "support/ScratchDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Runs the clock panel's logic on a clock that stands still, with a view and a player that only
// record what they are told. Times are kept as minutes since midnight and shown as four digits,
// which this helper joins to a text such as 22:30. Clicks on the digits change the start or stop
// time in the shared settings at once, while an edited system time is held back until its button
// is pressed. The fixture swaps in the clock and the event log's path for the whole process, and
// puts both back afterwards.
QString Text(const ClockDigits& d) {
    return QStringLiteral("%1%2:%3%4").arg(d.value[0]).arg(d.value[1]).arg(d.value[2]).arg(d.value[3]);
}

// Keeps just the latest value of what it is told, so tests compare what the panel would show now,
// not how often it was drawn.
class RecordingClockView : public ClockView {
public:
    void ShowDigits(const ClockDigits& digits) override { shown = Text(digits); }
    void SetClockColor(Rgb c) override { colour = c; }
    void SetCaption(const QString& c) override { caption = c; }
    void ShowTimeSettings(bool o) override { open = o; }
    void ShowTimeSwitch(bool o, TimeSwitchLed l) override {
        switch_on = o;
        led = l;
    }
    QString shown, caption;
    Rgb colour = 0;
    bool open = false, switch_on = false;
    TimeSwitchLed led = TimeSwitchLed::Off;
};

// The test sets empty and accept to choose the player's answers. Stops are counted, and the
// countdown starts at -1 so that a value of 0 proves a call was made.
class RecordingClockRun : public ClockRun {
public:
    bool PlayListEmpty() const override { return empty; }
    void StopPlayingTrack() override { ++stops; }
    // The request is noted even when it is refused. A reason is written only on refusal and only
    // if the caller passed somewhere to put it.
    bool SetLocalTime(const QDateTime& local, QString* reason) override {
        asked = local;
        if (!accept && reason)
            *reason = QStringLiteral("no rights");
        return accept;
    }
    void SetTimePanelCountdown(int s) override { countdown = s; }
    bool empty = false, accept = true;
    int stops = 0, countdown = -1;
    // Empty until a time is requested, which lets tests prove that no request was made.
    std::optional<QDateTime> asked;
};

class ClockSwitchTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so clock_switch_ is constructed before the fake
    // clock becomes the current one.
    ClockSwitchTest() {
        SetCurrentClock(&clock_);
        EventLogPath = scratch_.file("EventLog.txt");
    }
    // The body runs before the members are destroyed, so the current clock does not point at a
    // dead clock_.
    ~ClockSwitchTest() override {
        SetCurrentClock(nullptr);
        EventLogPath.clear();
    }
    void SetNow(int hour, int minute, int second = 0) {
        clock_.Set(QDateTime(QDate(2026, 3, 14), QTime(hour, minute, second)));
    }
    QString Log() const { return QString::fromUtf8(scratch_.read("EventLog.txt")); }

    ScratchDir scratch_;
    FakeClock clock_{QDateTime(QDate(2026, 3, 14), QTime(12, 0))};
    MainSettings::ClockKeys times_;
    PlayerState state_;
    RecordingClockView view_;
    RecordingClockRun run_;
    // Declared last because it works on the four objects before it: they are built first and
    // destroyed after it. Tests change times_ and run_ directly, and the switch sees the new
    // values.
    ClockSwitch clock_switch_{times_, state_, view_, run_};
};

TEST(ClockDigits, StepsRollOverAndTheHoursStayValid) {
    struct Case {
        int minute;
        ClockDigit digit;
        bool up;
        QString after;
    };
    // A digit rolls over without carrying: 00:59 with the minute units up is 00:50, and 09:09 with
    // the hour units up is 00:09. An hour past 23 is put right by direction. From 15:00, tens up
    // would give 25 and lands on 00, while from 05:00, tens down would also give 25 and lands on
    // 23.
    const Case cases[] = {
        {23 * 60, ClockDigit::HoursUnits, true, "00:00"},
        {20 * 60, ClockDigit::HoursUnits, false, "23:00"},
        {15 * 60, ClockDigit::HoursTens, true, "00:00"},
        {15 * 60 + 7, ClockDigit::HoursTens, false, "05:07"},
        {5 * 60, ClockDigit::HoursTens, false, "23:00"},
        {59, ClockDigit::MinsUnits, true, "00:50"},
        {3, ClockDigit::MinsTens, false, "00:53"},
        {50, ClockDigit::MinsTens, true, "00:00"},
        {9 * 60 + 9, ClockDigit::HoursUnits, true, "00:09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after.toStdString());
        ClockDigits digits = DigitsOfMinute(c.minute);
        StepClockDigit(digits, c.digit, c.up);
        EXPECT_EQ(Text(digits), c.after);
        // Digits to minute and back must give the same digits, which holds only while they form a
        // valid time.
        EXPECT_EQ(DigitsOfMinute(MinuteOfDigits(digits)), digits);
    }
}

TEST_F(ClockSwitchTest, TheTimeSwitchAllowsAndForbidsPlayAcrossMidnight) {
    struct Case {
        int start, stop, hour, minute;
        bool allowed;
    };
    // Both ends belong to the span. From 22:00 to 06:00 the start, 1320, is greater than the stop,
    // 360, so a minute passes if it is at least 1320 or at most 360: 1380 passes, 720 does not.
    // Equal times allow that single minute, so 08:00 passes and 08:01 does not.
    const Case cases[] = {
        {22 * 60, 6 * 60, 23, 0, true},    {22 * 60, 6 * 60, 2, 0, true},    {22 * 60, 6 * 60, 12, 0, false},
        {22 * 60, 6 * 60, 22, 0, true},    {22 * 60, 6 * 60, 6, 0, true},    {22 * 60, 6 * 60, 6, 1, false},
        {22 * 60, 6 * 60, 21, 59, false},  {8 * 60, 8 * 60, 8, 0, true},     {8 * 60, 8 * 60, 8, 1, false},
        {8 * 60, 8 * 60, 7, 59, false},    {9 * 60, 17 * 60, 17, 0, true},   {9 * 60, 17 * 60, 17, 1, false},
        {9 * 60, 17 * 60, 0, 0, false},    {0, 1439, 23, 59, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2 at %3:%4").arg(c.start).arg(c.stop).arg(c.hour).arg(c.minute).toStdString());
        times_.ClockStartTime = c.start;
        times_.ClockStopTime = c.stop;
        // The 30 seconds show that whole minutes are compared: 17:00:30 still counts as 17:00.
        SetNow(c.hour, c.minute, 30);
        // run_ lives through the whole loop, so the stop is measured against the count before the
        // click.
        const int stops = run_.stops;
        clock_switch_.TimeSwitchBtnClick();
        EXPECT_TRUE(clock_switch_.TimeSwitchOn());
        EXPECT_EQ(state_.TimeSwitchAllows, c.allowed);
        EXPECT_EQ(view_.led, c.allowed ? TimeSwitchLed::Allows : TimeSwitchLed::Forbids);
        EXPECT_TRUE(view_.switch_on);
        EXPECT_EQ(run_.stops, stops + 1) << "a playing track stops either way";
        // Switching off lifts the ban whatever the time, and leaves the switch off for the next
        // case.
        clock_switch_.TimeSwitchBtnClick();
        EXPECT_FALSE(clock_switch_.TimeSwitchOn());
        EXPECT_TRUE(state_.TimeSwitchAllows);
        EXPECT_EQ(view_.led, TimeSwitchLed::Off);
    }
    EXPECT_EQ(run_.countdown, TimeSettingsSeconds);
}

TEST_F(ClockSwitchTest, AnEmptyPlayListIsToldUntilTheSwitchGoesOff) {
    run_.empty = true;
    clock_switch_.TimeSwitchBtnClick();
    EXPECT_TRUE(Log().contains("The playlist is empty."));
    clock_switch_.TimeSwitchBtnClick();
    EXPECT_FALSE(clock_switch_.TimeSwitchOn());
}

TEST_F(ClockSwitchTest, TheSettingsPanelEditsTheStartAndStopTimes) {
    times_.ClockStartTime = 22 * 60 + 30;
    times_.ClockStopTime = 6 * 60;
    EXPECT_FALSE(clock_switch_.DigitMouseUp(ClockDigit::MinsUnits, true)) << "not editing: the panel's click";

    // The same call opens the panel here and closes it further down. Opening starts with the start
    // time.
    clock_switch_.OpenCloseTimeSettingsPanel(-1);
    EXPECT_TRUE(clock_switch_.Editing());
    EXPECT_TRUE(view_.open);
    EXPECT_EQ(view_.shown, "22:30");
    EXPECT_EQ(view_.caption, "Start Time");
    EXPECT_EQ(view_.colour, StartTimeColour);
    EXPECT_EQ(run_.countdown, TimeSettingsSeconds);

    // Zeroed by hand so that the check below proves a digit click starts the countdown afresh.
    run_.countdown = 0;
    EXPECT_TRUE(clock_switch_.DigitMouseUp(ClockDigit::MinsUnits, true));
    EXPECT_TRUE(clock_switch_.DigitMouseUp(ClockDigit::HoursUnits, true));
    EXPECT_TRUE(clock_switch_.DigitMouseUp(ClockDigit::HoursUnits, true));
    // 22:30 goes to 22:31, then 23:31, and the next hour rolls over to 00:31, which is minute 31
    // of the day.
    EXPECT_EQ(view_.shown, "00:31");
    EXPECT_EQ(times_.ClockStartTime, 31);
    EXPECT_EQ(run_.countdown, TimeSettingsSeconds);

    clock_switch_.DisplayStopTimeBtnClick();
    EXPECT_EQ(view_.shown, "06:00");
    EXPECT_EQ(view_.colour, StopTimeColour);
    EXPECT_TRUE(clock_switch_.DigitMouseUp(ClockDigit::MinsTens, false));
    // The tens of minutes went from 0 down to 5 without borrowing from the hour, so 06:00 became
    // 06:50. The start time keeps its earlier edit.
    EXPECT_EQ(times_.ClockStopTime, 6 * 60 + 50);
    EXPECT_EQ(times_.ClockStartTime, 31);
    // A new scheme colour waits while the stop time shows, and comes with the system time.
    const Rgb scheme = MakeRgb(1, 2, 3);
    clock_switch_.SetSystemTimeColour(scheme);
    EXPECT_EQ(view_.colour, StopTimeColour);

    SetNow(9, 15);
    // Closing returns to the system time: the digits come from the clock again, the caption goes
    // and the countdown is set to 0.
    clock_switch_.OpenCloseTimeSettingsPanel(-1);
    EXPECT_FALSE(clock_switch_.Editing());
    EXPECT_FALSE(view_.open);
    EXPECT_EQ(view_.shown, "09:15");
    EXPECT_EQ(view_.caption, "");
    EXPECT_EQ(view_.colour, scheme);
    EXPECT_EQ(clock_switch_.Mode(), ClockMode::SystemTime);
    EXPECT_EQ(run_.countdown, 0);
}

TEST_F(ClockSwitchTest, SetSystemTimeTakesTheShownHourAndMinuteAndKeepsTheSeconds) {
    SetNow(9, 15, 42);
    clock_switch_.OpenTimeSettings();
    clock_switch_.SetSysTimeBtnClick();
    EXPECT_FALSE(run_.asked) << "only in the system-time mode";
    clock_switch_.DisplayRealTimeBtnClick();
    clock_switch_.SetSysTimeBtnClick();
    EXPECT_FALSE(run_.asked) << "only after an edit";

    // The hour units roll from 9 to 0 with no carry, giving 00:15, and the minute units then step
    // down to 00:14. The 42 seconds and the date come from the clock.
    clock_switch_.DigitMouseUp(ClockDigit::HoursUnits, true);
    clock_switch_.DigitMouseUp(ClockDigit::MinsUnits, false);
    EXPECT_TRUE(clock_switch_.SystemTimeEdited());
    clock_switch_.SetSysTimeBtnClick();
    // Asserted rather than expected, because the next line reads the value.
    ASSERT_TRUE(run_.asked);
    EXPECT_EQ(*run_.asked, QDateTime(QDate(2026, 3, 14), QTime(0, 14, 42))) << "09:15, units up and down";
    EXPECT_FALSE(clock_switch_.SystemTimeEdited());
    EXPECT_FALSE(Log().contains("System time not set"));

    run_.accept = false;
    // The successful set cleared the edit mark, so a new edit is needed or the button would do
    // nothing and no refusal would be logged.
    clock_switch_.DigitMouseUp(ClockDigit::MinsUnits, true);
    clock_switch_.SetSysTimeBtnClick();
    EXPECT_TRUE(Log().contains("System time not set: no rights"));
    EXPECT_FALSE(clock_switch_.SystemTimeEdited()) << "the mark clears all the same";
}

}  // namespace
