#pragma once
// The artist/album tree of the library pane without its widget: artist nodes
// (level 0) each followed by its album nodes (level 1), a node's data the
// first row of its group, which artists are expanded, the selected node, and
// what each node draws (icon, in-view count, time) from the group ranges and
// the in-view marks (field 17). User-interface thread only.
#include "library/LibraryRecords.h"
#include "library/LibraryViews.h"

#include <QList>
#include <QString>

// List icons: 0 none; 1 + 9 * state + fill for a group; 38 the loaded track.
inline constexpr int NoListIcon = 0;
inline constexpr int LoadedTrackIcon = 38;
inline constexpr int ListIconCount = 39;
// Play-list state icons: 0 none, 1 played, 2 playing.
inline constexpr int StateIconCount = 3;

// The icon of an availability status (TrackAvailabilityStatus): 1 gives 8,
// 2 gives 35, 3 gives 36, 4 gives 37, anything else 26.
int TrackStatusToIcon(int status);

// What GetNodeData gives: artist nodes field 1 and fields 6 and 7 of the
// node's row, album nodes field 2 and fields 8 and 9.
struct AANodeData {
    QString caption;
    int level = 0;
    int first = 0;
    int last = 0;
};

// What a node draws.
struct AANodeFace {
    int icon = NoListIcon;
    // In-view rows of the range.
    int count = 0;
    // Sum of their absolute played lengths.
    qint64 time_ms = 0;
};

// The group icon: 0 when in_view is 0, else 1 + 9 * state + (7 * in_view / size).
// state 2: none of the in-view rows is cached or online; 1: some is neither;
// 3: some is not cached and not on a fixed drive; 0 otherwise.
int GroupIcon(int in_view, int size, int state);

class AATreeModel {
public:
    // records must outlive the model.
    explicit AATreeModel(const LibraryRecords& records) : records_(records) {}

    // Takes the nodes of a view load; every artist starts collapsed, nothing
    // is selected.
    void SetNodes(const QList<ViewNode>& nodes);
    void Clear();

    int Count() const { return int(nodes_.size()); }
    bool IsEmpty() const { return nodes_.isEmpty(); }
    // i must lie in 0..Count()-1.
    const ViewNode& Node(int i) const { return nodes_[i].node; }
    // The artist node of node i (itself for an artist).
    int ArtistOf(int i) const;
    // Node i's data; a damaged range is clamped to the table.
    AANodeData GetNodeData(int i) const;

    bool IsExpanded(int i) const;
    // Expands or collapses the artist of node i.
    void SetExpanded(int i, bool expanded);
    void SetAllExpanded(bool expanded);
    // The nodes shown, top first: every artist and the albums of the expanded ones.
    QList<int> VisibleNodes() const;

    // The selected node, -1 when none.
    int Selected() const { return selected_; }
    // Selects node i (-1: none) and expands its artist when i is an album.
    void Select(int i);
    // The node with this level and row; -1 when none.
    int Find(int level, int row) const;
    // After a view load: the node with level and row, else the first node whose
    // row is above row, else the first node; -1 for an empty tree.
    int Reselect(int level, int row) const;
    // The first album node whose row is at or above row; -1 when none.
    int FirstAlbumAtOrAbove(int row) const;

    // What node i draws. loaded_row: the row of the track on the player, -1
    // when none or not in the table.
    AANodeFace NodeFace(int i, int loaded_row, bool view_edit_mode) const;

private:
    struct Entry {
        ViewNode node;
        int artist = 0;
        bool expanded = false;
    };
    const LibraryRecords& records_;
    QList<Entry> nodes_;
    int selected_ = -1;
};
