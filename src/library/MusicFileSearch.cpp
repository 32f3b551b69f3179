#include "library/MusicFileSearch.h"

#include "library/EventLog.h"
#include "platform/FolderListing.h"

#include <QList>

#include <algorithm>
#include <set>
#include <utility>

namespace {

bool EndsWithNoCase(const QString& name, QLatin1StringView ending) {
    return name.endsWith(ending, Qt::CaseInsensitive);
}

QString JoinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

int MusicFileMask(const QString& file_name) {
    // The whole name is matched, so "x.mp3.lnk" is a shortcut and not an MP3.
    if (EndsWithNoCase(file_name, QLatin1StringView(".mp3.lnk")))
        return 1;
    if (EndsWithNoCase(file_name, QLatin1StringView(".wav.lnk")))
        return 3;
    if (EndsWithNoCase(file_name, QLatin1StringView(".mp3")))
        return 0;
    if (EndsWithNoCase(file_name, QLatin1StringView(".wav")))
        return 2;
    return -1;
}

MusicFileSearchResult SearchMusicFiles(const QString& folder, const std::function<bool()>& stop) {
    MusicFileSearchResult result;
    std::set<std::pair<quint64, quint64>> visited;
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        if (stop && stop()) {
            result.stopped = true;
            return result;
        }
        const QString current = pending.takeFirst();
        const std::optional<FolderIdentity> identity = IdentifyFolder(current);
        if (identity) {
            if (!visited.insert({identity->device, identity->inode}).second)
                continue;
        }
        const FolderListing listing = ListFolder(current);
        if (!listing.readable) {
            WriteEventLog(QStringLiteral("Folder \"%1\" cannot be read (%2) - skipped").arg(current, listing.error));
            continue;
        }
        for (const QString& bad : listing.undecodable_names)
            WriteEventLog(QStringLiteral("Name \"%1\" in folder \"%2\" is not valid UTF-8 - skipped").arg(bad, current));
        // Name order, so that a walk finds files in the same order on every file system.
        QList<FolderEntry> entries = listing.entries;
        std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
            return a.name < b.name;
        });
        QStringList subfolders;
        for (const FolderEntry& entry : entries) {
            const QString path = JoinPath(current, entry.name);
            if (entry.is_folder) {
                subfolders.append(path);
                continue;
            }
            const int mask = MusicFileMask(entry.name);
            if (mask >= 0)
                result.files[mask].append(path);
        }
        // Depth first, so a folder's files stay together in the lists.
        pending = subfolders + pending;
    }
    return result;
}
