#include "DatabaseFixture.h"

#include "library/EventLog.h"
#include "library/LibraryDatabase.h"
#include "platform/TextFile.h"

#include <QFile>

QString TrackRecord(const QString& artist, const QString& album, const QString& track_no,
                    const QString& title, const QString& key, int first_artist, int last_artist,
                    int first_album, int last_album) {
    return RecordLine({{1, artist},
                       {2, album},
                       {3, track_no},
                       {4, title},
                       {5, "1"},
                       {6, QString::number(first_artist)},
                       {7, QString::number(last_artist)},
                       {8, QString::number(first_album)},
                       {9, QString::number(last_album)},
                       {10, key},
                       {11, "1" + QString(31, '0')},
                       {12, QString(32, '0')},
                       {17, "1"},
                       {18, "/music/" + title + ".mp3"}});
}

QString HeaderLine(const QString& version, const QString& mode, const QStringList& view_names) {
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
        const qsizetype first = line.indexOf("  ");
        const qsizetype second = first < 0 ? -1 : line.indexOf("  ", first + 2);
        messages.append(second < 0 ? line : line.mid(second + 3));
    }
    return messages;
}

void RecordingStatusView::SetLibraryStatusLED(Rgb colour) {
    events.append(QString("led %1").arg(colour & 0xFFFFFF, 6, 16, QChar('0')));
}

void RecordingStatusView::ShowTempMessage(const QString& text, int, int, MsgAlign, Rgb colour) {
    events.append((colour == ErrorMsg ? "error " : "show ") + text);
}
