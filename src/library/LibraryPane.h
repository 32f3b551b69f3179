#pragma once
// The library pane's behaviour without widgets: loading the current view into
// the artist/album tree and the track list, the clicks and keys of both lists
// as commands, the delayed album highlight, the whole-view command and the
// statistics line. The window draws what the two models hold and forwards
// the user's actions here. User-interface thread only.
#include "library/AATreeModel.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryFilter.h"
#include "library/MessageDialog.h"
#include "library/PlayListTarget.h"
#include "library/TrackListModel.h"

#include "library/Rgb.h"
#include <QString>
#include <functional>

// Colours of LibraryStatusLED after a view load.
inline constexpr Rgb ViewLoadedLed = MakeRgb(0, 255, 0);
inline constexpr Rgb FilterOnLed = MakeRgb(0xB0, 0x8C, 0xF2);    // Windows value 0xF28CB0
inline constexpr Rgb ViewEditLed = MakeRgb(0xFF, 0x80, 0x00);    // Windows value 0x0080FF

// Counted by the view load; the view time is the sum of the absolute played
// lengths of the in-view rows (every row in view-edit mode).
struct LibraryStats {
    int artists = 0;
    int albums = 0;
    int tracks = 0;
    qint64 view_time_ms = 0;
};

// The statistics line: "<n> Artist", "<n> Album", "<n> Track", each followed
// by "s  " (by two blanks alone for 1), then "Time = " and the view time
// (7 digits); without the album part in track-artist mode.
QString LibraryStatsText(const LibraryStats& stats, bool track_artist_mode);

// The whole-view question for a view time and in-view count; empty when the
// view is 10 whole hours or shorter, so nothing is asked.
QString WholeViewQuestion(qint64 view_time_ms, int tracks);

// The album highlight waits this many tenth-second ticks after a track selection.
inline constexpr int HighlightDelayTicks = 4;
// DialogUsers slot of the whole-view question.
inline constexpr int WholeViewDialogSlot = 2;

class LibraryPane {
public:
    // What the pane asks of the rest of the program; each may be empty.
    struct Hooks {
        // An album's cover is to show (the cover display's countdown 4); row is
        // the album node's row.
        std::function<void(int row)> ShowCover;
        // The artist/album editor on ClickedTreeNode.
        std::function<void()> OpenArtistAlbumEditor;
        // The track editor on EditedRecordIndex, caller caption and number text.
        std::function<void(const QString& caller, const QString& number)> DisplayTrackInfo;
        // Library editing locked by lock-down.
        std::function<bool()> EditingLocked;
        // The current view's caption as CurrentViewBtn shows it.
        std::function<QString()> CurrentViewCaption;
        // A view load wrote the filter result into the view and switched the
        // filter off: its on/off button is to repaint.
        std::function<void()> FilterSwitchedOff;
    };

    // db and dialog must outlive the pane; play_list may be null (no play list
    // yet: the play-list commands then do nothing).
    LibraryPane(LibraryDatabase& db, MessageDialog& dialog, PlayListTarget* play_list = nullptr,
                LibraryFilterSettings& filter = LibraryFilter);

    void SetPlayList(PlayListTarget* play_list) { play_list_ = play_list; }
    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    void SetDisplayTrackInfo(decltype(Hooks::DisplayTrackInfo) hook) { hooks_.DisplayTrackInfo = std::move(hook); }
    void SetShowCover(decltype(Hooks::ShowCover) hook) { hooks_.ShowCover = std::move(hook); }
    void SetEditingLocked(decltype(Hooks::EditingLocked) hook) { hooks_.EditingLocked = std::move(hook); }

    AATreeModel& Tree() { return tree_; }
    const AATreeModel& Tree() const { return tree_; }
    TrackListModel& Tracks() { return tracks_; }
    const TrackListModel& Tracks() const { return tracks_; }
    const LibraryStats& Stats() const { return stats_; }
    Rgb LibraryLed() const { return led_; }
    LibraryFilterSettings& Filter() { return filter_; }
    const LibraryFilterSettings& Filter() const { return filter_; }

