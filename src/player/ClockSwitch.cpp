/*
 * Drives a four-digit clock whose digits_ serve both as display and as edit buffer, and a switch
 * that permits playing only in a daily window. Opening the settings panel sets editing_; mode_
 * then decides where a stepped digit goes: start and stop minutes are stored at once, while a
 * system time is only marked edited until SetSysTimeBtnClick applies it. The switch compares the
 * present minute with the stored pair, not with the digits. Button presses and digit steps restart
 * the panel's countdown.
 */
#include "player/ClockSwitch.h"

#include "library/EventLog.h"
#include "library/TempMessages.h"
#include "platform/Clock.h"
#include "player/PlayerState.h"

namespace {

int MinuteNow() {
    const QTime time = CurrentClock().Now().time();
    return time.hour() * 60 + time.minute();
}

}  // namespace

ClockDigits DigitsOfMinute(int minute_of_day) {
    const int hours = minute_of_day / 60;
    const int minutes = minute_of_day % 60;
    return ClockDigits{{hours / 10, hours % 10, minutes / 10, minutes % 10}};
}

// The inverse of DigitsOfMinute: 2, 3, 5, 9 give 1200 + 180 + 50 + 9 = 1439.
int MinuteOfDigits(const ClockDigits& d) {
    return d[ClockDigit::HoursTens] * 600 + d[ClockDigit::HoursUnits] * 60 + d[ClockDigit::MinsTens] * 10 +
           d[ClockDigit::MinsUnits];
}

int ClockDigitMaximum(ClockDigit digit) {
    switch (digit) {
    case ClockDigit::HoursTens: return 2;
    case ClockDigit::MinsTens: return 5;
    default: return 9;
    }
}

void StepClockDigit(ClockDigits& digits, ClockDigit digit, bool up) {
    const int maximum = ClockDigitMaximum(digit);
    int& value = digits[digit];
    // value refers into digits, so the hours test below already sees the step. With 19 hours, tens
    // up gives 29 and then 00; with 05, tens down rolls 0 to 2, giving 25 and then 23.
    value = up ? (value >= maximum ? 0 : value + 1) : (value <= 0 ? maximum : value - 1);
    // FixClockHours
    if (digits[ClockDigit::HoursTens] == 2 && digits[ClockDigit::HoursUnits] >= 4) {
        digits[ClockDigit::HoursTens] = up ? 0 : 2;
        digits[ClockDigit::HoursUnits] = up ? 0 : 3;
    }
}

bool MinuteInsideWindow(int minute, int start, int stop) {
    // Both ends count as inside, so equal times leave a window of one minute. For 1320 to 360
    // (22:00 to 06:00) the last line applies: 1380 passes its first test, 300 its second, 720
    // neither.
    if (stop >= start)
        return start <= minute && minute <= stop;
    return minute >= start || minute <= stop;
}

ClockSwitch::ClockSwitch(MainSettings::ClockKeys& times, PlayerState& state, ClockView& view, ClockRun& run)
    : times_(times), state_(state), view_(view), run_(run) {}

void ClockSwitch::ShowTime(int minute_of_day) {
    digits_ = DigitsOfMinute(minute_of_day);
    view_.ShowDigits(digits_);
}

void ClockSwitch::ShowMode(ClockMode mode, Rgb colour, const QString& caption, int minute) {
    mode_ = mode;
    view_.SetClockColor(colour);
    view_.SetCaption(caption);
    ShowTime(minute);
    run_.SetTimePanelCountdown(TimeSettingsSeconds);
}

void ClockSwitch::DisplayStartTimeBtnClick() {
    ShowMode(ClockMode::StartTime, StartTimeColour, QStringLiteral("Start Time"), times_.ClockStartTime);
}

void ClockSwitch::DisplayStopTimeBtnClick() {
    ShowMode(ClockMode::StopTime, StopTimeColour, QStringLiteral("Stop Time"), times_.ClockStopTime);
}

void ClockSwitch::DisplayRealTimeBtnClick() {
    ShowMode(ClockMode::SystemTime, system_colour_, QStringLiteral("System Time"), MinuteNow());
}

