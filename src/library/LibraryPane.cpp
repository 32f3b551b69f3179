/*
 * Runs the artist and album tree and the track list beside it, and turns clicks and keys on them
 * into playlist, editor or view-membership actions. Both lists refer to records by row number, so
 * LoadView refills them together and restores the selection from remembered rows. A tree node
 * stands for a range of rows, which is what goes to the track list or the playlist. In view edit
 * mode the same icons change a record's membership of the current view instead. The playlist and
 * the hooks may be absent, so each is tested before use.
 */
#include "library/LibraryPane.h"

#include "library/BusySlot.h"
#include "library/LibraryViews.h"
#include "library/RecordFields.h"
#include "library/RecordText.h"
#include "library/TextHelpers.h"

#include <cstdlib>

namespace {

constexpr qsizetype kViewTimePart = 4096;

// The two trailing spaces part one count from the next; only 1 takes the singular, so 0 gives "0
// Tracks".
QString Counted(int n, const char* word) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(word) +
           (n == 1 ? QStringLiteral("  ") : QStringLiteral("s  "));
}

}  // namespace

QString LibraryStatsText(const LibraryStats& stats, bool track_artist_mode) {
    QString text = Counted(stats.artists, "Artist");
    if (!track_artist_mode)
        text += Counted(stats.albums, "Album");
    text += Counted(stats.tracks, "Track");
    return text + QStringLiteral("Time = ") + SecsToTimeStr(stats.view_time_ms / 1000, 7);
}

// An empty text means that no question is needed. Hours are cut to whole ones, so the question
// first appears at 11 full hours (39600000 ms), not just past 10.
QString WholeViewQuestion(qint64 view_time_ms, int tracks) {
    const qint64 hours = view_time_ms / 3600000;
    if (hours <= 10)
        return QString();
    // Larger views are reckoned at fewer tracks a second: 3000 tracks give 16 seconds, 3001 give
    // 21 and 6001 give 60.
    const int seconds = tracks < 3001 ? tracks / 180 : tracks < 6001 ? tracks / 140 : tracks / 100;
    return QStringLiteral("You are about to add more than ") + QString::number(hours) +
           QStringLiteral(" hours of music ") + QStringLiteral("to the Playlist. This may take up to ") +
           QString::number(seconds) + QStringLiteral(" seconds to do.") + QStringLiteral("\r\r") +
           QStringLiteral("Continue ?");
}

LibraryPane::LibraryPane(LibraryDatabase& db, MessageDialog& dialog, PlayListTarget* play_list,
                         LibraryFilterSettings& filter)
    : db_(db), dialog_(dialog), play_list_(play_list), filter_(filter), tree_(db.Records()),
      tracks_(db.Records()) {}

// Rows out of range, -1 among them, are simply not in the view.
bool LibraryPane::InView(int row) const {
    return row >= 0 && row < db_.Records().Count()
           && FieldView(db_.Records().At(row), Field::ViewMark) == QLatin1String("1");
}

QString LibraryPane::ViewCaption() const {
    if (hooks_.CurrentViewCaption)
        return hooks_.CurrentViewCaption();
    return db_.ViewNames().value(CurrentView);
}

// The two node numbers are reset along with the tree, because they index the nodes just dropped.
void LibraryPane::ClearAATreeView() {
    tree_.Clear();
    listed_node_ = -1;
    ClickedTreeNode = -1;
}

void LibraryPane::ClearTrackList() {
    tracks_.Clear();
    tracks_.SetHeader(QString());
    TrackListRow = -1;
}

