#pragma once
// Library views: membership flags (field 11), the computed "No Catg." view,
// the model part of a view load (which rows are in view and which tree nodes
// they give), view-edit toggling and the artist-mode switch. The window shows
// what these return. User-interface thread only.
#include "library/LibraryDatabase.h"
#include "library/LibraryFilter.h"

#include <QList>
#include <QString>
#include <optional>

// Field 11 or 12: the flag of view or category index (0-based) is set.
// A character missing from a short field counts as not set.
bool FlagSet(QStringView flags, int index);
// The flags with character index+1 replaced by c, padded with "0" when short.
QString WithFlag(const QString& flags, int index, QChar c);

// A view whose name, upper-cased, is "NO CATG." or "NO GENRE": its members
// are recomputed at every load.
bool IsComputedView(const QString& name);

// Sets view v of every record to "1" exactly when field 12 holds no "1".
void MarkNoCategoryView(LibraryDatabase& db, int v);

// Some row of first..last (clamped to the table) has field 17 "1", or
// view-edit mode is on.
bool AnyTrackInView(const LibraryRecords& records, int first, int last, bool view_edit_mode);

// One node of the artist/album tree: level 0 an artist, 1 an album; row is
// the first row of its group (the node's data).
struct ViewNode {
    int level = 0;
    int row = 0;
    bool operator==(const ViewNode&) const = default;
};

// What a view load found.
struct LoadedView {
    // Artist nodes in table order, each followed by its album nodes.
    QList<ViewNode> nodes;
    int artists = 0;
    int albums = 0;
    // Rows with field 17 "1"; every row in view-edit mode.
    int tracks = 0;
    // ReplaceView or AddToView was applied: the filter went off.
    bool filter_switched_off = false;
};

// The model part of loading view v on an open database: clears
// ViewReloadPending; recomputes a computed view; sorts when requested; runs
// TestTrack on every row and sets field 17 ("1" on a pass, else "0"); builds
// the tree nodes from the group ranges (fields 6-9), leaving out albums that
// are empty or "! No Album Name". After a ReplaceView or AddToView load the
// two flags are cleared, FilterOn goes off and SaveCountdown is 20.
// nullopt, and nothing touched, when the table is empty.
std::optional<LoadedView> LoadView(LibraryDatabase& db, int v, bool view_edit_mode,
                                   LibraryFilterSettings& filter = LibraryFilter);

// View-edit mode's toggle of one row in view v: field 17 and the view's flag
// both become "1" when field 17 was not "1", else "0". Returns the new state.
bool ToggleTrackSelectedStatus(LibraryDatabase& db, int row, int v);

// Swaps fields 1 and 16 of every record whose field 16 is not empty, under
// a busy-cursor slot.
void SwapArtistsInDB(LibraryDatabase& db);

// Switches between album-artist and track-artist browsing: when the mode
// changes, the artists are swapped, a sort is requested and the mode
// buttons are told to repaint (the caller reloads the view). False when the
// mode already was the one asked for.
bool SetTrackArtistMode(LibraryDatabase& db, bool track_artist_mode);

// The message when a right click would open an editor that lock-down disabled.
void DisplayEditDisabledMessage(LibraryStatusView& view);
