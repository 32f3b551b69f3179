/*
 * Works out where a run keeps its files: ChooseUserFolder asks IsNetworkStart and then picks the
 * shared folder name or one that carries the host name.
 */
#include "mainwindow/RunFolders.h"

#include "platform/DriveTable.h"

#include <QDir>
#include <QStandardPaths>

QString ProgramFolder;
QString UserFolder;
QString DesktopFolder;

QString UserFilesFolder(const QString& program_folder) {
    return QDir(program_folder).filePath(QLatin1String(UserFilesName));
}

bool IsNetworkStart(const QString& program_folder, const DriveTable& drives) {
    if (program_folder.startsWith(QLatin1String("//")))
        return true;
    // A "//" path is settled above without the table; a path whose drive is not found counts as
    // local.
    const std::optional<DriveInfo> drive = drives.DriveOf(program_folder);
    return drive && drive->type == DriveType::Network;
}

QString NetworkUserFolder(const QString& program_folder, const QString& host_name) {
    // Trimming follows the cut, so a space left at the 31st character does not end the folder
    // name.
    const QString name = host_name.left(31).trimmed();
    return QDir(program_folder).filePath(QLatin1String(UserFilesName) + QLatin1String(" - ") + name);
}

QString ChooseUserFolder(const QString& program_folder, const QString& host_name, const DriveTable& drives) {
    return IsNetworkStart(program_folder, drives) ? NetworkUserFolder(program_folder, host_name)
                                                  : UserFilesFolder(program_folder);
}

QString DesktopFolderOfUser() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // cleanPath drops a trailing "/".
    return desktop.isEmpty() ? QDir::homePath() : QDir::cleanPath(desktop);
}
