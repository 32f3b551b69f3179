#pragma once
// The boxes of the library filter window as plain values, and the step from the
// boxes to the filter settings that "Filter View" stores. No widgets.
#include "library/CategoryList.h"
#include "library/LibraryFilter.h"

#include <QList>
#include <QString>
#include <array>

struct FilterBoxes {
    QString words;  // as typed
    QString year;
    bool artists = false;
    bool albums = false;
    bool tracks = true;
    bool comments = false;
    bool year_on = false;
    bool online_only = true;
    bool entire_library = true;  // else "Current View"
    bool select_all = false;
    bool select_none = false;
    std::array<bool, CategoryCount> categories{};
    std::array<bool, 3> tempo{};     // slow, moderate, fast
    std::array<bool, 3> loudness{};  // soft, moderate, loud
    bool operator==(const FilterBoxes&) const = default;
};

// What the window keeps between its openings: the words as typed (kept at every
// close) and the ticks of the category, tempo and loudness boxes (kept by "Filter
// View"). Lives for the run.
struct FilterWindowMemory {
    QString words_text;
    std::array<bool, CategoryCount> categories{};
    std::array<bool, 3> tempo{};
    std::array<bool, 3> loudness{};
};

// The boxes as the window shows them on opening.
FilterBoxes BoxesForShowing(const LibraryFilterSettings& filter, const FilterWindowMemory& memory);

// The settings "Filter View" stores: the words upper-cased and trimmed, a trailing
// then a leading "*" taken off as the wildcards; the year cut before its first "*" or
// "?"; the masks of the category, tempo and loudness boxes ("1" for all when all or
// none are ticked). FilterOn is false (the filter switch then turns it on);
// ReplaceView and AddToView are kept from current.
LibraryFilterSettings FilterSettingsFromBoxes(const FilterBoxes& boxes, const LibraryFilterSettings& current);

// One character per box behind a first "0", or all "1" (one more than the boxes)
// when all or none are ticked.
template <size_t N>
QString FilterMask(const std::array<bool, N>& ticks) {
    size_t ticked = 0;
    for (bool tick : ticks)
        ticked += tick ? 1 : 0;
    if (ticked == 0 || ticked == N)
        return QString(qsizetype(N) + 1, QLatin1Char('1'));
    QString mask(QLatin1Char('0'));
    for (bool tick : ticks)
        mask += QLatin1Char(tick ? '1' : '0');
    return mask;
}

// "Clear Filter": empties the words and the year, unticks the overrides, the year
// and every category, tempo and loudness box, selects "Current View" and ticks
// "Online Tracks Only". The four "Search for" boxes keep their ticks.
void ClearFilterBoxes(FilterBoxes& boxes);

// The category lines after box captions changed: each line is the box's trimmed
// caption with "&&" back to "&" (empty: "zzzz"), a TAB and the old line's last two
// characters.
QStringList CategoryLinesFromCaptions(const QStringList& captions, const QStringList& old_lines);

// After SortCategories moved the categories (old_index[i]: the old place of the
// category now at i), the ticks and the category mask move with them.
std::array<bool, CategoryCount> MoveCategoryTicks(const std::array<bool, CategoryCount>& ticks,
                                                  const QList<int>& old_index);
QString MoveCategoryFilter(const QString& category_filter, const QList<int>& old_index);
