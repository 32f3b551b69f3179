#pragma once
// The run's steps on the real main window: the two timers (the one-second housekeeping
// tick and the 100 ms player tick), the library database, the sound card and the end of
// the application. User-interface thread only.
#include "mainwindow/ProgramLife.h"
#include "player/SoundCardChoice.h"

#include <memory>

class WindowPlayer;
class TMainForm;
class WaveOutDevice;

class MainFormHost : public ProgramHost {
public:
    MainFormHost();
    ~MainFormHost() override;

    // Connects the window and the run: the player with its timers and transport buttons is made on them, the
    // window's close request and the database's fatal stop go to the run. Both must
    // outlive this object.
    void Attach(TMainForm& window, ProgramLife& life);

    // The player of the run; null before Attach.
    WindowPlayer* Player() const { return player_.get(); }

    // The output of the chosen sound card; null before the choice.
    WaveOutDevice* WaveOut() const { return wave_out_.get(); }

    // ProgramHost overrides
    void ApplyPhase1Settings(const MainSettings& settings) override;
    void SetHousekeepingTimer(bool on) override;
    void SetPlayerTimer(bool on) override;
    bool PlayerTimerOn() const override;
    void LoadView() override;
    bool AnyRecordOffline() const override;
    bool SelectSoundCard() override;
    void CloseDatabase() override;
    void CollectSettings(MainSettings& settings) override;
    void CloseOutput() override;
    void Quit() override;

private:
    TMainForm* window_ = nullptr;
    ProgramLife* life_ = nullptr;
    // The output goes after the player, which plays through it.
    std::unique_ptr<WaveOutDevice> wave_out_;
    std::unique_ptr<WindowPlayer> player_;
    bool volume_list_made_ = false;
};
