/*
 * Carries out a stop request made through files in the user folder, by renaming and deleting them;
 * the disk holds the only state. HandleMarkerFilesAtStart has to run before the first
 * CheckMarkerFiles, or a "Stop" left from earlier would power down the new run.
 */
#include "mainwindow/MarkerFiles.h"

#include "platform/FileAvailable.h"
#include "platform/Launcher.h"

#include <QDir>
#include <QFile>

namespace {

QString Marker(const QString& user_folder, const char* name) {
    return QDir(user_folder).filePath(QLatin1String(name));
}

// QFile::rename never replaces an existing target, as the marker rules want.
bool RenameMarker(const QString& user_folder, const char* from, const char* to) {
    return QFile::rename(Marker(user_folder, from), Marker(user_folder, to));
}

}  // namespace

void HandleMarkerFilesAtStart(const QString& user_folder) {
    const QString stop = Marker(user_folder, StopMarkerName);
    const QString stopped = Marker(user_folder, StoppedMarkerName);
    if (FileAvailable(stop) && FileAvailable(stopped))
        QFile::remove(stop);
    // Each test reads the disk again and sees what the step before did. With "Stop" and "Started"
    // both there, the rename fails, "Stop" is deleted and "Started" stays.
    if (FileAvailable(stop) && !RenameMarker(user_folder, StopMarkerName, StartedMarkerName))
        QFile::remove(stop);
    if (FileAvailable(stopped))
        RenameMarker(user_folder, StoppedMarkerName, StartedMarkerName);
}

bool CheckMarkerFiles(const QString& user_folder) {
    const QString started = Marker(user_folder, StartedMarkerName);
    if (FileAvailable(started))
        QFile::remove(started);
    const QString stop = Marker(user_folder, StopMarkerName);
    if (!FileAvailable(stop))
        return false;
    // The rename fails when an old "Stopped" is still there; that file then remains as the answer.
    // The result is true either way.
    if (!RenameMarker(user_folder, StopMarkerName, StoppedMarkerName))
        QFile::remove(stop);
    return true;
}

bool RunStartupBatch(const QString& user_folder, Launcher& launcher) {
    const QString batch = Marker(user_folder, StartupBatchName);
    if (!FileAvailable(batch))
        return false;
    // The shell reads the file as its script, so the file needs no execute permission.
    return launcher.Start(QStringLiteral("/bin/sh"), {batch}, user_folder, true);
}
