#pragma once
// What the remote control does, without its windows: the commands it sends to the main
// program (window messages when the program was found at the start, else lines of the
// command file in the remote's own folder), the queue the 300 ms timer empties, the typed
// play-list number, the volume reports and relays it takes, its position file and the
// hover activation count. User-interface thread only; the timer calls TimerTick.
#include "platform/WindowMessages.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class RemoteControl {
public:
    // main_program: the main program's window as found at the start (null: the command
    // file mode for the whole run). remote_folder: the remote's own folder, which holds the
    // command file and "VelRemote.ini". own: the remote's window, named to the receiver as
    // the sender (may be null).
    RemoteControl(WindowHandle main_program, QString remote_folder, const MessageWindow* own = nullptr);

    bool MessageMode() const { return !MainProgramWindow.IsNull(); }
    QString CmdListPath() const;
    QString IniPath() const;

    // Posts WM_COMMAND number (lParam 0) when the main program is known and the number is
    // not 0; queues line when it is not empty (in both modes).
    void SendCommand(quint16 number, const QString& line);
    // One timer tick: the hover count restarts; a queue that holds lines is written to the
    // command file in the file mode (appended while the file is still unread, so nothing
    // queued before is lost), and emptied in both modes. True when it held lines (the send
    // light shows). A write that fails is logged and not retried.
    bool TimerTick();

    // The controls.
    void DigitClick(int digit);
    void EnterClick() { SendCommand(41040, QStringLiteral("LOADPL ") + TypedDigits); }
    // The volume slider's change (nothing while a report sets it).
    void VolumeChanged(int position);
    // A key: posted as WM_KEYDOWN with its virtual-key code in the message mode (0: none);
    // in the file mode its line: "F1" to "F12", else character upper-cased, with "^" (Ctrl),
    // "@" (Alt) and "#" (Shift) in front in that order; no character gives no line.
    void KeyDown(int virtual_key, QChar character, bool ctrl, bool alt, bool shift);
    static QString KeyLine(int virtual_key, QChar character, bool ctrl, bool alt, bool shift);

    // A message to the remote's window. A WM_COMMAND with lParam 37304 goes on to the main
    // program unchanged; one with 37305 returns the volume (percent) to show without sending
    // it back. True when the message was one of them.
    bool ApplicationEvents1Message(const WindowMessage& message, std::optional<int>* volume_report);

    // The position from "VelRemote.ini" ([VLPos] Top and Left), each over its default
    // unless missing, not a number or "-1".
    QPoint LoadPosition(QPoint default_position) const;
    // Writes [VLPos] Top and Left; false, logged, when the file cannot be written.
    bool SaveSettings(QPoint position) const;

    // The pointer moved over the panel: true when the program is to take the activation
    // (6 moves within one timer period while inactive, and not taken already).
    bool MouseMoved(bool application_active);
    // The pointer left the panel at a tick: the activation taken is given up.
    void PointerOutside() { GrabbedActivation = false; }

    WindowHandle MainProgramWindow;
    QStringList CommandQueue;
    QString TypedDigits;
    bool VolumeFromReport = false;
    int RemoteMouseMoves = 0;
    bool GrabbedActivation = false;

private:
    QString remote_folder_;
    const MessageWindow* own_ = nullptr;
};
