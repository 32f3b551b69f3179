#pragma once
// Column widths and header positions of the play list and the saved-list pane,
// from the list width, the system scroll bar's width and the text and icon sizes.
// Pure functions; all lengths in pixels.

struct PlayListColumns {
    int icon = 0, seq_no = 0, artist = 0, album = 0, track = 0, time = 0, key = 0;
    // Left ends of the header labels; a label shows only while its column is wider than 0.
    int led_left = 0, seq_no_left = 0, artist_left = 0, album_left = 0, track_left = 0, time_left = 0;
};

// list_width W, scroll_bar S, icon_width (one icon; the icon column is twice it),
// text_size 1 to 5 and icon_size 1 to 3 (others are taken as the nearest).
PlayListColumns AdjustPlaylistColumnWidths(int list_width, int scroll_bar, int icon_width, int text_size,
                                           int icon_size);

struct SavedListColumns {
    int name = 0, tracks = 0, time = 0;
    int name_left = 0, tracks_left = 0, time_left = 0;
};

// The label widths place the "Tracks" and "Time" labels.
SavedListColumns AdjustSavedListColumnWidths(int list_width, int scroll_bar, int text_size, int icon_size,
                                             int tracks_label_width, int time_label_width);