bool LibraryPane::LoadView() {
    BusySlot busy;
    // The selection is remembered by level and record row, not by node or list position, as those
    // are numbered afresh by the load.
    const int selected = tree_.Selected();
    const int kept_level = selected >= 0 ? tree_.Node(selected).level : -1;
    const int kept_row = selected >= 0 ? tree_.Node(selected).row : -1;
    const int kept_record = tracks_.RecordAt(tracks_.Selected());
    led_ = LibraryLedRed;
    db_.StatusView().SetLibraryStatusLED(led_);
    ClearAATreeView();
    ClearTrackList();
    stats_ = LibraryStats{};
    highlight_countdown_ = 0;

    // The "::" is needed to reach the free function, which this method's name hides. FilterOn is
    // read only after the call, since the result can report that the filter was switched off. On
    // failure the lists stay empty, the counts zero and led_ red.
    const std::optional<LoadedView> view = ::LoadView(db_, CurrentView, ViewEditMode, filter_);
    if (!view)
        return false;
    tree_.SetNodes(view->nodes);
    stats_.artists = view->artists;
    stats_.albums = view->albums;
    stats_.tracks = view->tracks;
    if (view->filter_switched_off && hooks_.FilterSwitchedOff)
        hooks_.FilterSwitchedOff();

    if (kept_level >= 0)
        tree_.Select(tree_.Reselect(kept_level, kept_row));
    else
        tree_.Select(tree_.IsEmpty() ? -1 : 0);
    if (AAExpanded)
        tree_.SetAllExpanded(true);

    // A filter result lists the tracks of the whole tree, not of one node. Only artist nodes
    // (level 0) are walked, as their ranges take in their albums; the first call clears the list
    // and the others add to it.
    if (filter_.FilterOn) {
        bool first = true;
        for (int i = 0; i < tree_.Count(); ++i) {
            if (tree_.Node(i).level != 0)
                continue;
            LoadTrackListAA(i, first);
            first = false;
        }
        // No single node is listed now, so a click on whichever node comes first or last still
        // loads its own tracks.
        listed_node_ = -1;
    } else if (tree_.Selected() >= 0) {
        LoadTrackListAA(tree_.Selected(), true);
    }
    const int again = kept_record >= 0 ? tracks_.FirstAtOrAbove(kept_record) : -1;
    tracks_.Select(again >= 0 ? again : 0);

    // Written after the tracks are in, as it shows their number, and replaces the header the first
    // LoadTrackListAA call wrote.
    if (filter_.FilterOn)
        tracks_.SetHeader(QStringLiteral("View = ") + ViewCaption() +
                          QStringLiteral(" :  Filter Result = ") + QString::number(tracks_.Count()) +
                          QStringLiteral(" Tracks"));
    stats_.view_time_ms = GetTotalViewTime();
    // Edit mode takes precedence over the filter in the choice of colour.
    led_ = ViewEditMode ? ViewEditLed : filter_.FilterOn ? FilterOnLed : ViewLoadedLed;
    db_.StatusView().SetLibraryStatusLED(led_);
    return true;
}

// The loaded track is held by key and looked up at each call, because a sort changes row numbers.
// No playlist, no loaded track and an unknown key all give -1.
int LibraryPane::LoadedRow() const {
    if (!play_list_)
        return -1;
    const QString key = play_list_->LoadedTrackKey();
    return key.isEmpty() ? -1 : db_.FindRecordByKey(key);
}

AANodeFace LibraryPane::NodeFace(int node) const {
    return tree_.NodeFace(node, LoadedRow(), ViewEditMode);
}

TrackRowFace LibraryPane::RowFace(int list_row) const {
    return tracks_.RowFace(list_row, LoadedRow(), ViewEditMode);
}

void LibraryPane::LoadTrackListAA(int node, bool clear) {
    if (node < 0 || node >= tree_.Count())
        return;
    tracks_.SetTableOrder();
    // A full list ends the call only when adding; with clear set, the list is emptied first.
    if (!clear && tracks_.IsFull())
        return;
    if (clear) {
        tracks_.Clear();
        tracks_.SetHeader(QString());
    }
    const AANodeData data = tree_.GetNodeData(node);
    // While the nodes of a filter result are being added, the header is left alone, or each artist
    // would overwrite it.
    if (clear || !filter_.FilterOn) {
        // Only an album node (level 1) needs the artist as the second text.
        const QString artist =
            data.level == 1 ? GetField(db_.Records().At(tree_.Node(node).row), Field::AlbumArtist) : QString();
        WriteTrackListHeader(data.caption, artist);
    }
    // The node's range covers its whole group in the table, so rows outside the view are left out
    // here. Edit mode shows them too, as they could not be added to the view otherwise.
    for (int row = data.first; row <= data.last && !tracks_.IsFull(); ++row)
        if (ViewEditMode || InView(row))
            tracks_.Append(row);
    listed_node_ = node;
}

