/*
 * Converts between list rows and slider positions, and derives a slider's range from a list's
 * scroll state.
 */
#include "mainwindow/skin/ListSliderRules.h"

#include <algorithm>

SliderSetup SetupSlider(ListScrollInfo info, int row_height) {
    const int page = std::max(1, info.page);
    if (info.maximum < page)
        return {};
    // The largest top row still fills a page: maximum 99, page 10 and height 17 give row 90 and
    // position 90 x 17 x 20 = 30600.
    const int max = SliderPosition(info.maximum - page + 1, row_height);
    return {true, max, std::min(max, SliderPosition(info.position, row_height)), info.position};
}

int SliderRow(int position, int row_height) { return row_height > 0 ? position / 20 / row_height : 0; }

int SliderPosition(int row, int row_height) { return row * row_height * 20; }
