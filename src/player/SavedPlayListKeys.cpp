/*
 * Gathers the play list files of a folder tree, then reads each one, swaps the key in memory and
 * writes the lines back.
 */
#include "player/SavedPlayListKeys.h"

#include "library/EventLog.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"

#include <QDirIterator>

void RekeySavedPlayListFiles(const QString& folder, const QString& old_key, const QString& new_key) {
    QStringList paths;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QStringLiteral(".vll"), Qt::CaseInsensitive))
            paths.append(path);
    }
    // Rewriting starts only after the walk has ended, so replaced files cannot disturb the
    // iterator.
    for (const QString& path : std::as_const(paths)) {
        // The try block is inside the loop so that one failing file does not keep the rest from
        // being rekeyed.
        try {
            QStringList lines = ReadTextLines(path);
            for (QString& line : lines)
                if (line == old_key)
                    line = new_key;
            WriteTextLines(path, lines);
        } catch (const FileError& e) {
            WriteEventLog(QString::fromUtf8(e.what()));
        }
    }
}