    // The view shown (0..31).
    int CurrentView = 0;
    // [Display] AAExpanded: the tree stays fully expanded.
    bool AAExpanded = false;
    // View-edit mode: the lists show every record, marked whether it is in the
    // current view, and icon clicks and Space put tracks into the view or out
    // of it instead of touching the play list. Off at start; a view load
    // applies a change.
    bool ViewEditMode = false;
    // The lock-down lets a double click (or Shift+Enter) on a track play it.
    bool TrackDoubleClickAllowed = true;

    // What the editors are given (set by the lists' clicks).
    int EditedRecordIndex = -1;
    QString EditorCallerList;
    int TrackListRow = -1;
    int ClickedTreeNode = -1;

    // Rebuilds both lists for CurrentView and the filter on an open database,
    // keeping the selections; false, with both lists empty, when the table is empty.
    bool LoadView();
    // Empties the tree, the list and the statistics.
    void ClearAATreeView();
    void ClearTrackList();

    AANodeData GetNodeData(int node) const { return tree_.GetNodeData(node); }
    // Row of the track loaded on the player; -1 when none.
    int LoadedRow() const;
    AANodeFace NodeFace(int node) const;
    TrackRowFace RowFace(int list_row) const;

    // Lists the in-view tracks of a node (every track in view-edit mode), at
    // most MaxTrackListRows; with clear the list is emptied first.
    void LoadTrackListAA(int node, bool clear);
    // The node whose tracks are listed; -1 when none.
    int ListedNode() const { return listed_node_; }
    void WriteTrackListHeader(const QString& text, const QString& second);

    qint64 GetTotalViewTime() const;
    // The statistics' view time again, after a played length changed.
    void UpdateViewTime() { stats_.view_time_ms = GetTotalViewTime(); }
    QString ShowLibraryStats() const { return LibraryStatsText(stats_, db_.State().TrackArtistMode); }

    // A node chosen by a click (on_icon: on its icon) or Space: an album shows
    // its cover; an artist off its icon expands or collapses unless AAExpanded;
    // a node not listed is listed.
    void ArtistOrAlbumSelected(int node, bool on_icon);
    // Appends (or with replace: clears the play list, stops the track and then
    // adds) the in-view records of the node's range under its caption.
    void AddAAItemToPlaylist(int node, bool replace);
    void RemoveAAItemFromPlaylist(int node);
    // View-edit mode: the node's rows all leave the current view when any is
    // in it, else all enter it.
    void ToggleArtistInView(int node);

    // Mouse and keys of the tree on a node.
    void TreeLeftClick(int node, bool on_icon, bool shift);
    void TreeRightClick(int node, bool on_icon);
    void TreeEnter(int node, bool shift);
    // Space (with_modifier: Shift, Alt or Ctrl held).
    void TreeSpace(int node, bool with_modifier);
    // Toggles AAExpanded and expands or collapses every node.
    void ArtistHeadingClick();

    // Mouse and keys of the track list on list row i.
    void TrackLeftClick(int i, bool on_icon);
    void TrackRightClick(int i, bool on_icon);
    void TrackEnter(int i, bool shift);
    void TrackSpace(int i);
    // A double click on list row i plays its track at once, unless the
    // lock-down forbids it.
    void TrackListDblClick(int i);
    // The list got the focus: its first row is selected when none is.
    void TrackListEnter();
    // Selects list row i and starts the album highlight countdown.
    void TrackListSelectItem(int i);
    // Switches the list between title order and table order.
    void TrackListHeaderClick() { tracks_.ToggleOrder(); }

    // One tenth-second tick of the player timer: runs HiLiteTracksAlbum when
    // the countdown reaches 0. True when it ran.
    bool HighlightTick();
    void CancelHighlight() { highlight_countdown_ = 0; }
    bool HighlightPending() const { return highlight_countdown_ > 0; }
    // Selects the first album node at or above the selected track's field 8
    // and shows its cover. Returns the node, -1 when none.
    int HiLiteTracksAlbum();

    // The whole-view command (CurrentViewBtn, left button).
    void CurrentViewBtnMouseUp(bool shift);

private:
    bool InView(int row) const;
    QString ViewCaption() const;

    LibraryDatabase& db_;
    MessageDialog& dialog_;
    PlayListTarget* play_list_;
    LibraryFilterSettings& filter_;
    Hooks hooks_;
    AATreeModel tree_;
    TrackListModel tracks_;
    LibraryStats stats_;
    Rgb led_ = LibraryLedRed;
    int listed_node_ = -1;
    int highlight_countdown_ = 0;
};
