#pragma once
// The run's steps on the real main window: the two timers (the one-second housekeeping
// tick and the 100 ms player tick), the library database, the sound card with its mixer
// and the levels set at start and put back at power-down, and the end of the
// application. User-interface thread only.
#include "mainwindow/ProgramLife.h"
#include "player/SoundCardChoice.h"

#include <functional>
#include <memory>

class SoundMixer;
class WindowPlayer;
class TMainForm;
class WaveOutDevice;

// The mixer of the chosen card: none for the null device, else the ALSA mixer.
std::unique_ptr<SoundMixer> SystemSoundMixer(const SoundCard& card);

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

    // Makes the mixer when the sound card is first chosen; SystemSoundMixer unless set
    // (tests give their own). Null from it: no mixer.
    using MixerMaker = std::function<std::unique_ptr<SoundMixer>(const SoundCard&)>;
    void SetMixerMaker(MixerMaker maker) { mixer_maker_ = std::move(maker); }
    // The mixer of the chosen card; null before the choice and without one.
    SoundMixer* Mixer() const { return mixer_.get(); }

    // ProgramHost overrides
    void ApplyPhase1Settings(const MainSettings& settings) override;
    void SetHousekeepingTimer(bool on) override;
    void SetPlayerTimer(bool on) override;
    bool PlayerTimerOn() const override;
    void LoadView() override;
    bool AnyRecordOffline() const override;
    bool SelectSoundCard() override;
    void SetMixerLevelsAtStart(const MainSettings& settings) override;
    void StopPlayer() override;
    void CloseDatabase() override;
    void CollectSettings(MainSettings& settings) override;
    void RestoreMixerLevels(const MainSettings& settings) override;
    void CloseOutput() override;
    void Quit() override;

private:
    TMainForm* window_ = nullptr;
    ProgramLife* life_ = nullptr;
    MixerMaker mixer_maker_;
    // The output and the mixer go after the player, which plays through them.
    std::unique_ptr<WaveOutDevice> wave_out_;
    std::unique_ptr<SoundMixer> mixer_;
    bool mixer_made_ = false;
    bool mixer_found_ = false;
    bool levels_read_ = false;  // the volume holds the stored levels
    std::unique_ptr<WindowPlayer> player_;
    bool volume_list_made_ = false;
};
