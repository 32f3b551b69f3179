/*
 * Turns a saved play list into text lines and back. Reading goes from ReadSavedPlayList through
 * ReadTextLines to ParseSavedPlayList, which reports a bad header in header_problem instead of
 * throwing and still hands over the key lines. Key lines are passed on raw; the caller runs
 * CleanKeyLine on them when it needs record keys. Writing puts a header line, freshly built or
 * kept from a read, before the key lines.
 */
#include "player/SavedPlayListFile.h"

#include "platform/TextFile.h"

namespace {

constexpr int kHeaderFields = 5;

QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

QString SavedPlayListHeaderLine(const SavedPlayListHeader& header) {
    return QStringLiteral("0\t") + header.total_time + '\t' + header.track_count + '\t' + Flag(header.repeat) +
           '\t' + Flag(header.shuffle) + '\t';
}

// Only the front is stripped, so "00:10:05" gives "10:05", and a display made up of zeros and
// colons gives an empty text.
QString SavedListTimeText(const QString& total_time_display) {
    qsizetype i = 0;
    while (i < total_time_display.size() && (total_time_display[i] == u'0' || total_time_display[i] == u':'))
        ++i;
    return total_time_display.mid(i);
}

SavedPlayListContents ParseSavedPlayList(const QStringList& lines) {
    SavedPlayListContents contents;
    if (lines.isEmpty()) {
        contents.header_problem = QStringLiteral("empty file");
        return contents;
    }
    QString header = lines.first();
    if (header.contains(u'|')) {
        header.replace(u'|', u'\t');
        contents.old_separators = true;
    }
    contents.header_line = header;
    // Set before the header is judged, so a damaged header still leaves its keys usable.
    contents.key_lines = lines.mid(1);

    QStringList fields = header.split(u'\t');
    // Every field is followed by a TAB, so the last piece is what follows the last one.
    const bool ended = fields.size() > kHeaderFields && fields.last().trimmed().isEmpty();
    // "0\t3:20\t12\t1\t0\t" splits into six pieces, the last empty; dropping it leaves the five
    // fields. A header without the closing TAB has just five pieces, and none is dropped.
    if (ended) fields.removeLast();
    const auto flag = [](const QString& text) { return text.trimmed(); };
    // The order matters: split gives at least one piece, so first() is valid, and the length test
    // has to pass before fields 3 and 4 are indexed.
    if (fields.first().trimmed() != QLatin1String("0"))
        contents.header_problem = QStringLiteral("the header does not begin with 0");
    else if (fields.size() < kHeaderFields)
        contents.header_problem = QStringLiteral("the header is cut short");
    else if ((flag(fields[3]) != QLatin1String("0") && flag(fields[3]) != QLatin1String("1")) ||
             (flag(fields[4]) != QLatin1String("0") && flag(fields[4]) != QLatin1String("1")))
        contents.header_problem = QStringLiteral("the repeat and shuffle fields are not 0 or 1");
    if (!contents.header_problem.isEmpty()) return contents;
    contents.header.total_time = fields[1].trimmed();
    contents.header.track_count = fields[2].trimmed();
    contents.header.repeat = flag(fields[3]) == QLatin1String("1");
    contents.header.shuffle = flag(fields[4]) == QLatin1String("1");
    return contents;
}

QString CleanKeyLine(const QString& line) {
    QString key;
    key.reserve(line.size());
    for (QChar c : line) {
        const char16_t u = c.unicode();
        // The "-" test looks at the key so far, not at the position in the line: " -12a-b" gives
        // "-12AB", the second "-" being dropped because the key has already begun.
        if (u >= 'a' && u <= 'z')
            key.append(QChar(u - 'a' + 'A'));
        else if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || (u == '-' && key.isEmpty()))
            key.append(c);
    }
    return key;
}

SavedPlayListContents ReadSavedPlayList(const QString& path) {
    bool whole = true;
    const QStringList lines =
        ReadTextLines(path, MaxSavedPlayListLineBytes, [&whole](const OverlongTextLine&) { whole = false; });
    SavedPlayListContents contents = ParseSavedPlayList(lines);
    // Set last, because ParseSavedPlayList returns fresh contents in which read_whole is true.
    contents.read_whole = whole;
    return contents;
}

void WriteSavedPlayList(const QString& path, const SavedPlayListHeader& header, const QStringList& keys) {
    WriteSavedPlayListLines(path, SavedPlayListHeaderLine(header), keys);
}

void WriteSavedPlayListLines(const QString& path, const QString& header_line, const QStringList& key_lines) {
    QStringList lines;
    lines.reserve(key_lines.size() + 1);
    lines.append(header_line);
    lines.append(key_lines);
    WriteTextLines(path, lines);
}

QString CompanionPath(const QString& path, const char* extension) {
    // The dot stays in the path, so extension + 1 skips the one in the constant. The path must end
    // in a three-character extension.
    return path.left(path.size() - 3) + QLatin1String(extension + 1);
}
