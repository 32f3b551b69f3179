/*
 * Decides, record by record, whether a row belongs in a view load. TestTrack settles the cases
 * that need no look at the filter's details, then leaves the rest to PassesFilterTests, where a
 * record must pass each test that is switched on. The chosen categories, tempos and loudness
 * levels are strings of "0" and "1" compared place by place with flags from the record. When asked
 * to, TestTrack also writes its result back into the record's view flags.
 */
#include "library/LibraryFilter.h"

#include "library/LibraryViews.h"
#include "library/RecordFields.h"

LibraryFilterSettings LibraryFilter;

namespace {

// Some position has "1" both in the chosen characters (from character 2 of
// the filter) and in the record's own flags.
bool AnyChosen(const QString& filter, const QString& flags) {
    // The filter is read one place further on, past its on/off character. Flags "010" against the
    // filter "0010" match at i = 1. A record without flags matches nothing and so fails a test
    // that is on.
    for (int i = 0; i < flags.size() && i + 1 < filter.size(); ++i)
        if (flags[i] == QLatin1Char('1') && filter[i + 1] == QLatin1Char('1'))
            return true;
    return false;
}

// The three-value flags of a tempo or loudness field: "100", "010", "001" for
// the three letters; empty for anything else.
QString LevelPattern(const QString& value, QLatin1String letters) {
    // Only a single lower-case letter counts: with the letters "smf", "m" gives "010", while "M"
    // or an empty field gives an empty pattern, which no choice can match.
    for (int i = 0; i < 3; ++i)
        if (value.size() == 1 && value[0] == QLatin1Char(letters[i])) {
            QString pattern(3, QLatin1Char('0'));
            pattern[i] = QLatin1Char('1');
            return pattern;
        }
    return {};
}

bool TestOn(const QString& filter) {
    return !filter.isEmpty() && filter[0] == QLatin1Char('0');
}

bool PassesFilterTests(const QString& line, const LibraryFilterSettings& filter) {
    if (filter.SearchWords) {
        // The fields are joined with spaces and "~", both delimiters, so each field's edge is also
        // a word edge and words without "~" cannot match across two fields.
        QString text;
        if (filter.SearchArtists)
            text += QLatin1Char(' ') + GetField(line, Field::AlbumArtist) + QLatin1String(" ~ ")
                    + GetField(line, Field::TrackArtist) + QLatin1Char(' ');
        if (filter.SearchAlbums)
            text += QLatin1String("~ ") + GetField(line, Field::Album) + QLatin1Char(' ');
        if (filter.SearchTracks)
            text += QLatin1String("~ ") + GetField(line, Field::Track) + QLatin1Char(' ');
        if (filter.SearchComments)
            text += QLatin1String("~ ") + GetField(line, Field::Comment) + QLatin1Char(' ');
        if (!FindFilterWords(text.toUpper(), filter.FilterWords.toUpper(), filter.WordStartWild,
                             filter.WordEndWild))
            return false;
    }
    if (TestOn(filter.CategoryFilter) && !AnyChosen(filter.CategoryFilter, GetField(line, Field::Categories)))
        return false;
    if (TestOn(filter.TempoFilter)
        && !AnyChosen(filter.TempoFilter, LevelPattern(GetField(line, Field::Tempo), QLatin1String("smf"))))
        return false;
    if (TestOn(filter.LoudnessFilter)
        && !AnyChosen(filter.LoudnessFilter, LevelPattern(GetField(line, Field::Loud), QLatin1String("sml"))))
        return false;
    // A match anywhere in the field is enough, so "199" finds 1990 to 1999. With the test on, an
    // empty year lets no record through.
    if (filter.YearFilterOn
        && (filter.FilterYear.isEmpty() || !GetField(line, Field::Year).contains(filter.FilterYear)))
        return false;
    if (filter.OnlineOnly && FieldView(line, Field::Online) != QLatin1String("1")
        && FieldView(line, Field::CacheDt).isEmpty())
        return false;
    return true;
}

}  // namespace

bool IsDelimiter(QChar c) {
    const char16_t code = c.unicode();
    // Digits are dealt with first, because the mask below would move them out of the letter range.
    if (code >= u'0' && code <= u'9')
        return false;
    if (code <= 0xFF) {
        // Folds case and accented Latin letters onto "A" to "Z" in one step: "a" (0x61) becomes
        // 0x41 and "é" (0xE9) becomes 0x49, so both are word characters.
        const char16_t masked = code & 0x5F;
        return masked < u'A' || masked > u'Z';
    }
    return !c.isLetterOrNumber();
}

bool FindFilterWords(const QString& text, const QString& words, bool start_wild, bool end_wild) {
    // Needed because an empty string would be found at position 0.
    if (words.isEmpty())
        return false;
    // Goes on after an occurrence with bad edges: for "ART" in "SMART ART" the one at 2 follows an
    // "M" and fails, the one at 6 passes.
    for (qsizetype at = text.indexOf(words); at >= 0; at = text.indexOf(words, at + 1)) {
        const qsizetype after = at + words.size();
        const bool start_ok = start_wild || at == 0 || IsDelimiter(text[at - 1]);
        const bool end_ok = end_wild || after >= text.size() || IsDelimiter(text[after]);
        if (start_ok && end_ok)
            return true;
    }
    return false;
}

int TestTrack(LibraryDatabase& db, int row, int v, const LibraryFilterSettings& filter) {
    const QString& line = db.Records().At(row);
    // The order of the cases matters: a record not marked as existing is reported as such even
    // when all tracks are selected, and selecting all of the library goes before selecting none.
    int result;
    if (FieldView(line, Field::Exists) != QLatin1String("1"))
        result = TrackNotInLibrary;
    else if (filter.FilterOn && filter.WholeLibrary && filter.SelectAllTracks)
        result = TrackPasses;
    else if (filter.FilterOn && filter.SelectNoTracks)
        result = TrackFails;
    else if (!(filter.FilterOn && filter.WholeLibrary) && !FlagSet(FieldView(line, Field::LibraryViews), v))
        result = TrackFails;
    else if (!filter.FilterOn)
        result = TrackPasses;
    else
        result = PassesFilterTests(line, filter) ? TrackPasses : TrackFails;

    // Anything but a pass clears the flag under ReplaceView, including TrackNotInLibrary; with
    // AddToView alone the flag stays as it was. SetRecordField starts the save countdown only
    // where the flag really changes.
    if (filter.ReplaceView || filter.AddToView) {
        const QString views = GetField(line, Field::LibraryViews);
        if (result == TrackPasses)
            db.SetRecordField(row, WithFlag(views, v, QLatin1Char('1')), Field::LibraryViews);
        else if (filter.ReplaceView)
            db.SetRecordField(row, WithFlag(views, v, QLatin1Char('0')), Field::LibraryViews);
    }
    return result;
}
