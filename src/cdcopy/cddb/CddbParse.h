#pragma once
// Parsers of CDDB server replies. Any text is accepted: missing words give empty fields,
// nothing reads past the end of the text.
#include <QList>
#include <QString>
#include <QStringList>

// The number in the first three characters of a reply; 0 when they are not one.
int CddbReplyCode(const QString& reply);

// One line of an inexact-match list.
struct CddbMatch {
    QString category;
    QString title;  // the whole title text of the line
    QString album;
    QString artist;
    QString disc_id;
};
using CddbMatches = QList<CddbMatch>;

// The disc a 200 reply names: code, category, disc id, title.
struct CddbExactMatch {
    QString category;
    QString disc_id;
    QString title;
};
CddbExactMatch ParseCddbExactMatch(const QString& reply);

// The lines of a 211 list after its status line, up to its "." line (or the text's end).
CddbMatches ParseCddbMatches(const QString& reply);

// Splits "artist / album" at its first " / ", else at its first "/", else at its first
// " - "; both parts trimmed. Without a separator both are the whole title.
void SplitCddbTitle(const QString& title, QString& artist, QString& album);

// Each of " * . / : < > ? \ | becomes a blank: these texts end up in folder and file names.
QString BlankUnsafeCddbChars(QString text);

// A database entry: the reply to "cddb read", its 210 status line first.
struct CddbEntry {
    QString category;  // the category word of the status line
    int revision = 0;  // "# Revision:", 0 when absent or not a number
    QString disc_title;
    QString disc_artist;  // unsafe characters blanked
    QString disc_album;   // unsafe characters blanked
    QStringList track_titles;  // unsafe characters blanked
    QStringList ext_track_data;  // the same
};
// Keys are read in the order the entry lists them; a key repeated on later lines continues
// its value. At most 99 track titles and extended track texts are read, as on a CD.
CddbEntry ParseCddbEntry(const QString& entry);

// The summary of a parsed entry: the disc title, CR LF, the number of titles, then CR LF
// and each title.
QString CddbEntrySummary(const CddbEntry& entry);
