#pragma once
// The library's shared change state: what is pending after record changes.
// Plain values, read and written by the library's functions and the timers.

struct LibraryChangeState {
    // Seconds to the automatic save; 20 after each change, 0 = nothing pending.
    int SaveCountdown = 0;
    // The next SortDatabase sorts.
    bool SortRequested = false;
    // A field 1 to 4 changed: the next SortDatabase checks the order and sorts
    // only when rows are out of order.
    bool OrderCheckRequested = false;
    // A record of the current view changed: the view is to be reloaded.
    bool ViewReloadPending = false;
    bool DatabaseOpen = false;
    // Browsing by track artist: fields 1 and 16 of records are swapped.
    bool TrackArtistMode = false;
    // A view got a new name or place this run; every later close saves.
    bool ViewNamesChanged = false;
};
