#pragma once
// The pre-copy checklist of the "Copy && Encode" page, the target folder of a disc and the
// free-space text of the "Target Location" page.
#include "cdcopy/DiscTitles.h"

#include <QString>

#include <array>

enum class CheckItem {
    ArtistNameOk,
    AlbumNameOk,
    TracksSelected,
    TrackTitlesEdited,
    DiskFreeSpaceOk,
    DestinationFolderExists,
    DatabaseSetupOk,
    AlbumCoverSaved,
    TrimSilenceSelected,
    NormalizeSelected,
    MP3EncodingSelected,
    Count
};
inline constexpr int CheckItemCount = static_cast<int>(CheckItem::Count);
// The boxes' captions, in CheckItem order.
QString CheckItemCaption(CheckItem item);

// What the checklist looks at besides the titles.
struct CopyConditions {
    double target_free_mb = 0;
    bool destination_exists = false;
    bool any_view_ticked = false;
    bool cover_saved = false;
    bool trim_silence = false;
    bool normalize = false;
    bool mp3_encoding = false;
};

struct CopyChecklist {
    std::array<bool, CheckItemCount> ticked{};
    bool operator[](CheckItem item) const { return ticked[static_cast<int>(item)]; }
    // Copy needs the database set up, free space, artist, album, the folder and a track.
    bool CopyEnabled() const;
};

CopyChecklist ComputeChecklist(const DiscTitles& titles, const CopyConditions& conditions);

// SetTargetDir's path: with a folder chosen in the tree (tree_selection not empty) and an
// artist or album, the path field keeps its text only when that ends with the sub-path
// "artist/album" as whole folder names, else becomes the tree's folder and the sub-path;
// trailing "/" are removed. Artist and album are cleaned as file names for it.
QString TargetDirPath(const QString& tree_selection, const QString& path_field, const QString& artist,
                      const QString& album);

// Free space in whole millions of bytes.
inline double FreeMegabytes(qint64 bytes) { return static_cast<double>(bytes / 1000000); }
// "  1,234 MBytes" (the locale's thousands separator); red below LowFreeSpaceMB.
QString FreeSpaceText(double megabytes);
inline constexpr double LowFreeSpaceMB = 660;
