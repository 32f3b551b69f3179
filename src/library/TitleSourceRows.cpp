/*
 * Decides which source buttons a row has, which one shows pressed for a stored value, and how the
 * three file-name part buttons share their columns. PressedSource leaves the range check to
 * SourceOffered and takes its fallback from a default-constructed TitleSources.
 */
#include "library/TitleSourceRows.h"

bool SourceOffered(int row, int source) {
    if (source < 1 || source > TitleSourceCount || row < 0 || row >= TitleSourceRowCount)
        return false;
    if (row == 2)
        return source != 2;
    if (row == 3)
        return source != 2 && source != 3;
    return true;
}

int& RowSource(TitleSources& sources, int row) {
    switch (row) {
    case 0: return sources.AlbumArtistField;
    case 1: return sources.TrackArtistField;
    case 2: return sources.AlbumTitleField;
    default: return sources.TrackTitleField;
    }
}

int RowSource(const TitleSources& sources, int row) {
    // The cast only lets both overloads share one switch; nothing is written through the
    // reference.
    return RowSource(const_cast<TitleSources&>(sources), row);
}

int PressedSource(int row, int value) {
    // Row 2 with value 2 gives 3, the default of AlbumTitleField.
    return SourceOffered(row, value) ? value : RowSource(TitleSources{}, row);
}

std::array<int, 3> PartButtonWidths(const QString& delimiter1, const QString& delimiter2) {
    std::array<int, 3> widths{PartButtonWidth, PartButtonWidth, PartButtonWidth};
    if (delimiter2.isEmpty()) {
        widths[1] = PartButtonWidth + PartColumnStep;
        widths[2] = 0;
    }
    // Must follow the delimiter2 step, whose merged width it builds on: both empty gives 193, 0,
    // 0; only delimiter1 empty gives 121, 0, 49.
    if (delimiter1.isEmpty()) {
        widths[0] = widths[1] + PartColumnStep;
        widths[1] = 0;
    }
    return widths;
}

QString TitleSourcesLogLine(const TitleSources& sources) {
    return QStringLiteral("\tAlbum Artist Field = %1, Track Artist Field = %2, Album Title Field = %3, "
                          "Track Title Field = %4, Delimiter 1 = <%5>, Delimiter 2 = <%6>")
        .arg(sources.AlbumArtistField)
        .arg(sources.TrackArtistField)
        .arg(sources.AlbumTitleField)
        .arg(sources.TrackTitleField)
        .arg(sources.Delimiter1, sources.Delimiter2);
}
