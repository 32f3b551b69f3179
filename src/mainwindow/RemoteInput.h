#pragma once
// The main program driven from outside: the commands that a remote control (or any other
// program of this user) posts to the program's windows, and the remote command file in
// the program folder, polled by the player timer. Also the volume report to a registered
// remote and the closing of the remote at power-down. User-interface thread only.
#include "mainwindow/PlayerTimers.h"
#include "platform/WindowMessages.h"
#include "player/RemoteCommands.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Launcher;
class LibraryWindows;
class ScreenSaver;
class PlayerRun;
class QWidget;
class TMainForm;
class WindowPlayer;

// The main window's key map, as the remote's keys reach it.
class MainWindowKeys;
class WindowAccessories;

class RemoteKeyTarget {
public:
    virtual ~RemoteKeyTarget() = default;
    // virtual_key: a Windows virtual-key code (0x70 F1 .. 0x7B F12, 'A'..'Z', '0'..'9').
    virtual void FormKeyDown(int virtual_key, bool ctrl, bool alt, bool shift) = 0;
};

// The remote's keys through the main window's key map, with its lock-down.
class RemoteKeysToKeyMap : public RemoteKeyTarget {
public:
    explicit RemoteKeysToKeyMap(MainWindowKeys& keys) : keys_(keys) {}
    void FormKeyDown(int virtual_key, bool ctrl, bool alt, bool shift) override;

private:
    MainWindowKeys& keys_;
};

class RemoteInput : public QObject, public TimerRemoteInput {
    Q_OBJECT
public:
    // All must outlive this object. The command file is looked for in program_folder.
    RemoteInput(TMainForm& window, WindowPlayer& player, PlayerRun& run, RemoteKeyTarget& keys,
                WindowAccessories& accessories, Launcher& launcher, const QString& program_folder);
    // The music search's windows (not owned; null: none, the command does nothing).
    void SetLibraryWindows(LibraryWindows* library_windows) { library_windows_ = library_windows; }
    // The screen saver, which "Show VL" ends first (not owned; null: none).
    void SetScreenSaver(ScreenSaver* saver) { screen_saver_ = saver; }
    ~RemoteInput() override;

    // Makes the program's windows reachable by the remote. False, said on the standard
    // error, when they cannot be (another run has them, or the runtime folder is unusable);
    // the command file still works then.
    bool OpenWindows();

    // Every message the program's windows take. True when it was handled: a WM_COMMAND of
    // 41000 to 41400 (numbers without a meaning do nothing), a WM_KEYDOWN of F5 to F12.
    bool ApplicationEventsMessage(const WindowMessage& message);
    // One command number, as a posted WM_COMMAND gives it.
    void Command(quint32 number);
    // One line of the command file, as its bytes stand.
    void ExecuteLine(const QByteArray& line);

    // TimerRemoteInput overrides
    // An unread command file waits, or a taken one is to be looked at again.
    bool CheckCmdIn() override;
    // Takes the command file over and runs its lines in order. A line that matches nothing
    // is skipped; a file that cannot be taken is tried again at the next poll. A message
    // is logged once while it repeats, so a lasting fault never fills the log.
    void ExecuteCmd() override;
    void ClearRemoteDigits() override { RemoteDigits.clear(); }

    // The remote button: the remote program of the program folder started, the main
    // window minimised; nothing when that program is missing or cannot run.
    void RemoteBtnClick();
    // Power-down: the remote's window is sent WM_CLOSE and waited for (a bounded wait).
    void CloseRemoteControl();
    static WindowHandle GetVelRemoteHandle();
    static WindowHandle GetVelorandHandle();

    // The digits typed on the remote, at most two, without leading zeros.
    QString RemoteDigits;
    // How long CloseRemoteControl waits for the remote (ms).
    static constexpr int kCloseWaitMs = 5000;

private:
    // The pointer onto control, only while the main window is active; x, y from its
    // top-left corner, -1 for the middle.
    void MoveMouseTo(QWidget* control, int x, int y);
    void MoveMouseToButton(const char* name, int x = -1, int y = -1);
    void SetVolumePercent(int percent);
    void SeekPercent(int percent);
    void SeekBy(qint64 ms);
    void SetRepeat(bool on);
    void SetShuffle(bool on);
    void AddDigit(int digit);
    void LoadNumbered();
    void LoadLists(const QString& prefix);
    void FocusNext();
    void ShowHide();
    void MusicSearch();
    void Register();

    TMainForm& window_;
    WindowPlayer& player_;
    PlayerRun& run_;
    RemoteKeyTarget& keys_;
    WindowAccessories& accessories_;
    Launcher& launcher_;
    QString program_folder_;
    LibraryWindows* library_windows_ = nullptr;
    ScreenSaver* screen_saver_ = nullptr;
    CommandFileInbox inbox_;
    QString last_inbox_message_;
    MessageWindow application_window_;
    MessageWindow main_form_window_;
};
