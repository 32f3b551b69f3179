#pragma once
// "SearchPaths.txt" in the user folder: one line per search path, "1" (ticked)
// or "0", a TAB, the folder path, a TAB.
#include <QString>
#include <QStringList>

inline constexpr char SearchPathsFileName[] = "SearchPaths.txt";

// The ticked paths of the file, in list order; a missing or unreadable file
// gives none. A path lying inside another ticked path (the other path with "/"
// added is a prefix of it, case counts) is dropped: the outer search covers it.
QStringList EnabledSearchPaths(const QString& file_path);

// The pruning alone, on a list of paths.
QStringList PruneNestedPaths(const QStringList& paths);
