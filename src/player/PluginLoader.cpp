/*
 * Starts and ends plug-ins by driving the two hosts and asking PluginRun for windows, dialogs and
 * pauses. The dialog loads end what runs, get a file and pass it to the file loads, which share
 * StartPluginFile for opening, starting and logging. A VIS load also makes a window and drops it
 * again on failure. Ending a DSP plug-in silences the player and closes the output before the host
 * closes the file, so the order of steps matters.
 */
#include "player/PluginLoader.h"

#include "library/EventLog.h"
#include "library/TempMessages.h"

namespace {

// Opens the file, selects module 0 and starts it with the parent window parent() gives.
// Only a module that started counts as loaded; a file without modules is closed without
// a word.
template <typename Host, typename Parent>
bool StartPluginFile(Host& host, const QString& path, const Parent& parent) {
    QString error;
    // An empty path counts as a failed load and is logged with no name after the text.
    if (path.isEmpty() || !host.OpenFile(path, &error)) {
        WriteEventLog(QStringLiteral("Error Loading Plugin ") + path);
        return false;
    }
    if (host.ModuleCount() == 0) {
        host.CloseFile();
        return false;
    }
    // The parent is asked for only now, so no window is made for a file that fails to open or has
    // no modules. It must be set before StartModule, as a module expects its parent before init.
    host.SetParentWindow(parent());
    host.SelectModule(0);
    if (!host.StartModule()) {
        host.CloseFile();
        WriteEventLog(QStringLiteral("Error Loading Plugin ") + path);
        return false;
    }
    WriteEventLog(QStringLiteral("Loaded Plugin ") + path);
    return true;
}

}  // namespace

PluginLoader::PluginLoader(MainSettings& settings, PluginRun& run, DspPluginHost& dsp, VisPluginHost& vis,
                           const QString& program_folder)
    : settings_(settings), run_(run), dsp_(dsp), vis_(vis), folder_(program_folder + QStringLiteral("/Plugins")) {}

bool PluginLoader::LoadDSPFile(const QString& path) {
    return StartPluginFile(dsp_, path, [this] { return run_.MainWindowHandle(); });
}

bool PluginLoader::LoadDSPPlugin(const QString& path) {
    EndDSP();
    QString file = path;
    if (file.isEmpty() && !run_.DialogsLocked()) {
        file = run_.ChoosePluginFile(QStringLiteral("Open DSP Plugin"), folder_,
                                     QStringLiteral("DSP Files (DSP*.dll DSP*.so)"));
        // EndDSP left the wave-out buffer at DspEndBufferBytes, so a cancelled dialog puts the
        // configured size back.
        if (file.isEmpty())
            run_.SetWaveOutBufferSize(settings_.Performance.WaveOutBufferSize);
        else
            run_.HideSettingsWindow();
    }
    if (file.isEmpty())
        return false;
    // A failed load leaves DSPName as it was, and the result is still true: it tells that there
    // was a file, not that it runs.
    if (LoadDSPFile(file)) {
        settings_.Plugin.DSPName = file;
        ShowTempMessage(QStringLiteral("Initializing DSP Plugin"), 4, 1, MsgAlign::Centre, InfoMsg);
    }
    return true;
}

void PluginLoader::EndDSP() {
    if (!run_.StoppedByUser())
        run_.StopBtnClick();
    // The deck's fade-out ends before the output closes, but a port that never falls
    // idle holds nothing up.
    int waited = 0;
    // Counts the sleeps asked for, not real time: at most 2000 / 10 = 200 rounds.
    while (!run_.CurrentPortIdle() && waited < DspPortWaitMs) {
        run_.SleepMs(10);
        waited += 10;
    }
    if (!run_.CurrentPortIdle())
        WriteEventLog(QStringLiteral("DSP Plugin: the player did not fall silent; ending it all the same"));
    run_.SleepMs(10);
    run_.StopAndCloseOutput();
    run_.SetWaveOutBufferSize(DspEndBufferBytes);
    // The player is stopped and the output closed by now, even when no plug-in file was open.
    if (!dsp_.FileOpen())
        return;
    run_.SetDSPButtonEnabled(false);
    dsp_.CloseFile();
    run_.SleepMs(1000);
    run_.SetDSPButtonEnabled(true);
}

void PluginLoader::EnDisDSP() {
    if (!dsp_.Running())
        return;
    dsp_.SetEnabled(!dsp_.Enabled());
    ShowTempMessage(dsp_.Enabled() ? QStringLiteral("DSP Plugin Enabled") : QStringLiteral("DSP Plugin Disabled"), 5,
                    1, MsgAlign::Centre, InfoMsg);
}

bool PluginLoader::LoadVISFile(const QString& path) {
    run_.DropVISWindow();
    if (!run_.VISPanelShown() && !settings_.Plugin.FloatVIS)
        return false;
    // The window may already exist when the module's start fails, so a failure drops it.
    if (!StartPluginFile(vis_, path, [this] { return run_.MakeVISWindow(); })) {
        run_.DropVISWindow();
        return false;
    }
    settings_.Plugin.VISName = path;
    ShowTempMessage(QStringLiteral("Initializing VIS Plugin"), TempMsgForever, 1, MsgAlign::Centre, InfoMsg);
    run_.RepaintMainWindow();
    return true;
}

bool PluginLoader::LoadVISPlugin() {
    if (run_.DialogsLocked())
        return false;
    if (vis_.Running())
        EndVIS();
    // Looked at anew, because EndVIS lets the run go on while it waits.
    if (vis_.Running() || !run_.StartUpOver())
        return false;
    // Cleared before the dialog: after a cancel or a failed load the name stays empty, since only
    // a successful LoadVISFile sets it.
    settings_.Plugin.VISName.clear();
    const QString file = run_.ChoosePluginFile(QStringLiteral("Open VIS Plugin File"), folder_,
                                               QStringLiteral("VIS Files (VIS*.dll VIS*.so)"));
    if (file.isEmpty())
        return false;
    run_.HideSettingsWindow();
    return LoadVISFile(file);
}

void PluginLoader::EndVIS() {
    if (!vis_.Running())
        return;
    run_.SetVISButtonEnabled(false);
    vis_.CloseFile();
    // The play list plays on meanwhile: a track may end and the next one start.
    run_.WaitWithMessages(3000);
    run_.SetVISButtonEnabled(true);
}

void PluginLoader::LoadAtStart() {
    // The results are ignored, so a DSP plug-in that fails does not keep the VIS one from loading.
    if (settings_.Plugin.LoadDSP)
        LoadDSPFile(settings_.Plugin.DSPName);
    if (settings_.Plugin.LoadVIS)
        LoadVISFile(settings_.Plugin.VISName);
}
