#pragma once
// One folder's entries as the file system holds them, for walks that must see
// every name: names that are not valid UTF-8 (which Qt's listings leave out
// silently) and folders that cannot be read are reported, not lost.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

struct FolderEntry {
    QString name;
    bool is_folder = false;  // a folder, or a link to one
    bool is_link = false;    // a symbolic link (to a file or a folder)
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
