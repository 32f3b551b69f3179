#pragma once
// The arithmetic of the skinned list scroll bars: a slider position counts
// twentieths of a pixel, position = top row x row height x 20. Plain functions;
// any thread.

// A list's vertical scroll information: the last row (rows - 1), the rows a
// page shows, and the top row.
struct ListScrollInfo {
    int maximum = 0;
    int page = 0;
    int position = 0;
};

// Tag2 of the four sliders and the repeat codes of their scroll buttons.
enum class SliderNo { AASlider = 1, TrackSlider = 3, PlayListSlider = 4, SavedListSlider = 5 };

struct SliderSetup {
    bool shown = false;  // false: the whole list fits, the bar hides
    int max = 0;
    int position = 0;
    int tag = 0;         // the top row shown
};
// The page counts as at least 1; a maximum below the page hides the slider.
SliderSetup SetupSlider(ListScrollInfo info, int row_height);

// The top row a slider position shows (integer division).
int SliderRow(int position, int row_height);
// The slider position of a top row.
int SliderPosition(int row, int row_height);
