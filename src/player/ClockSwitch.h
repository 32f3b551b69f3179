#pragma once
// The clock visual and the time switch: four digits that show the system time or, while
// the settings panel is open, the switch's start or stop time, edited digit by digit with
// the mouse; the same digits set the computer's clock. While the switch is on, tracks
// start only inside the window from the start to the stop time (the housekeeping timer
// opens and closes it minute by minute). Qt Core only; user-interface thread.
#include "library/Rgb.h"
#include "player/MainSettings.h"

#include <QDateTime>
#include <QString>
#include <array>

struct PlayerState;

enum class ClockDigit { HoursTens = 0, HoursUnits = 1, MinsTens = 2, MinsUnits = 3 };

// The four digits as shown, hours' tens first.
struct ClockDigits {
    std::array<int, 4> value{};
    int& operator[](ClockDigit d) { return value[size_t(d)]; }
    int operator[](ClockDigit d) const { return value[size_t(d)]; }
    bool operator==(const ClockDigits&) const = default;
};

inline constexpr int ClockMinutesPerDay = 1440;
// Seconds the settings panel stays open after the last action on it.
inline constexpr int TimeSettingsSeconds = 20;
inline constexpr Rgb StartTimeColour = MakeRgb(0, 255, 0);
inline constexpr Rgb StopTimeColour = MakeRgb(255, 0, 0);
// The colour scheme's "Clock Digits" entry as shipped.
inline constexpr Rgb DefaultClockColour = MakeRgb(118, 226, 202);
inline const QString TimeSwitchEmptyMessage =
    QStringLiteral("The playlist is empty.\rAdd music to play when the timer starts.");

// Hours and minutes of a minute of the day, two digits each.
ClockDigits DigitsOfMinute(int minute_of_day);
// The minute of the day the digits read (hours 24 to 29 read as they stand).
int MinuteOfDigits(const ClockDigits& digits);
// 2 for the hours' tens, 5 for the minutes' tens, else 9.
int ClockDigitMaximum(ClockDigit digit);
// One step of a digit, rolling over between 0 and its maximum, then the hours made valid:
// hours of 24 to 29 become 00 after a step up and 23 after a step down.
void StepClockDigit(ClockDigits& digits, ClockDigit digit, bool up);
// The time switch's window: start to stop, over midnight when stop lies before start.
bool MinuteInsideWindow(int minute, int start, int stop);

enum class ClockMode { SystemTime = 0, StartTime = 1, StopTime = 2 };
// The switch's LED: off, its "on" colour (play forbidden) or its bevel's shadow (allowed).
enum class TimeSwitchLed { Off, Forbids, Allows };

// The controls of the clock and the switch.
class ClockView {
public:
    virtual ~ClockView() = default;
    virtual void ShowDigits(const ClockDigits& digits) = 0;
    virtual void SetClockColor(Rgb colour) = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // The settings panel uncovered (digits with the pointing hand) or covered.
    virtual void ShowTimeSettings(bool open) = 0;
    // The switch button pressed while on, and its LED.
    virtual void ShowTimeSwitch(bool on, TimeSwitchLed led) = 0;
};

// What the clock asks of the rest of the run.
class ClockRun {
public:
    virtual ~ClockRun() = default;
    virtual bool PlayListEmpty() const = 0;
    // Stops the track that plays (not a stop by the user: the player goes on when allowed).
    virtual void StopPlayingTrack() = 0;
    // Sets the computer's local time; false with a reason when refused.
    virtual bool SetLocalTime(const QDateTime& local, QString* reason) = 0;
    // The settings panel's countdown (seconds; 0 stops it), counted by the housekeeping timer.
    virtual void SetTimePanelCountdown(int seconds) = 0;
};

class ClockSwitch {
public:
    // All must outlive the clock; times holds the start and stop minutes, state the
    // player's TimeSwitchAllows.
    ClockSwitch(MainSettings::ClockKeys& times, PlayerState& state, ClockView& view, ClockRun& run);

    // The digits show the minute of the day.
    void ShowTime(int minute_of_day);
    // -1 toggles, 0 opens, 1 closes.
    void OpenCloseTimeSettingsPanel(int mode);
    void OpenTimeSettings();
    void CloseTimeSettings();
    void DisplayStartTimeBtnClick();
    void DisplayStopTimeBtnClick();
    void DisplayRealTimeBtnClick();
    void SetSysTimeBtnClick();
    void TimeSwitchBtnClick();
    // A release on a digit while editing: the left button steps it up, any other down.
    // False when editing is off (the click belongs to the clock panel).
    bool DigitMouseUp(ClockDigit digit, bool left_button);
    // The shown value stored as the start time (mode 1) or the stop time (mode 2); in
    // mode 0 the system time is marked edited. Returns the shown minute.
    int SaveTimeSettings(ClockMode mode);

    ClockMode Mode() const { return mode_; }
    bool Editing() const { return editing_; }
    bool SystemTimeEdited() const { return system_edited_; }
    bool TimeSwitchOn() const { return switch_on_; }
    const ClockDigits& Digits() const { return digits_; }
    void SetLed(TimeSwitchLed led);
    // The scheme's clock colour, the colour of the system time; shown at once while the
    // clock shows it (the start and stop times keep their own colours).
    void SetSystemTimeColour(Rgb colour);
    Rgb SystemTimeColour() const { return system_colour_; }

private:
    void ShowMode(ClockMode mode, Rgb colour, const QString& caption, int minute);

    MainSettings::ClockKeys& times_;
    PlayerState& state_;
    ClockView& view_;
    ClockRun& run_;
    ClockDigits digits_;
    ClockMode mode_ = ClockMode::SystemTime;
    Rgb system_colour_ = DefaultClockColour;
    bool editing_ = false;
    bool system_edited_ = false;
    bool switch_on_ = false;
    bool empty_message_shown_ = false;
    TimeSwitchLed led_ = TimeSwitchLed::Off;
};
