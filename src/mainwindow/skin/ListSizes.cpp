/*
 * Looks up fixed sizes for stored settings, with the default branches catching any unlisted
 * number; RowHeightOrDefault replaces only 0 and passes every other height through.
 */
#include "mainwindow/skin/ListSizes.h"

ListTextSizes ListTextSizesFor(int list_text_size) {
    switch (list_text_size) {
    case 1: return {8, 9, 55};
    case 3: return {10, 11, 72};
    case 4: return {12, 12, 66};
    case 5: return {13, 13, 70};
    default: return {9, 10, 62};
    }
}

int MarqueeTextIndex(int player_text_size) {
    switch (player_text_size) {
    case 1: return 10;
    case 2: return 11;
    case 3: return 12;
    case 4: return 14;
    default: return 0;
    }
}

int RowHeightOrDefault(int v_scroll_increment) { return v_scroll_increment == 0 ? 17 : v_scroll_increment; }
