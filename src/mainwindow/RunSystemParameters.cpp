/*
 * Saves the desktop's switches, sets them for the run and writes them back. GetSystemParameters
 * has to come first, and a second call after SetSystemParameters would record the run's own values
 * as the ones to restore.
 */
#include "mainwindow/RunSystemParameters.h"

#include "platform/SystemParameters.h"

void RunSystemParameters::GetSystemParameters(SystemParameters& system) {
    work_area_ = system.WorkArea();
    screen_saver_ = system.Get(SystemSwitch::ScreenSaverActive);
    low_power_ = system.Get(SystemSwitch::LowPowerActive);
    power_off_ = system.Get(SystemSwitch::PowerOffActive);
    beep_ = system.Get(SystemSwitch::Beep);
    font_smoothing_found_ = system.Get(SystemSwitch::FontSmoothing);
    read_ = true;
    if (!font_smoothing_found_)
        system.Set(SystemSwitch::FontSmoothing, true);
}

void RunSystemParameters::SetSystemParameters(SystemParameters& system, const MainSettings::ScreenKeys& screen) const {
    // The settings say "disable" and the switches say "active", hence the negations; one power
    // setting drives both power switches.
    system.Set(SystemSwitch::ScreenSaverActive, !screen.DisableWinScreenSaver);
    system.Set(SystemSwitch::LowPowerActive, !screen.DisablePowerMan);
    system.Set(SystemSwitch::PowerOffActive, !screen.DisablePowerMan);
    system.Set(SystemSwitch::Beep, false);
}

void RunSystemParameters::RestoreSystemParameters(SystemParameters& system) const {
    // Without this check the members' initial true values would be written over the user's
    // settings.
    if (!read_)
        return;
    system.Set(SystemSwitch::ScreenSaverActive, screen_saver_);
    system.Set(SystemSwitch::LowPowerActive, low_power_);
    system.Set(SystemSwitch::PowerOffActive, power_off_);
    system.Set(SystemSwitch::Beep, beep_);
    system.Set(SystemSwitch::FontSmoothing, font_smoothing_found_);
}
