/*
 * Reads the ticked folders from the search path file and drops those that another ticked folder
 * already covers.
 */
#include "library/SearchPaths.h"

#include "library/RecordFields.h"
#include "library/RecordKey.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"

#include <QFileInfo>

QStringList PruneNestedPaths(const QStringList& paths) {
    QList<bool> enabled(paths.size(), true);
    if (paths.size() > 1) {
        for (qsizetype i = 0; i < paths.size(); ++i) {
            // The added "/" keeps "/music" from covering "/music2", while "/music/rock" is still
            // caught.
            const QString outer = AddBackslash(paths[i]);
            for (qsizetype j = 0; j < paths.size(); ++j)
                if (j != i && paths[j].startsWith(outer))
                    enabled[j] = false;
        }
    }
    QStringList kept;
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (enabled[i])
            kept.append(paths[i]);
    return kept;
}

QStringList EnabledSearchPaths(const QString& file_path) {
    QStringList lines;
    if (QFileInfo::exists(file_path)) {
        try {
            lines = ReadTextLines(file_path);
        } catch (const FileError&) {
            // A caller cannot tell a failed read from a file with nothing ticked.
            return {};
        }
    }
    QStringList paths;
    for (const QString& line : lines)
        if (GetField(line, 1) == QLatin1String("1") && !GetField(line, 2).isEmpty())
            paths.append(GetField(line, 2));
    // Unticked paths are gone before the pruning, so an unticked "/music" does not drop a ticked
    // "/music/rock".
    return PruneNestedPaths(paths);
}
