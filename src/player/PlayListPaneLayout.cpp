/*
 * Shares out a list's width among its columns, giving up the less important ones when the title or
 * name column would fall below its minimum for the text size. Fixed widths come from tables,
 * artist and album from a share of the list width. The track or name column takes the rest, so the
 * columns and the scroll bar add up to the list width.
 */
#include "player/PlayListPaneLayout.h"

#include <algorithm>

namespace {

int SizeIndex(int size, int count) { return std::clamp(size, 1, count) - 1; }

}  // namespace

PlayListColumns AdjustPlaylistColumnWidths(int list_width, int scroll_bar, int icon_width, int text_size,
                                           int icon_size) {
    static constexpr int kSeq[] = {38, 42, 42, 50, 50};
    static constexpr int kTrack[] = {210, 220, 230, 240, 250};
    static constexpr int kTime[] = {50, 55, 57, 71, 71};
    static constexpr int kSeqLabel[] = {10, 13, 13, 16, 17};
    static constexpr int kLedLeft[] = {19, 31, 43};
    const int t = SizeIndex(text_size, 5);
    const int w = list_width, s = scroll_bar, i = 2 * icon_width;
    int q = kSeq[t];
    const int min_track = kTrack[t];
    int time = kTime[t];
    const int a = int(w * 0.4414);
    int artist = a / 2;
    int album = a - artist;
    // Time goes first, then album. At width 600, scroll bar 17, icon 16 and text size 1 the need
    // is 38 + 32 + 264 + 210 + 50 + 17 = 611, so time goes; the remaining 561 fit, and track gets
    // 249.
    if (q + i + a + min_track + time + s > w) {
        time = 0;
        if (q + i + a + min_track + s > w) {
            artist = int(w * 0.3283);
            album = 0;
        }
        if (q + i + artist + min_track + s > w) q = 0;
        // Leaves q out because it is already 0 whenever this holds: the test above it would have
        // failed by even more.
        if (i + artist + min_track + s > w) {
            artist = int(w * 0.22);
            if (i + artist + min_track + s > w) artist = 0;
        }
    }
    PlayListColumns c;
    c.icon = i;
    c.seq_no = q;
    c.artist = artist;
    c.album = album;
    c.time = time;
    c.track = w - (q + i + artist + album + time + s);
    c.led_left = kLedLeft[SizeIndex(icon_size, 3)];
    c.seq_no_left = 16 * std::clamp(icon_size, 1, 3) + kSeqLabel[t];
    c.artist_left = q + i + 6;
    c.album_left = q + i + artist + 6;
    c.track_left = q + i + artist + album + 6;
    c.time_left = q + i + artist + album + c.track - 15;
    return c;
}

SavedListColumns AdjustSavedListColumnWidths(int list_width, int scroll_bar, int text_size, int icon_size,
                                             int tracks_label_width, int time_label_width) {
    static constexpr int kTracks[] = {38, 42, 42, 50, 50};
    static constexpr int kTime[] = {62, 69, 71, 89, 91};
    static constexpr int kName[] = {134, 142, 148, 158, 160};
    const int t = SizeIndex(text_size, 5);
    const int w = list_width, s = scroll_bar;
    SavedListColumns c;
    c.tracks = kTracks[t];
    c.time = kTime[t];
    if (c.tracks + kName[t] + c.time + s > w) c.time = 0;
    // Time needs no place in this sum, since it has been dropped whenever this holds.
    if (c.tracks + kName[t] + s > w) c.tracks = 0;
    c.name = w - c.tracks - c.time - s;
    c.name_left = icon_size >= 2 ? 28 : 20;
    c.tracks_left = w - c.time - s - tracks_label_width + 8;
    c.time_left = w - s - time_label_width - 6;
    return c;
}
