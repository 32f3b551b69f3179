#pragma once
// The clock visual "ClockPnl" over ClockSwitch: the caption, four seven-segment digits
// and a colon of the display's kind, the four buttons of the settings panel and the cover that hides them, and
// the time switch's button and LED on the player panel. User-interface thread only.
#include "mainwindow/display/SkinLedDigit.h"
#include "player/ClockSwitch.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QPushButton;

// One digit of the clock; a release reports its button.
class ClockDigitLed : public SkinLedDigit {
public:
    ClockDigitLed(const QString& name, QWidget* parent);
    std::function<void(Qt::MouseButton)> Released;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class ClockPanel : public QWidget, public ClockView {
public:
    explicit ClockPanel(QWidget* parent = nullptr);

    // The model the controls act on; it must outlive the panel's use.
    void SetClock(ClockSwitch* clock) { clock_ = clock; }
    ClockSwitch* Clock() const { return clock_; }
    // The switch's button and LED, wherever the player panel puts them.
    void SetSwitchControls(QPushButton* button, QWidget* led);
    // A right click on the panel while not editing: the slot's next visual.
    std::function<void()> NextVisual;

    ClockDigitLed* Digit(ClockDigit digit) const { return digits_[size_t(digit)]; }
    QLabel* ClockCaption() const { return caption_; }
    SkinLedDigit* ClockColon() const { return colon_; }
    QWidget* ClockDigitsPnl() const { return digits_pnl_; }
    QWidget* TimeSettingsCoverPnl() const { return cover_; }
    QPushButton* DisplayStartTimeBtn() const { return start_btn_; }
    QPushButton* DisplayStopTimeBtn() const { return stop_btn_; }
    QPushButton* DisplayRealTimeBtn() const { return real_btn_; }
    QPushButton* SetSysTimeBtn() const { return set_btn_; }
    // The digits as shown, "hh:mm".
    QString ShownTime() const;

    // ClockView overrides
    void ShowDigits(const ClockDigits& digits) override;
    void SetClockColor(Rgb colour) override;
    void SetCaption(const QString& caption) override;
    void ShowTimeSettings(bool open) override;
    void ShowTimeSwitch(bool on, TimeSwitchLed led) override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ClockPnlMouseUp
    void PanelMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

    ClockSwitch* clock_ = nullptr;
    // ClockDigitsPnlResize
    void LayOutDigits();

    QLabel* caption_ = nullptr;
    QWidget* digits_pnl_ = nullptr;
    SkinLedDigit* colon_ = nullptr;
    std::array<ClockDigitLed*, 4> digits_{};
    QWidget* buttons_ = nullptr;
    QWidget* cover_ = nullptr;
    QPushButton* start_btn_ = nullptr;
    QPushButton* stop_btn_ = nullptr;
    QPushButton* real_btn_ = nullptr;
    QPushButton* set_btn_ = nullptr;
    QPointer<QPushButton> switch_btn_;
    QPointer<QWidget> switch_led_;
};

// The LED's colours: off, the "on" colour (play forbidden), the bevel's shadow (allowed).
inline constexpr Rgb TimeSwitchLedOff = MakeRgb(64, 64, 64);
inline constexpr Rgb TimeSwitchLedOn = MakeRgb(255, 0, 0);
inline constexpr Rgb TimeSwitchLedShadow = MakeRgb(128, 128, 128);
