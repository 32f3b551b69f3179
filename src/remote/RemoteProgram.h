#pragma once
// The remote control program's start: the one-shot command-line form, the single-instance
// mutex, the panel made and shown. User-interface thread; a QApplication must exist.
#include <QString>
#include <QStringList>

#include <optional>

// A first argument as the command to send: a whole number of 1 to 65535; nullopt else.
std::optional<quint16> CommandArgument(const QString& argument);

// Runs the remote from its folder with the command-line arguments (without the program's
// name) until it ends; the exit code.
int RunVelRemote(const QString& remote_folder, const QStringList& arguments);
