/*
 * Carries the filter window's boxes to and from the stored settings, and keeps ticks and masks in
 * step when categories are renamed or moved. Opening the window takes the words and the category,
 * tempo and loudness ticks from the memory, because the settings hold them only in converted form:
 * stripped words and masks.
 */
#include "library/FilterBoxes.h"

#include <QRegularExpression>

FilterBoxes BoxesForShowing(const LibraryFilterSettings& filter, const FilterWindowMemory& memory) {
    FilterBoxes boxes;
    boxes.words = memory.words_text;
    boxes.year = filter.FilterYear;
    boxes.artists = filter.SearchArtists;
    boxes.albums = filter.SearchAlbums;
    boxes.tracks = filter.SearchTracks;
    boxes.comments = filter.SearchComments;
    boxes.year_on = filter.YearFilterOn;
    boxes.online_only = filter.OnlineOnly;
    boxes.entire_library = filter.WholeLibrary;
    boxes.select_all = filter.SelectAllTracks;
    boxes.select_none = filter.SelectNoTracks;
    boxes.categories = memory.categories;
    boxes.tempo = memory.tempo;
    boxes.loudness = memory.loudness;
    return boxes;
}

LibraryFilterSettings FilterSettingsFromBoxes(const FilterBoxes& boxes, const LibraryFilterSettings& current) {
    // Starting from a copy of current keeps the settings that no box stands for.
    LibraryFilterSettings filter = current;
    QString words = boxes.words.toUpper().trimmed();
    // " *love* " becomes "LOVE" with both flags set. A lone "*" counts as the trailing wildcard
    // only and leaves no words, which turns SearchWords off below.
    filter.WordEndWild = words.endsWith(QLatin1Char('*'));
    if (filter.WordEndWild)
        words.chop(1);
    filter.WordStartWild = words.startsWith(QLatin1Char('*'));
    if (filter.WordStartWild)
        words.remove(0, 1);
    filter.FilterWords = words;

    QString year = boxes.year.toUpper().trimmed();
    // "199*" gives "199"; a wildcard in front leaves the year empty.
    const qsizetype wild = year.indexOf(QRegularExpression(QStringLiteral("[*?]")));
    if (wild >= 0)
        year.truncate(wild);
    filter.FilterYear = year;

    filter.SearchArtists = boxes.artists;
    filter.SearchAlbums = boxes.albums;
    filter.SearchTracks = boxes.tracks;
    filter.SearchComments = boxes.comments;
    filter.SearchWords = !words.isEmpty() && (boxes.artists || boxes.albums || boxes.tracks || boxes.comments);
    filter.YearFilterOn = boxes.year_on;
    filter.OnlineOnly = boxes.online_only;
    filter.WholeLibrary = boxes.entire_library;
    filter.SelectAllTracks = boxes.select_all;
    filter.SelectNoTracks = boxes.select_none;

    filter.CategoryFilter = FilterMask(boxes.categories);
    filter.TempoFilter = FilterMask(boxes.tempo);
    filter.LoudnessFilter = FilterMask(boxes.loudness);
    filter.FilterOn = false;
    return filter;
}

void ClearFilterBoxes(FilterBoxes& boxes) {
    boxes.words.clear();
    boxes.year.clear();
    boxes.select_all = false;
    boxes.select_none = false;
    boxes.year_on = false;
    boxes.entire_library = false;
    boxes.online_only = true;
    boxes.categories.fill(false);
    boxes.tempo.fill(false);
    boxes.loudness.fill(false);
}

QStringList CategoryLinesFromCaptions(const QStringList& captions, const QStringList& old_lines) {
    QStringList lines;
    for (qsizetype i = 0; i < old_lines.size(); ++i) {
        // The old lines set the count: value() gives an empty text for a missing caption, which
        // then becomes the free name, and surplus captions are ignored.
        QString name = captions.value(i).trimmed();
        name.replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (name.isEmpty())
            name = QLatin1String(FreeCategoryName);
        lines.append(name + QLatin1Char('\t') + old_lines[i].right(2));
    }
    return lines;
}

std::array<bool, CategoryCount> MoveCategoryTicks(const std::array<bool, CategoryCount>& ticks,
                                                  const QList<int>& old_index) {
    // Reading from ticks while writing to moved keeps a swap right: with old_index {1, 0}, the
    // second step still sees the first tick's old value. Places without a valid old index keep
    // their own tick.
    std::array<bool, CategoryCount> moved = ticks;
    for (qsizetype i = 0; i < old_index.size() && i < CategoryCount; ++i) {
        const int from = old_index[i];
        if (from >= 0 && from < CategoryCount)
            moved[size_t(i)] = ticks[size_t(from)];
    }
    return moved;
}

QString MoveCategoryFilter(const QString& category_filter, const QList<int>& old_index) {
    // Character 1 is the test's switch; the categories follow it.
    QString moved = category_filter;
    // The + 1 on both sides skips the switch: "0100" with old_index {1, 0, 2} becomes "0010". An
    // all-"1" mask comes out unchanged.
    for (qsizetype i = 0; i < old_index.size() && i + 1 < moved.size(); ++i) {
        const int from = old_index[i];
        if (from >= 0 && from + 1 < category_filter.size())
            moved[i + 1] = category_filter[from + 1];
    }
    return moved;
}
