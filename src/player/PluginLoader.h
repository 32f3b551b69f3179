#pragma once
// Loading, ending and switching the effect (DSP) and visualisation (VIS) plug-ins from the
// "Plugins" folder, with their log lines and messages. At most one of each is loaded; a
// new load ends the one before. User-interface thread only.
#include "player/MainSettings.h"
#include "player/PluginHosts.h"

#include <QString>

// Bytes of the wave-out buffer while an effect plug-in ends.
inline constexpr int DspEndBufferBytes = 4096;
// EndDSP waits this long at most for the deck's mixer input to fall idle.
inline constexpr int DspPortWaitMs = 2000;

// What the loading asks of the rest of the run.
class PluginRun {
public:
    virtual ~PluginRun() = default;
    // The Stop button, as pressed.
    virtual bool StoppedByUser() const = 0;
    virtual void StopBtnClick() = 0;
    // The current deck's mixer input delivers no sound.
    virtual bool CurrentPortIdle() const = 0;
    virtual void SleepMs(int ms) = 0;
    // A pause in which the run goes on: the player plays and its display keeps up.
    virtual void WaitWithMessages(int ms) = 0;
    // Stops and closes the wave-out device.
    virtual void StopAndCloseOutput() = 0;
    virtual void SetWaveOutBufferSize(int bytes) = 0;
    virtual void SetDSPButtonEnabled(bool on) = 0;
    virtual void SetVISButtonEnabled(bool on) = 0;
    // File-open dialogs are locked down.
    virtual bool DialogsLocked() const = 0;
    // The open dialog; an empty text when cancelled.
    virtual QString ChoosePluginFile(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual void HideSettingsWindow() = 0;
    // The main window's platform handle, the effect plug-in's parent.
    virtual void* MainWindowHandle() const = 0;
    // The window of the VIS module's own, made when there is none (it shows when the
    // module activates): its platform handle, the module's parent.
    virtual void* MakeVISWindow() = 0;
    // The VIS window, if any, goes without a word.
    virtual void DropVISWindow() = 0;
    // The start-up has ended.
    virtual bool StartUpOver() const = 0;
    // The VIS panel shows in a visual slot.
    virtual bool VISPanelShown() const = 0;
    virtual void RepaintMainWindow() = 0;
};

class PluginLoader {
public:
    // The settings hold DSPName, VISName and FloatVIS; the dialogs start in "Plugins"
    // below program_folder. All must outlive the loader.
    PluginLoader(MainSettings& settings, PluginRun& run, DspPluginHost& dsp, VisPluginHost& vis,
                 const QString& program_folder);

    bool LoadDSPFile(const QString& path);
    // Ends the running plug-in, then loads path, or the file chosen in the dialog when
    // path is empty. True whenever a file was given or chosen.
    bool LoadDSPPlugin(const QString& path = QString());
    void EndDSP();
    void EnDisDSP();

    bool LoadVISFile(const QString& path);
    bool LoadVISPlugin();
    void EndVIS();

    // At start: the plug-ins the settings ask to load.
    void LoadAtStart();

private:
    MainSettings& settings_;
    PluginRun& run_;
    DspPluginHost& dsp_;
    VisPluginHost& vis_;
    QString folder_;
};
