#pragma once
// The system parameters a run changes and puts back: what was found at start is what
// power-down restores, whatever the run set in between. User-interface thread.
#include "player/MainSettings.h"

#include <QRect>

class SystemParameters;

class RunSystemParameters {
public:
    // Reads the work area and the five switches; font smoothing is then switched on at once
    // when it was off (the state found is still what Restore puts back).
    void GetSystemParameters(SystemParameters& system);
    // The screen saver active unless DisableWinScreenSaver; low-power and power-off active
    // unless DisablePowerMan; the system beep off.
    void SetSystemParameters(SystemParameters& system, const MainSettings::ScreenKeys& screen) const;
    // Writes back the screen saver, low-power, power-off and beep states and the font
    // smoothing found by GetSystemParameters. Nothing when it never ran.
    void RestoreSystemParameters(SystemParameters& system) const;

    QRect WorkArea() const { return work_area_; }

private:
    bool read_ = false;
    QRect work_area_;
    bool screen_saver_ = true;
    bool low_power_ = true;
    bool power_off_ = true;
    bool beep_ = true;
    bool font_smoothing_found_ = true;
};
