/*
 * Turns the remote's controls into commands for another program over one of two routes, fixed by
 * whether a window handle was given. With a handle, SendCommand and KeyDown post messages at once;
 * without one, text lines wait in CommandQueue until TimerTick appends them to the command file.
 * Lines are queued on the message route too, where they only make the tick report that something
 * was sent. Incoming messages, the saved position and the hover count are handled apart from that
 * queue.
 */
#include "remote/RemoteControl.h"

#include "common/RemoteDigits.h"
#include "common/RemoteProtocol.h"
#include "platform/AppendFile.h"
#include "platform/FileError.h"
#include "platform/IniFile.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr int kMovesToActivate = 6;

// Reads one coordinate. A missing key gives empty text, which fails the conversion just as other
// non-numbers do, and the caller then keeps its default.
std::optional<int> PositionValue(const IniFile& ini, const char* key) {
    const QString text = ini.ReadString(QStringLiteral("VLPos"), QString::fromLatin1(key), QString());
    bool number = false;
    const int value = text.toInt(&number);
    if (!number || text == QLatin1String("-1"))
        return std::nullopt;
    return value;
}

}  // namespace

RemoteControl::RemoteControl(WindowHandle main_program, QString remote_folder, const MessageWindow* own)
    : MainProgramWindow(std::move(main_program)), remote_folder_(std::move(remote_folder)), own_(own) {
    // The paths are made by plain joining, so the folder must end in a slash.
    if (!remote_folder_.endsWith(QLatin1Char('/')))
        remote_folder_ += QLatin1Char('/');
}

QString RemoteControl::CmdListPath() const { return remote_folder_ + QString::fromLatin1(remote::kCommandFile); }

QString RemoteControl::IniPath() const { return remote_folder_ + QString::fromLatin1(remote::kRemoteIni); }

void RemoteControl::SendCommand(quint16 number, const QString& line) {
    if (MessageMode() && number != 0)
        PostMessage(MainProgramWindow, WM_COMMAND, number, 0, own_);
    if (!line.isEmpty())
        CommandQueue.append(line);
}

bool RemoteControl::TimerTick() {
    // Comes before the test for an empty queue, so the count covers one timer period even when
    // there is nothing to send.
    RemoteMouseMoves = 0;
    if (CommandQueue.isEmpty())
        return false;
    if (!MessageMode()) {
        QByteArray bytes;
        for (const QString& line : CommandQueue)
            bytes += line.toUtf8() + "\r\n";
        // One write: the reader takes the file over by renaming it, so an append lands
        // either in the file it has not taken yet or in the one it reads once more.
        AppendFile file(CmdListPath());
        if (!file.IsOpen() || !file.Append(bytes))
            qWarning("VelRemote: cannot write the command file %s", qUtf8Printable(CmdListPath()));
    }
    // Runs after a failed write as well, so old commands do not pile up and arrive late.
    CommandQueue.clear();
    return true;
}

// Queues no line, so in the file mode the digit only extends TypedDigits and reaches the main
// program with the LOADPL line of EnterClick.
void RemoteControl::DigitClick(int digit) {
    SendCommand(quint16(remote::Digit0 + digit), QString());
    TypedDigits = AddRemoteDigit(TypedDigits, digit);
}

// The flag stops a reported volume from going straight back to the program that reported it.
// Position 50 posts Volume0 + 50 and queues "VOL 50".
void RemoteControl::VolumeChanged(int position) {
    if (VolumeFromReport)
        return;
    SendCommand(quint16(remote::Volume0 + std::clamp(position, 0, 100)), QStringLiteral("VOL ") + QString::number(position));
}

QString RemoteControl::KeyLine(int virtual_key, QChar character, bool ctrl, bool alt, bool shift) {
    QString line;
    if (virtual_key >= remote::kVirtualKeyF1 && virtual_key < remote::kVirtualKeyF1 + 12)
        line = QLatin1Char('F') + QString::number(virtual_key - remote::kVirtualKeyF1 + 1);
    else if (!character.isNull() && character.isPrint())
        line = QString(character).toUpper();
    // Leaving here keeps a modifier pressed alone from becoming a line such as "^".
    if (line.isEmpty())
        return line;
    // Each mark goes in front of the last, so they are added in reverse of the final order:
    // Ctrl+Shift+A grows from "A" to "#A" to "^#A".
    if (shift)
        line.prepend(QLatin1Char('#'));
    if (alt)
        line.prepend(QLatin1Char('@'));
    if (ctrl)
        line.prepend(QLatin1Char('^'));
    return line;
}

void RemoteControl::KeyDown(int virtual_key, QChar character, bool ctrl, bool alt, bool shift) {
    if (MessageMode()) {
        if (virtual_key != 0)
            PostMessage(MainProgramWindow, WM_KEYDOWN, quint32(virtual_key), 0, own_);
        return;
    }
    // Number 0 tells SendCommand that there is no message, only a line to queue.
    const QString line = KeyLine(virtual_key, character, ctrl, alt, shift);
    if (!line.isEmpty())
        SendCommand(0, line);
}

bool RemoteControl::ApplicationEvents1Message(const WindowMessage& message, std::optional<int>* volume_report) {
    if (message.message != WM_COMMAND)
        return false;
    // Without a main program the relay is dropped, but it still counts as handled.
    if (message.lParam == remote::kRelayCode) {
        if (MessageMode())
            PostMessage(MainProgramWindow, WM_COMMAND, message.wParam, message.lParam, own_);
        return true;
    }
    if (message.lParam == remote::kVolumeReportCode) {
        // The value is unsigned, so the upper limit is enough: 250 gives 100. VolumeFromReport is
        // not set here; the caller must hold it true while it moves the slider, or VolumeChanged
        // sends the value back.
        if (volume_report)
            *volume_report = int(std::min<quint32>(message.wParam, 100));
        return true;
    }
    return false;
}

QPoint RemoteControl::LoadPosition(QPoint default_position) const {
    if (!QFile::exists(IniPath()))
        return default_position;
    const IniFile ini(IniPath());
    // Each coordinate replaces its default on its own, so a file with only Top still moves the
    // window vertically.
    QPoint position = default_position;
    if (const std::optional<int> top = PositionValue(ini, "Top"))
        position.setY(*top);
    if (const std::optional<int> left = PositionValue(ini, "Left"))
        position.setX(*left);
    return position;
}

bool RemoteControl::SaveSettings(QPoint position) const {
    // Opening the file is inside the try as well, so a FileError from there also ends as false.
    try {
        IniFile ini(IniPath());
        ini.WriteInteger(QStringLiteral("VLPos"), QStringLiteral("Top"), position.y());
        ini.WriteInteger(QStringLiteral("VLPos"), QStringLiteral("Left"), position.x());
        return true;
    } catch (const FileError& error) {
        qWarning("VelRemote: %s", error.what());
        return false;
    }
}

// After a tick, moves one to five return false and the sixth returns true. GrabbedActivation then
// blocks further requests until PointerOutside clears it.
bool RemoteControl::MouseMoved(bool application_active) {
    if (application_active)
        return false;
    ++RemoteMouseMoves;
    if (RemoteMouseMoves < kMovesToActivate || GrabbedActivation)
        return false;
    GrabbedActivation = true;
    return true;
}
