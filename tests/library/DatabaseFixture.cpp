/*
 * Builds the text of library databases from test values and turns log and status output back into
 * strings a test can compare. HeaderLine and TrackRecord each make one line, and FileBytes encodes
 * a list of such lines as file content. On the output side, LoggedMessages strips log headers,
 * while RecordingStatusView appends to events in call order.
 */
#include "DatabaseFixture.h"

#include "library/EventLog.h"
#include "library/LibraryDatabase.h"
#include "library/RecordFields.h"
#include "platform/TextFile.h"

#include <QFile>

QString TrackRecord(const QString& artist, const QString& album, const QString& track_no,
                    const QString& title, const QString& key, int first_artist, int last_artist,
                    int first_album, int last_album) {
    // The file name comes from the title, so records with the same title share a file name even
    // when their keys differ.
    return RecordLine({{Field::AlbumArtist, artist},
                       {Field::Album, album},
                       {Field::TrackNo, track_no},
                       {Field::Track, title},
                       {Field::Exists, "1"},
                       {Field::ArtFi, QString::number(first_artist)},
                       {Field::ArtLi, QString::number(last_artist)},
                       {Field::AlbFi, QString::number(first_album)},
                       {Field::AlbLi, QString::number(last_album)},
                       {Field::DbKey, key},
                       {Field::LibraryViews, "1" + QString(31, '0')},
                       {Field::Categories, QString(32, '0')},
                       {Field::ViewMark, "1"},
                       {Field::FileName, "/music/" + title + ".mp3"}});
}

QString HeaderLine(const QString& version, const QString& mode, const QStringList& view_names) {
    // An empty list selects the default names, so this cannot build a header without view names.
    const QStringList names = view_names.isEmpty() ? LibraryDatabase::DefaultViewNames() : view_names;
    return version + '\t' + mode + "\tView Names\t" + names.join('\t') + "\tEnd\t";
}

QByteArray FileBytes(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

QStringList LoggedMessages(const QString& log_path) {
    QStringList messages;
    if (!QFile::exists(log_path))
        return messages;
    // A header line is date, two blanks, time, two blanks, the (empty)
    // version text and a blank: the message follows the second double blank.
    for (const QString& line : ReadTextLines(log_path)) {
        // In "6 Dec 2026  09:05:03   saved" the double blanks start at 10 and 20, so the message
        // starts at 23. A line with fewer than two is kept whole.
        const qsizetype first = line.indexOf("  ");
        const qsizetype second = first < 0 ? -1 : line.indexOf("  ", first + 2);
        messages.append(second < 0 ? line : line.mid(second + 3));
    }
    return messages;
}

void RecordingStatusView::SetLibraryStatusLED(Rgb colour) {
    // Bits above the low 24 are dropped and short values padded: 0xFF00 gives "led 00ff00".
    events.append(QString("led %1").arg(colour & 0xFFFFFF, 6, 16, QChar('0')));
}

void RecordingStatusView::ShowTempMessage(const QString& text, int, int, MsgAlign, Rgb colour) {
    events.append((colour == ErrorMsg ? "error " : "show ") + text);
}