void LibraryPane::WriteTrackListHeader(const QString& text, const QString& second) {
    tracks_.SetHeader(TrackListHeaderText(text, second, filter_.FilterOn));
}

qint64 LibraryPane::GetTotalViewTime() const {
    // Read once into a local, so the function run over the lines depends on this copy and not on
    // the pane.
    const bool every_record = ViewEditMode;
    return db_.Records().SumOverLines(kViewTimePart, [every_record](const QString& line) -> qint64 {
        // One scan for the mark and the times.
        const RecordFieldScan fields(line, 25);
        // In edit mode each record counts, otherwise only those marked for the view. A negative
        // time counts by its size and does not reduce the sum.
        return every_record || fields.Field(Field::ViewMark) == QLatin1String("1") ? std::llabs(GetTrimmedTime(fields))
                                                                                     : 0;
    });
}

void LibraryPane::ArtistOrAlbumSelected(int node, bool on_icon) {
    if (node < 0 || node >= tree_.Count())
        return;
    const ViewNode& n = tree_.Node(node);
    if (n.level == 1) {
        // An album shows its cover, while a click on an artist's text opens or closes the node. An
        // icon click leaves the node as it is, and so does the state in which all nodes are
        // expanded.
        if (hooks_.ShowCover)
            hooks_.ShowCover(n.row);
    } else if (!on_icon && !AAExpanded) {
        tree_.SetExpanded(node, !tree_.IsExpanded(node));
    }
    // Clicking the node already listed keeps the track list, with its selection, as it is.
    if (node != listed_node_)
        LoadTrackListAA(node, true);
}

void LibraryPane::AddAAItemToPlaylist(int node, bool replace) {
    if (!play_list_ || node < 0 || node >= tree_.Count())
        return;
    const AANodeData data = tree_.GetNodeData(node);
    play_list_->SetAppendMode(!replace);
    if (replace) {
        play_list_->ClearPlayList();
        play_list_->StopPlayingCurrentTrack();
    }
    // Passes the node's full row range; no InView test is made on this side.
    play_list_->AddItemsToPlayList(data.caption, data.first, data.last, 0);
}

void LibraryPane::RemoveAAItemFromPlaylist(int node) {
    if (!play_list_ || node < 0 || node >= tree_.Count())
        return;
    const AANodeData data = tree_.GetNodeData(node);
    play_list_->RemoveItemsFromPlayList(data.caption, data.first, data.last);
}

// Switches the node as a whole: if any track is in the view, all are taken out, otherwise all are
// put in. Marks 1, 0, 0 thus become 0, 0, 0, and a second call makes them 1, 1, 1.
void LibraryPane::ToggleArtistInView(int node) {
    if (!ViewEditMode || node < 0 || node >= tree_.Count())
        return;
    const AANodeData data = tree_.GetNodeData(node);
    bool any = false;
    for (int row = data.first; row <= data.last && !any; ++row)
        any = InView(row);
    const QChar flag = any ? QLatin1Char('0') : QLatin1Char('1');
    for (int row = data.first; row <= data.last; ++row) {
        // Read for each row, since the flags of the other views differ between records and must be
        // kept.
        const QString views = GetField(db_.Records().At(row), Field::LibraryViews);
        db_.SetRecordField(row, WithFlag(views, CurrentView, flag), Field::LibraryViews);
        // The mark of the loaded view is changed with the membership flag, because InView and the
        // view time read the mark.
        db_.SetRecordField(row, QString(flag), Field::ViewMark);
    }
}

