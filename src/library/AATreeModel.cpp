/*
 * Keeps the artist/album tree as one flat list in display order and works out what each node
 * shows. SetNodes links every entry to its artist's index, and expansion is stored only on that
 * artist entry, so the album nodes follow it. GetNodeData reads a node's caption and row range
 * from the records at each call, and NodeFace walks that range to choose the icon, count and time.
 * Indexes and the selection hold only until the next SetNodes or Clear.
 */
#include "library/AATreeModel.h"

#include "library/RecordFields.h"
#include "library/RecordText.h"
#include "library/TrackAvailability.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A range field as a row of the table; fallback for anything else.
int RangeRow(const LibraryRecords& records, int row, int n, int fallback) {
    // Anything that is not a number, is negative or lies past the table gives the fallback, so a
    // result can be used as a row directly.
    const std::optional<qint64> value = ParseIntField(FieldView(records.At(row), n));
    if (!value || *value < 0 || *value >= records.Count())
        return fallback;
    return int(*value);
}

}  // namespace

int TrackStatusToIcon(int status) {
    switch (status) {
    case TrackOnFixedDrive: return 8;
    case TrackOnline: return 35;
    case TrackOnlineAndCached: return 36;
    case TrackCachedOnly: return 37;
    default: return 26;
    }
}

int GroupIcon(int in_view, int size, int state) {
    if (in_view <= 0 || size <= 0)
        return NoListIcon;
    // The fill runs from 0 to 7 by integer division: 3 of 10 rows in state 1 give 1 + 9 + 2 = 12.
    // A full group in state 3 gives 35, still below LoadedTrackIcon.
    return 1 + 9 * state + (7 * in_view / size);
}

void AATreeModel::SetNodes(const QList<ViewNode>& nodes) {
    nodes_.clear();
    nodes_.reserve(nodes.size());
    int artist = -1;
    for (const ViewNode& node : nodes) {
        // An album that comes before any artist is made its own artist, so the artist index is
        // valid for every entry.
        if (node.level == 0 || artist < 0)
            artist = int(nodes_.size());
        nodes_.append(Entry{node, artist, false});
    }
    selected_ = -1;
}

void AATreeModel::Clear() {
    nodes_.clear();
    selected_ = -1;
}

int AATreeModel::ArtistOf(int i) const {
    return (i >= 0 && i < Count()) ? nodes_[i].artist : -1;
}

AANodeData AATreeModel::GetNodeData(int i) const {
    AANodeData data;
    if (i < 0 || i >= Count() || records_.IsEmpty())
        return data;
    const ViewNode& node = nodes_[i].node;
    // The records were checked for being empty above; otherwise the upper bound would be -1 and
    // clamp undefined.
    const int row = std::clamp(node.row, 0, records_.Count() - 1);
    const QString& line = records_.At(row);
    data.level = node.level;
    const bool album = node.level == 1;
    data.caption = GetField(line, album ? Field::Album : Field::AlbumArtist);
    // A damaged range field falls back to the node's own row, so the group shrinks towards that
    // row.
    data.first = RangeRow(records_, row, album ? Field::AlbFi : Field::ArtFi, row);
    data.last = RangeRow(records_, row, album ? Field::AlbLi : Field::ArtLi, row);
    if (data.last < data.first)
        data.last = data.first;
    return data;
}

bool AATreeModel::IsExpanded(int i) const {
    const int artist = ArtistOf(i);
    return artist >= 0 && nodes_[artist].expanded;
}

void AATreeModel::SetExpanded(int i, bool expanded) {
    const int artist = ArtistOf(i);
    if (artist >= 0)
        nodes_[artist].expanded = expanded;
}

void AATreeModel::SetAllExpanded(bool expanded) {
    for (Entry& entry : nodes_)
        entry.expanded = expanded;
}

QList<int> AATreeModel::VisibleNodes() const {
    QList<int> visible;
    // The level test comes first, so artists show even when collapsed.
    for (int i = 0; i < Count(); ++i)
        if (nodes_[i].node.level == 0 || nodes_[nodes_[i].artist].expanded)
            visible.append(i);
    return visible;
}

void AATreeModel::Select(int i) {
    selected_ = (i >= 0 && i < Count()) ? i : -1;
    // An album must have its artist expanded or the selected node would not be among the visible
    // ones.
    if (selected_ >= 0 && nodes_[selected_].node.level == 1)
        SetExpanded(selected_, true);
}

int AATreeModel::Find(int level, int row) const {
    for (int i = 0; i < Count(); ++i)
        if (nodes_[i].node.level == level && nodes_[i].node.row == row)
            return i;
    return -1;
}

int AATreeModel::Reselect(int level, int row) const {
    if (IsEmpty())
        return -1;
    const int same = Find(level, row);
    if (same >= 0)
        return same;
    // The old row may have left the view. The first node of either level past it is taken, so the
    // selection stays near its former place.
    for (int i = 0; i < Count(); ++i)
        if (nodes_[i].node.row > row)
            return i;
    return 0;
}

int AATreeModel::FirstAlbumAtOrAbove(int row) const {
    for (int i = 0; i < Count(); ++i)
        if (nodes_[i].node.level == 1 && nodes_[i].node.row >= row)
            return i;
    return -1;
}

AANodeFace AATreeModel::NodeFace(int i, int loaded_row, bool view_edit_mode) const {
    AANodeFace face;
    if (i < 0 || i >= Count())
        return face;
    const AANodeData data = GetNodeData(i);
    bool some_available = false;
    bool some_neither = false;
    bool some_removable = false;
    for (int row = data.first; row <= data.last; ++row) {
        const QString& line = records_.At(row);
        // Rows outside the view add nothing to count, time or state, yet they still count in the
        // group size that sets the icon's fill.
        if (FieldView(line, Field::ViewMark) != QLatin1String("1"))
            continue;
        ++face.count;
        face.time_ms += std::llabs(GetTrimmedTime(line));
        const bool cached = IsCached(records_, row);
        const bool online = IsOnline(records_, row);
        if (cached || online)
            some_available = true;
        else
            some_neither = true;
        // Drive type "3" stands for a fixed drive here; a cached row is not counted whatever its
        // drive.
        if (!cached && FieldView(line, Field::DrvType) != QLatin1String("3"))
            some_removable = true;
    }
    // The order decides: nothing available gives 2 before any other test, and a row that is
    // neither cached nor online gives 1 even if others are on removable drives.
    const int state = !some_available ? 2 : some_neither ? 1 : some_removable ? 3 : 0;
    face.icon = GroupIcon(face.count, data.last - data.first + 1, state);
    // The loaded track's icon replaces the group icon only if that row is itself in view, and
    // never in view edit mode.
    if (!view_edit_mode && loaded_row >= data.first && loaded_row <= data.last
        && FieldView(records_.At(loaded_row), Field::ViewMark) == QLatin1String("1"))
        face.icon = LoadedTrackIcon;
    return face;
}
