#pragma once
// The rows of the search-paths window: the folders the music scan searches, each
// ticked or not, as "SearchPaths.txt" keeps them (SearchPaths.h). A drive root (a
// mount point) is kept with a "/" at its end, any other folder without one, so one
// folder has one spelling. User-interface thread only.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct SearchPathRow {
    QString path;
    bool ticked = true;
    bool operator==(const SearchPathRow&) const = default;
};

class SearchPathList {
public:
    // Reads the file; a missing one gives an empty list. Throws FileError when it
    // exists and cannot be read.
    void Load(const QString& file_path);
    // Writes every row, ticked "1" or not "0", a TAB, the path, a TAB (atomically).
    // Throws FileError.
    void Save(const QString& file_path) const;

    const QList<SearchPathRow>& Rows() const { return rows_; }
    void SetTicked(int row, bool ticked);

    // Whether a row holds path, case ignored, with or without a "/" at its end (the
    // folder tree names a drive root without one, the list with one).
    bool IsInSearchList(const QString& path) const;
    // Adds path, ticked, at the end: a drive root gets its "/", any other folder
    // loses a trailing one. False, with nothing added, when it is in the list.
    bool Add(const QString& path, bool drive_root);
    // Removes a row; the row to select after it (the one now at its place, or the
    // last), -1 when the list is empty.
    int Remove(int row);
    // Moves a row one place up or down; false when it cannot move.
    bool MoveUp(int row);
    bool MoveDown(int row);
    bool AnyTicked() const;

    // The distinct volume labels of the drives the ticked paths lie on, in row order;
    // a path on no drive gives none.
    QStringList SearchVolumes(const std::function<QString(const QString& mount_point)>& volume_name) const;

private:
    QList<SearchPathRow> rows_;
};
