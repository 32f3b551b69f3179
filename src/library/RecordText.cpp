/*
 * Turns a record line into what the lists present: an artist name in reading order, and a length
 * whose sign sets trimmed tracks apart. GetArtist picks one of two fields and, for a swapped name,
 * asks FindArtistDelim where the first name ends. No state is kept, so the results follow from the
 * line and the arguments.
 */
#include "library/RecordText.h"

#include "library/RecordFields.h"

namespace {

bool NameCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char(' ') ||
           c == QLatin1Char('-') || c == QLatin1Char('\'');
}

}  // namespace

QString GetArtist(const QString& line, int kind, bool track_artist_mode) {
    const QString field1 = GetField(line, Field::AlbumArtist), field16 = GetField(line, Field::TrackArtist);
    QString text;
    // In track artist mode fields 1 and 16 trade places, so the default case then takes field 1
    // without asking whether field 16 is empty.
    switch (kind) {
    case AlbumArtist:
        text = track_artist_mode ? field16 : field1;
        break;
    case TrackArtist:
        text = track_artist_mode ? field1 : field16;
        break;
    default:
        text = track_artist_mode || field16.isEmpty() ? field1 : field16;
        break;
    }
    const qsizetype comma = text.indexOf(QLatin1String(", "));
    if (FieldView(line, Field::SwapNames) != QLatin1String("1") || comma < 0)
        return text;
    const QString last = text.left(comma);
    const QString first = text.mid(comma + 1).trimmed();
    // For "Last, First & Other", first is "First & Other" and d is 6, blank included; "First ",
    // "Last" and " & Other" are then joined.
    const int d = FindArtistDelim(first);
    if (d == 0)
        return first + QLatin1Char(' ') + last;
    // The blank before the partner stands on both sides of the last name; a
    // delimiter right behind the first name ("June, ...") gets a blank of its own.
    if (first[d - 1] == QLatin1Char(' '))
        return first.left(d) + last + first.mid(d - 1);
    return first.left(d) + QLatin1Char(' ') + last + first.mid(d);
}

int FindArtistDelim(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!NameCharacter(text[i]))
            return int(i);
    // A delimiter at the very start gives 0 too, so a caller must rule out 0 before it reads
    // text[d - 1].
    return 0;
}

qint64 GetTrimmedTime(const QString& line) {
    // One look for the four fields, which lie close together.
    return GetTrimmedTime(RecordFieldScan(line, 25));
}

qint64 GetTrimmedTime(const RecordFieldScan& fields) {
    const auto number = [&](int n) { return ParseIntField(fields.Field(n)).value_or(0); };
    const qint64 duration = number(20);
    qint64 end = number(23);
    if (end == -1)
        end = duration;
    // With duration 200000, start 10000, end -1 and no fade-out, length is 190000 and the result
    // is -190000.
    const qint64 length = end - number(22) + number(25);
    return length == duration ? length : -length;
}