void LibraryPane::TreeLeftClick(int node, bool on_icon, bool shift) {
    if (node < 0 || node >= tree_.Count())
        return;
    // A highlight still waiting from the track list would otherwise move the tree selection away
    // from this node a moment later.
    CancelHighlight();
    ClickedTreeNode = node;
    tree_.Select(node);
    ArtistOrAlbumSelected(node, on_icon);
    if (!on_icon)
        return;
    // Outside edit mode, shift on the icon replaces the playlist instead of adding to it.
    if (ViewEditMode)
        ToggleArtistInView(node);
    else
        AddAAItemToPlaylist(node, shift);
}

void LibraryPane::TreeRightClick(int node, bool on_icon) {
    if (node < 0 || node >= tree_.Count())
        return;
    CancelHighlight();
    ClickedTreeNode = node;
    tree_.Select(node);
    // The icon works even while editing is locked; the lock concerns only the editor. A missing
    // EditingLocked hook counts as not locked.
    if (on_icon)
        RemoveAAItemFromPlaylist(node);
    else if (hooks_.EditingLocked && hooks_.EditingLocked())
        DisplayEditDisabledMessage(db_.StatusView());
    else if (hooks_.OpenArtistAlbumEditor)
        hooks_.OpenArtistAlbumEditor();
}

void LibraryPane::TreeEnter(int node, bool shift) { AddAAItemToPlaylist(node, shift); }

void LibraryPane::TreeSpace(int node, bool with_modifier) {
    if (ViewEditMode) {
        ToggleArtistInView(node);
        return;
    }
    // Without a modifier the key acts like a click on the node's text, with a modifier like a
    // click on the heading.
    if (with_modifier)
        ArtistHeadingClick();
    else
        ArtistOrAlbumSelected(node, false);
}

void LibraryPane::ArtistHeadingClick() {
    BusySlot busy;
    // The state outlives this tree: LoadView expands the next one by it, and ArtistOrAlbumSelected
    // leaves single nodes alone while it is set.
    AAExpanded = !AAExpanded;
    tree_.SetAllExpanded(AAExpanded);
}

void LibraryPane::TrackLeftClick(int i, bool on_icon) {
    // RecordAt turns the list position into a table row; a negative row means there is no track
    // there and ends the handler.
    const int record = tracks_.RecordAt(i);
    if (record < 0 || !on_icon)
        return;
    if (ViewEditMode) {
        ToggleTrackSelectedStatus(db_, record, CurrentView);
    } else if (play_list_) {
        play_list_->SetAppendMode(true);
        play_list_->AddItemsToPlayList(GetField(db_.Records().At(record), Field::Track), record, record, 1);
    }
}

void LibraryPane::TrackRightClick(int i, bool on_icon) {
    const int record = tracks_.RecordAt(i);
    if (record < 0)
        return;
    if (on_icon) {
        if (play_list_)
            play_list_->RemoveItemsFromPlayList(GetField(db_.Records().At(record), Field::Track), record, record);
    } else if (hooks_.EditingLocked && hooks_.EditingLocked()) {
        DisplayEditDisabledMessage(db_.StatusView());
    } else {
        // Set before the hook is called, so that the editor it opens can find the record. The text
        // passed on counts from 1: list entry 0 is given as "1 ".
        EditedRecordIndex = record;
        EditorCallerList = QStringLiteral("Tracklist");
        TrackListRow = i;
        if (hooks_.DisplayTrackInfo)
            hooks_.DisplayTrackInfo(EditorCallerList, QString::number(i + 1) + QLatin1Char(' '));
    }
}

void LibraryPane::TrackEnter(int i, bool shift) {
    const int record = tracks_.RecordAt(i);
    if (record < 0 || ViewEditMode || !play_list_)
        return;
    // Goes through the double-click handler, so TrackDoubleClickAllowed governs this key as well.
    if (shift) {
        TrackListDblClick(i);
    } else {
        play_list_->SetAppendMode(true);
        play_list_->AddItemsToPlayList(GetField(db_.Records().At(record), Field::Track), record, record, 1);
    }
}

