#pragma once
// One folder's entries as the file system holds them, for walks that must see
// every name: names that are not valid UTF-8 (which Qt's listings leave out
// silently) and folders that cannot be read are reported, not lost.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

struct FolderEntry {
    QString name;
    bool is_folder = false;  // a folder, or a link to one
    bool is_link = false;    // a symbolic link (to a file or a folder)
    // Filled only for the entries a walk asked to look at (FolderWalkStep::look_at):
    // what a look at the entry, links followed, found.
    bool looked_at = false;
    int look_error = 0;      // the system's error number of the look; 0 when it worked
    qint64 modified = 0;     // last write, seconds since 1970, when the look worked
    qint64 modified_nsec = 0; // and its nanoseconds within that second
    qint64 size = 0;         // bytes, when the look worked
};

struct FolderListing {
    // False when the folder could not be opened or read to its end; error says why.
    bool readable = false;
    QString error;
    // Entries other than "." and "..", in the order the file system gives them.
    QList<FolderEntry> entries;
    // Names that do not decode as UTF-8, shown with each bad byte as U+FFFD; such a
    // file cannot be named by a QString path.
    QStringList undecodable_names;
};

// Reads one folder. Never throws; any thread.
FolderListing ListFolder(const QString& path);

// Device and inode of the folder a path names (links followed), so that a walk can
// tell a folder it has already been in; nullopt when it cannot be read.
struct FolderIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};
std::optional<FolderIdentity> IdentifyFolder(const QString& path);

// ListFolder for a walk, with the folder opened once: enter is asked with the
// folder's identity (when it can be had) before anything is read, and entries
// other than folders whose names look_at accepts are looked at relative to the
// open folder, which costs the system far less than a look by full path.
struct FolderWalkStep {
    // False: the folder is left alone (ListFolder then returns nothing).
    std::function<bool(const FolderIdentity&)> enter;
    std::function<bool(const QString& name)> look_at;
};
std::optional<FolderListing> ListFolder(const QString& path, const FolderWalkStep& step);
