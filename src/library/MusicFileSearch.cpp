#include "library/MusicFileSearch.h"

#include "library/EventLog.h"
#include "platform/AtomicFile.h"
#include "platform/FolderListing.h"
#include "platform/FolderListingAhead.h"

#include <QList>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

bool EndsWithNoCase(const QString& name, QLatin1StringView ending) {
    return name.endsWith(ending, Qt::CaseInsensitive);
}

QString JoinPath(const QString& folder, const QString& name) {
    const bool slash = folder.endsWith(QLatin1Char('/'));
    QString path;
    path.reserve(folder.size() + (slash ? 0 : 1) + name.size());
    path.append(folder);
    if (!slash)
        path.append(QLatin1Char('/'));
    return path.append(name);
}

// A tag write killed halfway left its temporary beside the music file.
void RemoveTagWriteLeftover(const QString& folder, const QString& name, const QList<FolderEntry>& entries) {
    const QString target = AtomicSaveTarget(name, kTagWriteMark);
    if (target.isEmpty() || MusicFileMask(target) < 0 ||
        std::none_of(entries.begin(), entries.end(), [&](const FolderEntry& e) { return e.name == target; }))
        return;
    const QString path = JoinPath(folder, name);
    if (RemoveAtomicSaveLeftover(path))
        WriteEventLog(QStringLiteral("Removed the unfinished save ") + path);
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
    FolderWalkStep step;
    step.enter = [&visited](const FolderIdentity& identity) {
        return visited.insert({identity.device, identity.inode}).second;
    };
    step.look_at = [](const QString& name) { return MusicFileMask(name) >= 0; };
    // While one folder is read here, the next ones are read on a second thread.
    FolderListingAhead ahead(step);
    // A stack whose top is the next folder: depth first, subfolders in name order.
    std::vector<QString> pending{folder};
    // The first subfolder of each folder is read here next, never on the thread.
    bool expected = false;
    while (!pending.empty()) {
        if (stop && stop()) {
            result.stopped = true;
            return result;
        }
        const QString current = std::move(pending.back());
        pending.pop_back();
        std::optional<FolderListing> listed = ahead.Take(current, expected);
        expected = true;
        if (!listed)
            continue; // searched before
        FolderListing& listing = *listed;
        if (!listing.readable) {
            WriteEventLog(QStringLiteral("Folder \"%1\" cannot be read (%2) - skipped").arg(current, listing.error));
            continue;
        }
        for (const QString& bad : listing.undecodable_names)
            WriteEventLog(QStringLiteral("Name \"%1\" in folder \"%2\" is not valid UTF-8 - skipped").arg(bad, current));
        // Name order, so that a walk finds files in the same order on every file system.
        QList<FolderEntry>& entries = listing.entries;
        std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
            return a.name < b.name;
        });
        const qsizetype first_subfolder = qsizetype(pending.size());
        for (const FolderEntry& entry : entries) {
            if (entry.is_folder) {
                pending.push_back(JoinPath(current, entry.name));
                continue;
            }
            const int mask = MusicFileMask(entry.name);
            if (mask < 0) {
                if (entry.name.startsWith(QLatin1Char('.')))
                    RemoveTagWriteLeftover(current, entry.name, entries);
                continue;
            }
            result.files[mask].append(JoinPath(current, entry.name));
            result.looks[mask].append(MusicFileLook{entry.look_error, entry.modified, entry.modified_nsec, entry.size});
        }
        // Depth first, so a folder's files stay together in the lists.
        std::reverse(pending.begin() + first_subfolder, pending.end());
        // The first subfolder is read here next; the thread starts on the second.
        if (qsizetype(pending.size()) - first_subfolder > 1)
            ahead.Expect(QStringList(pending.begin() + first_subfolder, pending.end() - 1));
        expected = qsizetype(pending.size()) == first_subfolder;
    }
    return result;
}