void LibraryPane::TrackSpace(int i) {
    const int record = tracks_.RecordAt(i);
    if (record >= 0 && ViewEditMode)
        ToggleTrackSelectedStatus(db_, record, CurrentView);
}

void LibraryPane::TrackListDblClick(int i) {
    const int record = tracks_.RecordAt(i);
    if (record >= 0 && play_list_ && TrackDoubleClickAllowed)
        play_list_->PlayTrackNow(record);
}

void LibraryPane::TrackListEnter() {
    // An existing selection is kept; only a list without one gets its first entry selected.
    if (tracks_.Selected() < 0 && tracks_.Count() > 0)
        TrackListSelectItem(0);
}

void LibraryPane::TrackListSelectItem(int i) {
    tracks_.Select(i);
    // The selection is read back instead of trusting i, so nothing is started when no entry ended
    // up selected.
    if (tracks_.Selected() < 0)
        return;
    TrackListRow = tracks_.Selected();
    // Each new selection starts the wait again, so moving quickly through the list brings up only
    // the album of the entry where it stops.
    highlight_countdown_ = HighlightDelayTicks;
}

// True only on the tick that does the highlighting: from a countdown of 3, two calls give false
// and the third gives true. After that it stays idle until the next selection.
bool LibraryPane::HighlightTick() {
    if (highlight_countdown_ <= 0)
        return false;
    if (--highlight_countdown_ > 0)
        return false;
    HiLiteTracksAlbum();
    return true;
}

int LibraryPane::HiLiteTracksAlbum() {
    const int record = tracks_.RecordAt(tracks_.Selected());
    if (record < 0 || record >= db_.Records().Count())
        return -1;
    const std::optional<qint64> first_album = ParseIntField(FieldView(db_.Records().At(record), Field::AlbFi));
    // Starts from the album's first row as stored in the record, or from the record's own row when
    // that field does not hold a number.
    const int node = tree_.FirstAlbumAtOrAbove(first_album ? int(*first_album) : record);
    if (node < 0)
        return -1;
    // Selects in the tree directly and not through ArtistOrAlbumSelected, which would reload the
    // track list and lose the track selection that led here.
    if (tree_.Selected() != node)
        tree_.Select(node);
    if (hooks_.ShowCover)
        hooks_.ShowCover(tree_.Node(node).row);
    return node;
}

void LibraryPane::CurrentViewBtnMouseUp(bool shift) {
    if (tree_.IsEmpty()) {
        db_.StatusView().ShowTempMessage(
            QStringLiteral("No tracks in this Library View to add to Playlist"), 4, 0,
            MsgAlign::Centre, InfoMsg);
        return;
    }
    const QString question = WholeViewQuestion(stats_.view_time_ms, stats_.tracks);
    if (!question.isEmpty()) {
        const int answer = dialog_.ShowMessageDialog(question, MsgAlign::Centre, DialogConfirm,
                                                     ButtonYes | ButtonNo, WholeViewDialogSlot, true);
        // Any answer other than Yes or OK leaves the playlist untouched.
        if (answer != DialogYes && answer != DialogOk)
            return;
    }
    if (!play_list_)
        return;
    // The range is the whole table, not just the rows of the view, and is handed on without a test
    // of the view mark.
    const int last = db_.Records().Count() - 1;
    if (!shift) {
        play_list_->SetAppendMode(true);
        // Without shift the view is added to the playlist, in edit mode too. With shift it
        // replaces the playlist and starts playing, but in edit mode shift does nothing.
        play_list_->AddItemsToPlayList(ViewCaption(), 0, last, 0);
    } else if (!ViewEditMode) {
        play_list_->ClearPlayList();
        play_list_->SetResetCurrentEntry(true);
        play_list_->SetAppendMode(false);
        play_list_->AddItemsToPlayList(ViewCaption(), 0, last, 0);
        play_list_->PlayNextTrack();
    }
}
