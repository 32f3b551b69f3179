#pragma once
// The folders of a run: the program folder (where the program file lies), the user folder
// that holds the settings, the database and the marker files, and the desktop. Set once
// by the start; user-interface thread only.
#include <QString>

class DriveTable;

// Paths without a trailing "/"; empty until the start sets them.
extern QString ProgramFolder;
extern QString UserFolder;
extern QString DesktopFolder;

// Name of the user folder below the program folder.
inline constexpr char UserFilesName[] = "User Files";

// ProgramFolder/"User Files": where the event log always lies.
QString UserFilesFolder(const QString& program_folder);

// A start from a network file system: the folder is a "//server/share" path or lies on a
// drive of type Network in the table.
bool IsNetworkStart(const QString& program_folder, const DriveTable& drives);

// The per-computer user folder of a network start: "User Files - " and the host name cut to
// 31 characters and trimmed, below the program folder.
QString NetworkUserFolder(const QString& program_folder, const QString& host_name);

// The user folder of a run: NetworkUserFolder on a network start, else UserFilesFolder.
QString ChooseUserFolder(const QString& program_folder, const QString& host_name, const DriveTable& drives);

// The user's desktop folder as the desktop names it; the home folder when it names none.
QString DesktopFolderOfUser();
