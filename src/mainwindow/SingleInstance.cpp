/*
 * Decides whether a start may go on, and gathers the locks that it holds while running.
 * ClaimSingleInstance reads the switches first, so a start that ends there touches no lock.
 */
#include "mainwindow/SingleInstance.h"

#include <QDir>
#include <QFileInfo>

ScreenSaverSwitch ParseScreenSaverSwitch(const QString& first_argument) {
    // Only the exact two-character form counts: "/s" gives S, while "/s:1" and "-s" give None.
    if (first_argument.size() != 2 || first_argument[0] != u'/')
        return ScreenSaverSwitch::None;
    switch (first_argument[1].toUpper().unicode()) {
    case u'S': return ScreenSaverSwitch::S;
    case u'P': return ScreenSaverSwitch::P;
    case u'C': return ScreenSaverSwitch::C;
    case u'A': return ScreenSaverSwitch::A;
    case u'W': return ScreenSaverSwitch::W;
    default: return ScreenSaverSwitch::None;
    }
}

// "/P 1234" lets the start go on, "/P" alone or "/P abc" ends it. value() yields an empty string
// for a missing argument, so a short list needs no check.
bool ScreenSaverSwitchEndsProgram(const QStringList& arguments) {
    const ScreenSaverSwitch which = ParseScreenSaverSwitch(arguments.value(0));
    if (which == ScreenSaverSwitch::A)
        return true;
    if (which == ScreenSaverSwitch::P) {
        bool number = false;
        arguments.value(1).toLongLong(&number);
        return !number;
    }
    return false;
}

QString ScreenSaverMutexName(const QString& program_file) {
    // completeBaseName cuts only the last extension: "player-2.1.bin" gives "player-2.1".
    return QStringLiteral("MMToolsScreenSaver") + QFileInfo(program_file).completeBaseName();
}

std::optional<InstanceLocks> ClaimSingleInstance(const QString& program_file, const QStringList& arguments,
                                                 const QString& user_folder, int wait_ms) {
    if (ScreenSaverSwitchEndsProgram(arguments))
        return std::nullopt;
    // A running instance ends this start at once, before any wait.
    std::optional<NamedMutex> velorand = NamedMutex::TryAcquire(QLatin1String(VelorandMutexName));
    if (!velorand)
        return std::nullopt;
    std::optional<NamedMutex> user_files;
    QString unlocked_reason;
    if (!user_folder.isEmpty()) {
        try {
            // A folder that cannot be made is the start's own message to give.
            if (!QDir().mkpath(user_folder))
                throw NamedMutexError(("Cannot make the folder " + user_folder).toStdString());
            // Two outcomes are kept apart: no mutex means another run holds the file and this
            // start ends, while an exception means that locking failed, and the start goes on with
            // the reason noted.
            user_files = NamedMutex::TryAcquireFile(QDir(user_folder).filePath(QLatin1String(UserFolderLockName)));
            if (!user_files)
                return std::nullopt;
        } catch (const NamedMutexError& error) {
            unlocked_reason = QString::fromLocal8Bit(error.what());
        }
    }
    // The wait happens with the earlier locks already held, so a further start ends at the
    // "Velorand" mutex and does not queue here. When the time runs out, the local locks are
    // released on return.
    std::optional<NamedMutex> screen_saver = NamedMutex::AcquireWithTimeout(ScreenSaverMutexName(program_file), wait_ms);
    if (!screen_saver)
        return std::nullopt;
    return InstanceLocks{std::move(*velorand), std::move(*screen_saver), std::move(user_files),
                         std::move(unlocked_reason)};
}
