/*
 * Turns the disc's titles and the window's conditions into checklist boxes, and from the boxes
 * decides whether copying may start. The functions keep no state, so the checklist has to be
 * computed again after a change to titles, ticks or conditions. The target folder is worked out
 * separately from artist and album, and whether that folder exists comes back in through the
 * conditions.
 */
#include "cdcopy/CopyChecklist.h"

#include "library/TextHelpers.h"

#include <QLocale>

QString CheckItemCaption(CheckItem item) {
    switch (item) {
    case CheckItem::ArtistNameOk: return QStringLiteral("Artist Name Ok");
    case CheckItem::AlbumNameOk: return QStringLiteral("Album Name Ok");
    case CheckItem::TracksSelected: return QStringLiteral("Tracks Selected for Copying");
    case CheckItem::TrackTitlesEdited: return QStringLiteral("Track Titles Edited");
    case CheckItem::DiskFreeSpaceOk: return QStringLiteral("Disk Free Space Ok");
    case CheckItem::DestinationFolderExists: return QStringLiteral("Destination Folder Exists");
    case CheckItem::DatabaseSetupOk: return QStringLiteral("Database Setup Ok");
    case CheckItem::AlbumCoverSaved: return QStringLiteral("Album Cover Saved");
    case CheckItem::TrimSilenceSelected: return QStringLiteral("Trim Silence Selected");
    case CheckItem::NormalizeSelected: return QStringLiteral("Normalize Selected");
    case CheckItem::MP3EncodingSelected: return QStringLiteral("MP3 Encoding Selected");
    case CheckItem::Count: break;
    }
    return {};
}

// Six of the eleven boxes are required. The others, such as the cover or edited titles, only
// inform and never block the copy.
bool CopyChecklist::CopyEnabled() const {
    for (const CheckItem item : {CheckItem::DatabaseSetupOk, CheckItem::DiskFreeSpaceOk, CheckItem::ArtistNameOk,
                                 CheckItem::AlbumNameOk, CheckItem::DestinationFolderExists, CheckItem::TracksSelected})
        if (!(*this)[item])
            return false;
    return true;
}

CopyChecklist ComputeChecklist(const DiscTitles& titles, const CopyConditions& conditions) {
    bool any_ticked = false;
    // Starts true, so with no row ticked the titles count as edited. Among ticked rows a single
    // title beginning with "Track", such as the default "Track 01", clears it; unticked rows have
    // no say.
    bool titles_edited = true;
    for (const CopyRow& row : titles.rows)
        if (row.ticked) {
            any_ticked = true;
            titles_edited = titles_edited && !row.title.startsWith(QStringLiteral("Track"));
        }
    CopyChecklist list;
    // The free-space test below is strict: exactly 200 leaves that box unticked, 201 ticks it.
    const auto set = [&list](CheckItem item, bool on) { list.ticked[static_cast<int>(item)] = on; };
    set(CheckItem::ArtistNameOk, !titles.artist.trimmed().isEmpty());
    set(CheckItem::AlbumNameOk, !titles.album.trimmed().isEmpty());
    set(CheckItem::TracksSelected, any_ticked);
    set(CheckItem::TrackTitlesEdited, titles_edited);
    set(CheckItem::DiskFreeSpaceOk, conditions.target_free_mb > 200);
    set(CheckItem::DestinationFolderExists, conditions.destination_exists);
    set(CheckItem::DatabaseSetupOk, conditions.any_view_ticked);
    set(CheckItem::AlbumCoverSaved, conditions.cover_saved);
    set(CheckItem::TrimSilenceSelected, conditions.trim_silence);
    set(CheckItem::NormalizeSelected, conditions.normalize);
    set(CheckItem::MP3EncodingSelected, conditions.mp3_encoding);
    return list;
}

QString TargetDirPath(const QString& tree_selection, const QString& path_field, const QString& artist,
                      const QString& album) {
    const QString sub_path = SafeFileName(artist.trimmed()) + u'/' + SafeFileName(album.trimmed());
    QString path = path_field;
    // A lone "/" means that artist and album are both blank, so there is no sub-path to add and
    // the field's text stands.
    if (!tree_selection.isEmpty() && sub_path != QStringLiteral("/")) {
        QString base = tree_selection;
        if (!base.endsWith(u'/'))
            base += u'/';
        QString kept = path;
        while (kept.endsWith(u'/'))
            kept.chop(1);
        // The sub-path must end the path as whole folder names: "/Music/The Ana/Dew"
        // does not hold "Ana/Dew".
        if (!kept.endsWith(u'/' + sub_path))
            path = base + sub_path;
    }
    // The size test keeps a bare "/" from being emptied. A blank album leaves "/Music/Ana/", which
    // ends here as "/Music/Ana".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString FreeSpaceText(double megabytes) {
    return QStringLiteral("  ") + QLocale().toString(megabytes, 'f', 0) + QStringLiteral(" MBytes");
}
