#pragma once
// The program's screen saver in the running program: started by the housekeeping timer
// after the idle time, by Ctrl+O and by a click on the cover; ended by a click, Escape or
// the user's return. It makes the saver window through the window launchers, fills it
// for the loaded track, follows the player's titles and cover, and lets a running
// visualisation plug-in's window cover the screen in kind 4. User-interface thread only.
#include "mainwindow/PlayerTimers.h"
#include "mainwindow/saver/ScreenSaverRules.h"
#include "mainwindow/saver/TSSForm.h"
#include "player/RandomSource.h"

#include <QObject>
#include <QPointer>

#include <functional>

class MainSettings;
class MainWindowKeys;
class QWindow;
class SystemParameters;
class TMainForm;
class VisPluginHost;
class WindowPlayer;

class ScreenSaver : public QObject, public TimerScreenSaver, private SaverHost {
public:
    // All must outlive this object.
    ScreenSaver(TMainForm& window, WindowPlayer& player, MainWindowKeys& keys, VisPluginHost& vis,
                const MainSettings& settings, SystemParameters& system);
    ~ScreenSaver() override;
    ScreenSaver(const ScreenSaver&) = delete;
    ScreenSaver& operator=(const ScreenSaver&) = delete;

    bool StartScreenSaver(SaverKind kind);
    bool EndScreenSaver() override;
    bool VISScreenSaverActive() const;
    void ActivateVISScreenSaver();
    // The main window was activated: a showing saver ends.
    void FormActivate();
    // The application was activated or deactivated: a showing saver ends (true when one did).
    bool EndShowingScreenSaver();
    // The saver's texts, track list and cover for record r (-1: none); only while it shows.
    void LoadScreenSaverCaptions(int r);
    // A left click on the player's cover: the chosen kind, but the cover kind for kind 4.
    void CoverClicked();

    // The saver window while it shows; null otherwise.
    TSSForm* Form() const { return form_.data(); }
    bool VisPending() const { return vis_pending_; }
    // The visualisation plug-in's own window; null while it has none.
    std::function<QWindow*()> VisWindow;
    // Where the cover box's shift comes from (tests fix it).
    void SetRandom(RandomSource* random) { random_ = random ? random : &twister_; }

    // TimerScreenSaver overrides
    void ClearVisSaverFlag() override { vis_pending_ = false; }
    void StartScreenSaver(int type) override { StartScreenSaver(SaverKindOf(type)); }
    void ScreenSaverListScroll(bool up) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // SaverHost overrides
    void RepaintMainWindow() override;
    void MainWindowKey(int virtual_key, KeyShifts shifts) override;
    void MainWindowWheel(Qt::KeyboardModifiers modifiers, int wheel_delta, QPoint screen_position) override;
    void ResetIdleCount() override;
    void HeldButtonDown(int code) override;
    void HeldButtonUp() override;
    bool RecordOnline(int record) const override;
    void PlayRecord(int record) override;
    void FillCaptions() override;

    TMainForm& window_;
    WindowPlayer& player_;
    MainWindowKeys& keys_;
    VisPluginHost& vis_;
    const MainSettings& settings_;
    SystemParameters& system_;
    TwisterRandom twister_;
    RandomSource* random_ = &twister_;
    QPointer<TSSForm> form_;
    SaverKind kind_ = SaverKind::Cover;
    bool vis_pending_ = false;
    // The record and album group last captioned in the showing window; -2: none yet.
    int last_record_ = -2;
    int last_album_first_ = -1;
};
