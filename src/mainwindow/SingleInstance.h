#pragma once
// The single-instance rules of the program entry: the "Velorand" mutex, which ends a second
// start of any program file at once; a lock file in the user folder, which ends a second run
// on the same data at once whatever its runtime folder; and the screen-saver switch mutex,
// owned for the run by the first start of a program file. All are flock lock files, dropped
// by the system however the run ends.
#include "platform/NamedMutex.h"

#include <QString>
#include <QStringList>
#include <optional>

// The screen-saver switch of the first argument: a slash and one letter, in any case.
enum class ScreenSaverSwitch { None, S, P, C, A, W };

ScreenSaverSwitch ParseScreenSaverSwitch(const QString& first_argument);

// Whether the switches end the program before anything else: "/P" and "/A" need a number
// (a window handle) as second argument, and "/A" always ends (this desktop has no
// screen-saver password to offer). arguments are without the program's own path.
bool ScreenSaverSwitchEndsProgram(const QStringList& arguments);

// "MMToolsScreenSaver" and the program file's name without its extension.
QString ScreenSaverMutexName(const QString& program_file);

// The name of the mutex that only one running program holds.
inline constexpr char VelorandMutexName[] = "Velorand";

// How long a start waits for the screen-saver mutex, in ms.
inline constexpr int ScreenSaverMutexWaitMs = 10000;

// The lock file in the user folder.
inline constexpr char UserFolderLockName[] = "Velorand.lock";

// The locks of a running program, released when this goes.
struct InstanceLocks {
    NamedMutex velorand;
    NamedMutex screen_saver;
    // None when the user folder could not be locked; unlocked_reason then says why.
    std::optional<NamedMutex> user_files;
    QString unlocked_reason;
};

// The entry's instance rules, in order: the switches (ScreenSaverSwitchEndsProgram), the
// "Velorand" mutex, then the lock file in user_folder (made when missing; empty: none), each
// tested and taken in one step, so two starts at the same moment never both run; then the
// screen-saver mutex of program_file waited for up to wait_ms. nullopt when the program is
// to end, without a message; a running instance ends it without the wait. A user folder
// whose file system cannot lock is run unlocked, not refused. Throws RuntimeFolderError or
// NamedMutexError when the mutexes cannot be made at all.
std::optional<InstanceLocks> ClaimSingleInstance(const QString& program_file, const QStringList& arguments,
                                                 const QString& user_folder, int wait_ms = ScreenSaverMutexWaitMs);
