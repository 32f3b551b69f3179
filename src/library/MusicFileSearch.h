#pragma once
// The search of a folder and all its subfolders for the music file masks,
// "*.MP3", "*.MP3.LNK", "*.WAV" and "*.WAV.LNK" (case ignored). Hidden files
// count like any other. Links to folders are followed, but a folder already
// searched (the same folder reached twice, or a link back up the tree) is
// never entered again, so a walk always ends.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

inline constexpr int MusicFileMaskCount = 4;

// What the walk's look at a found file (links followed) saw.
struct MusicFileLook {
    int error = 0;        // the system's error number; 0 when the file could be looked at
    qint64 modified = 0;  // last write, seconds since 1970
    qint64 modified_nsec = 0;
    qint64 size = 0;

    // The same file content as far as a look can tell.
    bool SameAs(const MusicFileLook& other) const {
        return error == 0 && other.error == 0 && modified == other.modified && modified_nsec == other.modified_nsec &&
               size == other.size;
    }
};

struct MusicFileSearchResult {
    // Full paths by mask, in the masks' order; each mask's list in walk order.
    std::array<QStringList, MusicFileMaskCount> files;
    // looks[m][i]: the look at files[m][i], taken as its folder was read.
    std::array<QList<MusicFileLook>, MusicFileMaskCount> looks;
    // The search was stopped: the lists are incomplete.
    bool stopped = false;
};

// Index of the mask a file name matches, or -1.
int MusicFileMask(const QString& file_name);

// Searches folder. stop is asked before each subfolder; a true answer ends the
// search. Folders that cannot be read and names that are not valid UTF-8 are
// skipped, each with an event-log line. The temporary a killed tag write left
// beside its music file is removed (logged). Never throws.
MusicFileSearchResult SearchMusicFiles(const QString& folder, const std::function<bool()>& stop);
