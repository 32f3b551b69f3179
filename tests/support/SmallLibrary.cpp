/*
 * Builds a fixed library of five tracks, either as record lines or as the bytes of a whole file.
 * The file form puts a header line with the view names before the same records, so tests using
 * either form see the same tracks.
 */
#include "support/SmallLibrary.h"

#include "library/RecordFields.h"
#include "support/RecordLine.h"

namespace {

// Positions count from 0 and must stay below 32: Mask({0, 2}) gives 101 followed by 29 zeros.
QString Mask(std::initializer_list<int> set) {
    QString mask(32, '0');
    for (int i : set)
        mask[i] = '1';
    return mask;
}

// One row of the table below; the four numbers are inclusive row indexes of the artist's and the
// album's first and last track.
struct Track {
    const char* artist;
    const char* album;
    const char* number;
    const char* title;
    const char* year;
    const char* tempo;
    const char* loud;
    QString views;
    const char* volume;
    const char* swap;
    int artist_first, artist_last, album_first, album_last;
};

}  // namespace

QStringList SmallLibraryRecords() {
    // Row order matters: Moon is row 2, so its artist spans 0 to 2 and its album 2 to 2. Adding or
    // moving a row means adjusting these ranges.
    const Track tracks[] = {
        {"Ana", "Morning", "01", "Dawn", "1999", "s", "s", Mask({0, 2}), "disk", "", 0, 2, 0, 1},
        {"Ana", "Morning", "02", "Dew", "2001", "m", "s", Mask({0}), "disk", "", 0, 2, 0, 1},
        {"Ana", "Night", "01", "Moon", "2003", "f", "l", Mask({0}), "disk", "1", 0, 2, 2, 2},
        {"Bo", "Sun", "01", "Noon", "2005", "", "", Mask({0, 1}), "usb", "", 3, 4, 3, 4},
        {"Bo", "Sun", "02", "Rise", "2005", "", "", Mask({0, 1}), "usb", "", 3, 4, 3, 4},
    };
    QStringList lines;
    for (const Track& t : tracks) {
        // Read before the append, so rows count from 0 and the keys run from k0 to k4.
        const int row = int(lines.size());
        lines.append(RecordLine({{Field::AlbumArtist, t.artist},
                                 {Field::Album, t.album},
                                 {Field::TrackNo, t.number},
                                 {Field::Track, t.title},
                                 {Field::Exists, "1"},
                                 {Field::ArtFi, QString::number(t.artist_first)},
                                 {Field::ArtLi, QString::number(t.artist_last)},
                                 {Field::AlbFi, QString::number(t.album_first)},
                                 {Field::AlbLi, QString::number(t.album_last)},
                                 {Field::DbKey, QStringLiteral("k%1").arg(row)},
                                 {Field::LibraryViews, t.views},
                                 {Field::Categories, QString(32, '0')},
                                 {Field::Tempo, t.tempo},
                                 {Field::Loud, t.loud},
                                 {Field::SwapNames, t.swap},
                                 {Field::ViewMark, "1"},
                                 {Field::FileName, QStringLiteral("/music/%1.mp3").arg(t.title)},
                                 {Field::PlayTime, "3000"},
                                 {Field::Online, "1"},
                                 {Field::DrvType, "3"},
                                 {Field::Year, t.year},
                                 {Field::VolLabel, t.volume}}));
    }
    return lines;
}

QByteArray SmallLibraryFile() {
    QStringList names = {"~ New ~"};
    for (int view = 2; view <= 30; ++view)
        names.append(QStringLiteral("View %1").arg(view));
    // Completes 32 names (1 + 29 + 2), as many as a mask has characters.
    names << "No Catg." << "Defects";
    QStringList lines = {"DBV021\ta\tView Names\t" + names.join('\t') + "\tEnd\t"};
    lines.append(SmallLibraryRecords());
    // The added line break ends the last record, since join only separates.
    return (lines.join("\r\n") + "\r\n").toUtf8();
}
