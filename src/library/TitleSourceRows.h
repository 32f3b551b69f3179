#pragma once
// The title-source rows of the search-paths window: which sources each row offers,
// how wide the file-name part buttons are for the delimiters given, and the log line
// of the chosen sources. Plain values, no widgets.
#include "library/TitleSources.h"

#include <QString>
#include <array>

inline constexpr int TitleSourceRowCount = 4;  // album artist, track artist, album title, track title
inline constexpr int TitleSourceCount = 6;
// Width of a file-name part button, and the step from one part's column to the next.
inline constexpr int PartButtonWidth = 49;
inline constexpr int PartColumnStep = 72;

// Whether row (0..3) has a button for source (1..6): the album-title row has none
// for source 2, the track-title row none for sources 2 and 3.
bool SourceOffered(int row, int source);
// The row's setting in sources.
int& RowSource(TitleSources& sources, int row);
int RowSource(const TitleSources& sources, int row);
// The source whose button shows pressed for a stored value: the value when the row
// offers it, else the row's default.
int PressedSource(int row, int value);

// Widths of the buttons of file-name parts 4, 5 and 6: a part whose delimiter is
// empty merges with the next one, its button covering both (0: covered, not shown).
std::array<int, 3> PartButtonWidths(const QString& delimiter1, const QString& delimiter2);

// The event-log line of a search's sources (after a TAB).
QString TitleSourcesLogLine(const TitleSources& sources);
