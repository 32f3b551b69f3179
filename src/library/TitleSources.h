#pragma once
// Where the record builder takes a new record's artists and titles from: the
// [SearchPanel] settings, as plain values the window fills from the main
// settings (the library does not read them itself).
#include <QString>

struct TitleSources {
    // Sources: 1 the file's tag, 2 the folder above the file's folder, 3 the
    // file's folder, 4 to 6 the parts of the file name split at the delimiters.
    int AlbumArtistField = 2;
    int TrackArtistField = 6;
    int AlbumTitleField = 3;
    int TrackTitleField = 4;
    QString Delimiter1;
    QString Delimiter2 = QStringLiteral("@");
};
