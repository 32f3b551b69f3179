#include "cdcopy/cddb/CddbParse.h"

#include "library/TextHelpers.h"

#include <optional>

namespace {

constexpr int kMaxTracks = 99;

// Lines without their line ends (LF, with a CR before it).
QStringList SplitLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

// The word of text that starts at from, up to the next blank; from moves behind that blank
// (to the end when there is none).
QString NextWord(const QString& text, qsizetype& from) {
    if (from >= text.size())
        return {};
    qsizetype end = text.indexOf(QLatin1Char(' '), from);
    if (end < 0)
        end = text.size();
    const QString word = text.mid(from, end - from);
    from = qMin(end + 1, text.size());
    return word;
}

// The value of key, joined over every later line that starts with it; the cursor moves
// behind the last of them, so keys are read in the order the entry lists them. nullopt
// when no line from the cursor on starts with the key.
std::optional<QString> CollectKeyValue(const QStringList& lines, qsizetype& cursor, const QString& key) {
    std::optional<QString> value;
    for (qsizetype i = cursor; i < lines.size(); ++i) {
        if (!lines[i].startsWith(key))
            continue;
        value = value.value_or(QString()) + lines[i].mid(key.size());
        cursor = i + 1;
    }
    return value;
}

// The values of prefix0=, prefix1=, ... while they occur, each without its first CR and
// with its unsafe characters blanked.
QStringList CollectNumbered(const QStringList& lines, qsizetype& cursor, const QString& prefix) {
    QStringList values;
    for (int n = 0; n < kMaxTracks; ++n) {
        std::optional<QString> value = CollectKeyValue(lines, cursor, prefix + QString::number(n) + QLatin1Char('='));
        if (!value)
            break;
        const qsizetype cr = value->indexOf(QLatin1Char('\r'));
        if (cr >= 0)
            value->remove(cr, 1);
        values << BlankUnsafeCddbChars(*value);
    }
    return values;
}

} // namespace

int CddbReplyCode(const QString& reply) {
    const QString head = reply.left(3);
    if (head.size() != 3)
        return 0;
    for (const QChar c : head) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    return head.toInt();
}

CddbExactMatch ParseCddbExactMatch(const QString& reply) {
    const QString line = SplitLines(reply).value(0);
    qsizetype from = 0;
    NextWord(line, from);  // the code
    CddbExactMatch match;
    match.category = NextWord(line, from);
    match.disc_id = NextWord(line, from);
    match.title = line.mid(from).trimmed();
    return match;
}

CddbMatches ParseCddbMatches(const QString& reply) {
    CddbMatches matches;
    const QStringList lines = SplitLines(reply);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line == QLatin1String("."))
            break;
        if (line.trimmed().isEmpty())
            continue;
        qsizetype from = 0;
        CddbMatch match;
        match.category = NextWord(line, from);
        match.disc_id = NextWord(line, from);
        match.title = line.mid(from);
        SplitCddbTitle(match.title, match.artist, match.album);
        matches << match;
    }
    return matches;
}

void SplitCddbTitle(const QString& title, QString& artist, QString& album) {
    for (const QLatin1String separator : {QLatin1String(" / "), QLatin1String("/"), QLatin1String(" - ")}) {
        const qsizetype at = title.indexOf(separator);
        if (at < 0)
            continue;
        artist = title.left(at).trimmed();
        album = title.mid(at + separator.size()).trimmed();
        return;
    }
    artist = title;
    album = title;
}

QString BlankUnsafeCddbChars(QString text) {
    static const QString unsafe = QStringLiteral("\"*./:<>?\\|");
    for (QChar& c : text) {
        if (unsafe.contains(c))
            c = QLatin1Char(' ');
    }
    return text;
}

CddbEntry ParseCddbEntry(const QString& entry) {
    CddbEntry result;
    const QStringList lines = SplitLines(entry);
    qsizetype from = 4;
    result.category = NextWord(lines.value(0), from);

    static const QString revision_key = QStringLiteral("# Revision:");
    const qsizetype revision_at = entry.indexOf(revision_key);
    if (revision_at >= 0) {
        const QString rest = entry.mid(revision_at + revision_key.size(), 16).trimmed();
        qsizetype digits = 0;
        while (digits < rest.size() && rest[digits].isDigit() && rest[digits].unicode() < 128)
            ++digits;
        result.revision = ParseInt(rest.left(digits)).value_or(0);
    }

    qsizetype cursor = 0;
    result.disc_title = CollectKeyValue(lines, cursor, QStringLiteral("DTITLE=")).value_or(QString());
    SplitCddbTitle(result.disc_title, result.disc_artist, result.disc_album);
    result.disc_artist = BlankUnsafeCddbChars(result.disc_artist);
    result.disc_album = BlankUnsafeCddbChars(result.disc_album);
    result.track_titles = CollectNumbered(lines, cursor, QStringLiteral("TTITLE"));
    CollectKeyValue(lines, cursor, QStringLiteral("EXTD="));
    result.ext_track_data = CollectNumbered(lines, cursor, QStringLiteral("EXTT"));
    return result;
}

QString CddbEntrySummary(const CddbEntry& entry) {
    QString summary = entry.disc_title + QStringLiteral("\r\n") + QString::number(entry.track_titles.size());
    for (const QString& title : entry.track_titles)
        summary += QStringLiteral("\r\n") + title;
    return summary;
}