void ClockSwitch::SetSystemTimeColour(Rgb colour) {
    system_colour_ = colour;
    if (mode_ == ClockMode::SystemTime)
        view_.SetClockColor(colour);
}

void ClockSwitch::OpenTimeSettings() {
    DisplayStartTimeBtnClick();
    editing_ = true;
    view_.ShowTimeSettings(true);
    run_.SetTimePanelCountdown(TimeSettingsSeconds);
}

void ClockSwitch::CloseTimeSettings() {
    mode_ = ClockMode::SystemTime;
    view_.SetClockColor(system_colour_);
    ShowTime(MinuteNow());
    editing_ = false;
    view_.ShowTimeSettings(false);
    view_.SetCaption(QString());
    run_.SetTimePanelCountdown(0);
}

void ClockSwitch::OpenCloseTimeSettingsPanel(int mode) {
    // Values other than 0 and -1 close the panel, whether it is open or not.
    if (mode == 0 || (mode == -1 && !editing_))
        OpenTimeSettings();
    else
        CloseTimeSettings();
}

bool ClockSwitch::DigitMouseUp(ClockDigit digit, bool left_button) {
    if (!editing_)
        return false;
    run_.SetTimePanelCountdown(TimeSettingsSeconds);
    StepClockDigit(digits_, digit, left_button);
    view_.ShowDigits(digits_);
    // Saved at each step, so closing the panel has nothing left to store for the start and stop
    // times.
    SaveTimeSettings(mode_);
    return true;
}

int ClockSwitch::SaveTimeSettings(ClockMode mode) {
    const int minute = MinuteOfDigits(digits_);
    switch (mode) {
    case ClockMode::StartTime: times_.ClockStartTime = minute; break;
    case ClockMode::StopTime: times_.ClockStopTime = minute; break;
    case ClockMode::SystemTime: system_edited_ = true; break;
    }
    return minute;
}

void ClockSwitch::SetSysTimeBtnClick() {
    run_.SetTimePanelCountdown(TimeSettingsSeconds);
    if (mode_ != ClockMode::SystemTime || !system_edited_)
        return;
    const QDateTime now = CurrentClock().Now();
    const QTime time = now.time();
    // Only hours and minutes come from the digits; date, seconds and milliseconds are carried over
    // from the running clock.
    const QDateTime wanted(now.date(),
                           QTime(MinuteOfDigits(digits_) / 60, MinuteOfDigits(digits_) % 60, time.second(), time.msec()));
    QString reason;
    if (!run_.SetLocalTime(wanted, &reason))
        WriteEventLog(QStringLiteral("System time not set: ") + reason);
    // Cleared after a refusal too, so a further press does nothing until a digit is stepped again.
    system_edited_ = false;
}

void ClockSwitch::SetLed(TimeSwitchLed led) {
    led_ = led;
    view_.ShowTimeSwitch(switch_on_, led_);
}

void ClockSwitch::TimeSwitchBtnClick() {
    run_.SetTimePanelCountdown(TimeSettingsSeconds);
    if (switch_on_) {
        switch_on_ = false;
        // With the switch off, the window must not hold playing back any longer.
        state_.TimeSwitchAllows = true;
        SetLed(TimeSwitchLed::Off);
        if (empty_message_shown_) {
            empty_message_shown_ = false;
            ClearTempMessage();
        }
        return;
    }
    switch_on_ = true;
    // The minute is read now: the shown one stands still while the clock is hidden or set.
    const bool inside = MinuteInsideWindow(MinuteNow(), times_.ClockStartTime, times_.ClockStopTime);
    // Permission and LED are settled before the track is stopped, so that whatever the stop sets
    // off finds the new state.
    state_.TimeSwitchAllows = inside;
    SetLed(inside ? TimeSwitchLed::Allows : TimeSwitchLed::Forbids);
    run_.StopPlayingTrack();
    if (run_.PlayListEmpty()) {
        ShowTempMessage(TimeSwitchEmptyMessage, 0, 0, MsgAlign::Centre, ActionMsg);
        empty_message_shown_ = true;
    }
}
