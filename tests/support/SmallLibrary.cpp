#include "support/SmallLibrary.h"

#include "support/RecordLine.h"

namespace {

QString Mask(std::initializer_list<int> set) {
    QString mask(32, '0');
    for (int i : set)
        mask[i] = '1';
    return mask;
}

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
    const Track tracks[] = {
        {"Ana", "Morning", "01", "Dawn", "1999", "s", "s", Mask({0, 2}), "disk", "", 0, 2, 0, 1},
        {"Ana", "Morning", "02", "Dew", "2001", "m", "s", Mask({0}), "disk", "", 0, 2, 0, 1},
        {"Ana", "Night", "01", "Moon", "2003", "f", "l", Mask({0}), "disk", "1", 0, 2, 2, 2},
        {"Bo", "Sun", "01", "Noon", "2005", "", "", Mask({0, 1}), "usb", "", 3, 4, 3, 4},
        {"Bo", "Sun", "02", "Rise", "2005", "", "", Mask({0, 1}), "usb", "", 3, 4, 3, 4},
    };
    QStringList lines;
    for (const Track& t : tracks) {
        const int row = int(lines.size());
        lines.append(RecordLine({{1, t.artist},
                                 {2, t.album},
                                 {3, t.number},
                                 {4, t.title},
                                 {5, "1"},
                                 {6, QString::number(t.artist_first)},
                                 {7, QString::number(t.artist_last)},
                                 {8, QString::number(t.album_first)},
                                 {9, QString::number(t.album_last)},
                                 {10, QStringLiteral("k%1").arg(row)},
                                 {11, t.views},
                                 {12, QString(32, '0')},
                                 {13, t.tempo},
                                 {14, t.loud},
                                 {15, t.swap},
                                 {17, "1"},
                                 {18, QStringLiteral("/music/%1.mp3").arg(t.title)},
                                 {20, "3000"},
                                 {21, "1"},
                                 {27, "3"},
                                 {31, t.year},
                                 {36, t.volume}}));
    }
    return lines;
}

QByteArray SmallLibraryFile() {
    QStringList names = {"~ New ~"};
    for (int view = 2; view <= 30; ++view)
        names.append(QStringLiteral("View %1").arg(view));
    names << "No Catg." << "Defects";
    QStringList lines = {"DBV021\ta\tView Names\t" + names.join('\t') + "\tEnd\t"};
    lines.append(SmallLibraryRecords());
    return (lines.join("\r\n") + "\r\n").toUtf8();
}
