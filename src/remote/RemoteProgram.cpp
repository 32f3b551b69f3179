/*
 * Runs the remote in one of two ways. With an argument it posts a single command to the main
 * program and exits, without touching the instance mutex, so this works beside an open panel.
 * Without one it takes the mutex, registers its own window, and shows the panel until the event
 * loop ends.
 */
#include "remote/RemoteProgram.h"

#include "common/RemoteProtocol.h"
#include "platform/NamedMutex.h"
#include "platform/RuntimeFolder.h"
#include "platform/WindowMessages.h"
#include "remote/RemoteControl.h"
#include "remote/RemoteWindows.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

// The digit test comes first, so signs and inner spaces are refused. " 41040 " gives 41040; "0",
// "+5" and "70000", which exceeds 65535, give nothing.
std::optional<quint16> CommandArgument(const QString& argument) {
    const QString text = argument.trimmed();
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool number = false;
    const uint value = text.toUInt(&number);
    if (!number || value == 0 || value > 0xFFFF)
        return std::nullopt;
    return quint16(value);
}

int RunVelRemote(const QString& remote_folder, const QStringList& arguments) {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("VelRemote"));
    const WindowHandle main_program =
        FindWindow(QString::fromLatin1(remote::kMainClass), QString::fromLatin1(remote::kMainTitle));

    // Only the first argument is read. Exit code 2 means it is no command number, 1 that the main
    // program was not found or the post failed, and 0 that it was posted.
    if (!arguments.isEmpty()) {
        const std::optional<quint16> command = CommandArgument(arguments.first());
        if (!command) {
            std::fprintf(stderr, "VelRemote: not a command number: %s\n", qUtf8Printable(arguments.first()));
            return 2;
        }
        if (main_program.IsNull())
            return 1;
        return PostMessage(main_program, WM_COMMAND, *command, 0) ? 0 : 1;
    }

    // Lives until this function returns, so the mutex is held while the panel runs. If acquiring
    // it throws, the error is printed and the remote starts without it.
    std::optional<NamedMutex> instance;
    try {
        instance = NamedMutex::TryAcquire(QString::fromLatin1(remote::kRemoteMutex));
        if (!instance)
            return 0;  // one runs already
    } catch (const std::exception& error) {
        std::fprintf(stderr, "VelRemote: %s\n", error.what());
    }

    // Declared before control and panel, which use it, so it is destroyed after them.
    MessageWindow own_window;
    if (!own_window.Register(QString::fromLatin1(remote::kRemoteClass), QString::fromLatin1(remote::kRemoteTitle)))
        std::fprintf(stderr, "VelRemote: the main program cannot reach the remote: %s\n",
                     qUtf8Printable(own_window.ErrorString()));
    RemoteControl control(main_program, remote_folder, &own_window);
    TForm1 panel(control, own_window);
    // Queued, so quit runs from the event loop: the code that emits Ended finishes first, and an
    // Ended emitted before exec starts is not lost.
    QObject::connect(&panel, &TForm1::Ended, &panel, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    panel.FormCreate();
    panel.show();
    return QApplication::exec();
}
