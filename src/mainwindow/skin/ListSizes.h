#pragma once
// The text and icon size tables of the four lists and the marquees. Plain
// functions; any thread.

// Size indexes of the font table for a ListTextSize (1 to 5; any other value
// as the default 2): the lists, their headers, and the time column's width.
struct ListTextSizes {
    int list = 0;
    int header = 0;
    int time_column = 0;
    // The current-view button takes the list index, at most 10; the library
    // statistics at most 9; the album time column 1.25 times the time column.
    int CurrentViewButton() const { return list < 10 ? list : 10; }
    int LibraryStats() const { return list < 9 ? list : 9; }
    int AlbumTimeColumn() const { return time_column * 5 / 4; }
};
ListTextSizes ListTextSizesFor(int list_text_size);

// The marquees' size index of a PlayerTextSize: 1 10, 2 11, 3 12, 4 14, else 0.
int MarqueeTextIndex(int player_text_size);

// The row height the lists use: a stored 0 counts as 17.
int RowHeightOrDefault(int v_scroll_increment);
