/*
 * Edits a queue of library record keys and keeps its numbers, texts, icons, totals and status
 * colour in step with it. An edit opens a Hold, marks what it touches and works on lines_; when
 * the outermost Hold closes, the view hears of the whole change once, then of any selection wish.
 * A new line starts as a bare key: RefreshPlayListLine fills it from its record,
 * InsertPlayListNumbers numbers it, and GetPlayListStats derives the panel texts. Since numbers
 * are written from line positions, the lines are put in sequence order before a renumbering.
 */
#include "player/PlayList.h"

#include "library/BusySlot.h"
#include "library/LibraryDatabase.h"
#include "library/RecordFields.h"
#include "library/RecordLists.h"
#include "library/TempMessages.h"
#include "library/TextHelpers.h"
#include "player/PlayListText.h"

#include <QDateTime>
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace {

// A number text that does not parse counts as 0, which puts that line ahead of those numbered from
// 1.
int SeqNo(const PlayListEntry& entry) { return ParseInt(entry.seq_no).value_or(0); }

}  // namespace

PlayList::PlayList(LibraryDatabase& db, PlayListTracks& tracks, PlayListPlayer& player,
                   QString user_folder)
    : db_(db), tracks_(tracks), player_(player), user_folder_(std::move(user_folder)) {}

// Nested holds only count down here; the notices go out when the outermost one ends, so a method
// may call other editing methods without sending half-done states to the view.
PlayList::Hold::~Hold() {
    if (--list_.hold_ > 0) return;
    // Compares counts only, so a pure reorder leaves the flag as it was.
    if (list_.Count() != list_.count_at_hold_) list_.PlayListChanged = true;
    // The marks are taken out and reset before any handler runs, so a handler that edits the list
    // again starts a fresh hold with clean marks.
    const bool moved = std::exchange(list_.lines_moved_, false);
    const int first = std::exchange(list_.changed_first_, -1);
    const int last = std::exchange(list_.changed_last_, -1);
    // Moved lines outrank a marked range, since the range's indexes may no longer fit the lines.
    if (moved) {
        if (list_.lines_changed_) list_.lines_changed_();
    } else if (first >= 0 && list_.line_changed_) {
        list_.line_changed_(first, last);
    }
    // After the notices: a reset view would drop a selection made before it.
    const int request = std::exchange(list_.selection_request_, NoSelectionRequest);
    // A requested line is checked against the count once more, because lines may have gone after
    // ShowLine within the same change.
    if (request == SelectNoneRequest) {
        if (list_.clear_selection_) list_.clear_selection_();
    } else if (request >= 0 && request < list_.Count() && list_.show_line_) {
        list_.show_line_(request);
    }
}

// Widens one range to cover every marked line: marks on 7 and then 3 give 3 to 7, with the lines
// between included. Invalid lines are ignored, so callers may pass Count() - 1 for an empty list.
void PlayList::MarkLine(int line) {
    if (line < 0 || line >= Count()) return;
    changed_first_ = changed_first_ < 0 ? line : std::min(changed_first_, line);
    changed_last_ = std::max(changed_last_, line);
}

// Either handler may be empty; it is tested before each call.
void PlayList::SetChangeHandlers(std::function<void()> lines_changed,
                                 std::function<void(int first, int last)> line_changed) {
    lines_changed_ = std::move(lines_changed);
    line_changed_ = std::move(line_changed);
}

void PlayList::SetSelectionHandlers(std::function<void(int line)> show_line,
                                    std::function<void()> clear_selection) {
    show_line_ = std::move(show_line);
    clear_selection_ = std::move(clear_selection);
}

// Only records the wish. The local Hold delivers it at once when no other change is open,
// otherwise at the end of the outer one.
void PlayList::ShowLine(int line) {
    Hold hold(*this);
    if (line >= 0 && line < Count()) selection_request_ = line;
}

void PlayList::ClearSelection() {
    Hold hold(*this);
    selection_request_ = SelectNoneRequest;
}

// The seed is set once and not renewed per fill, so successive fills continue one repeatable
// sequence.
void PlayList::FixRandomSeed(quint32 seed) {
    random_.seed(seed);
    seed_fixed_ = true;
}

bool PlayList::InView(int row) const { return GetField(db_.Records().At(row), Field::ViewMark) == QLatin1String("1"); }

void PlayList::ShowMessage(const QString& text, int seconds) {
    ShowTempMessage(text, seconds, 0, MsgAlign::Centre, InfoMsg);
}

// Number, texts and icon stay unset until the line is refreshed and numbered.
void PlayList::AppendLine(const QString& key, int state) {
    PlayListEntry entry;
    entry.key = key;
    entry.state = state;
    lines_.append(entry);
}

// Checks neither the row nor the line limit; both are up to the caller.
int PlayList::AddItemToPlayList(int row) {
    Hold hold(*this);
    MarkLines();
    AppendLine(GetField(db_.Records().At(row), Field::DbKey), NotPlayedState);
    return 1;
}

// Works on a list in sequence order, appends at the end and numbers just the new lines. AppendMode
// merely picks the message here: no lines are cleared, and the flag returns to true once something
// was added.
int PlayList::AddItemsToPlayList(const QString& name, int first, int last, int count) {
    Hold hold(*this);
    MarkLines();
    if (Count() >= PlayListLimit) {
        ShowTempMessage(QStringLiteral("Playlist is full - nothing added"), 3, 0, MsgAlign::Centre,
                        ErrorMsg);
        return 0;
    }
    BusySlot busy;
    const QString adding = "Adding " + Quoted(name) + " to playlist.";
    ShowMessage(AppendMode ? adding : "Playlist cleared.\r" + adding, TempMsgForever);
    // New lines are numbered from their position, so the old ones must stand in sequence order
    // first; otherwise a header sort would mix the two orders.
    SortBySeqNo();

    first = std::max(first, 0);
    last = std::min(last, db_.Records().Count() - 1);
    const int first_new = Count();
    // When the room left is smaller than count, the list is filled to the limit with random picks.
    // With 19950 lines and count 100 there is room for 50, so 50 are drawn. A count of 0 does not
    // come here, as at least one place is free; it takes rows in order until the limit.
    if (PlayListLimit - Count() < count) {
        // Drawing only among the records in view keeps the fill from spinning
        // on a range that has few or none of them.
        QList<int> candidates;
        for (int row = first; row <= last; ++row)
            if (InView(row)) candidates.append(row);
        if (!candidates.isEmpty()) {
            if (!seed_fixed_) random_.seed(quint32(QDateTime::currentMSecsSinceEpoch()));
            std::uniform_int_distribution<int> pick(0, int(candidates.size()) - 1);
            // Picks are not taken out of the candidates, so one record can be added several times.
            while (Count() < PlayListLimit) {
                AddItemToPlayList(candidates[pick(random_)]);
                RefreshPlayListLine(Count() - 1);
            }
        }
    } else {
        for (int row = first; row <= last && Count() < PlayListLimit; ++row) {
            if (!InView(row)) continue;
            AddItemToPlayList(row);
            RefreshPlayListLine(Count() - 1);
        }
    }
    InsertPlayListNumbers(first_new, -1);

    if (Count() > first_new) {
        // After the end was reached, the current line becomes the last old one, so the first new
        // line comes right after it; in a list that was empty this gives -1.
        if (EndOfPlayList) CurrentEntry = first_new - 1;
        EndOfPlayList = false;
        ShowMessage(AppendMode ? Quoted(name) + "  added to playlist."
                               : "Replaced playlist with " + Quoted(name) + '.',
                    2);
        AppendMode = true;
    } else {
        // The "Adding" text would otherwise stay up for good.
        ClearTempMessage();
    }
    GetPlayListStats();
    return Count() - first_new;
}

void PlayList::RemoveItemsFromPlayList(const QString& name, int first, int last) {
    Hold hold(*this);
    MarkLines();
    BusySlot busy;
    first = std::max(first, 0);
    last = std::min(last, db_.Records().Count() - 1);
    QList<bool> marked(Count(), false);
    bool shown = false;
    for (int row = last; row >= first; --row) {
        if (!InView(row)) continue;
        const QString key = GetField(db_.Records().At(row), Field::DbKey);
        for (int line = Count() - 1; line >= 0; --line) {
            // A marked line is passed over, so a second record with the same key takes the next
            // earlier line.
            if (marked[line] || lines_[line].key != key) continue;
            marked[line] = true;
            if (!shown) {
                ShowMessage("Removing " + Quoted(name) + " from playlist.", TempMsgForever);
                shown = true;
            }
            break;
        }
    }
    for (int line = Count() - 1; line >= 0; --line) {
        if (!marked[line]) continue;
        lines_.removeAt(line);
        if (CurrentEntry >= line) --CurrentEntry;
    }
    // Numbering while a header sort is in force would turn that display order into the sequence
    // order.
    SortBySeqNo();
    InsertPlayListNumbers(0, -1);
    if (shown) ClearTempMessage();
    GetPlayListStats();
}

// A negative row, as from a failed key search, counts as offline without asking tracks_.
int PlayList::TrackStatusToIcon(int row) const {
    if (row < 0) return OfflineIcon;
    switch (tracks_.AvailabilityStatus(row)) {
    case 1: return FixedDriveIcon;
    case 2: return OnlineIcon;
    case 3: return OnlineCachedIcon;
    case 4: return CachedOnlyIcon;
    default: return OfflineIcon;
    }
}

// A line whose record is not found keeps its old texts and changes only its icon, so it stays
// readable.
void PlayList::RefreshPlayListLine(int line) {
    Hold hold(*this);
    MarkLine(line);
    if (line < 0 || line >= Count()) return;
    PlayListEntry& entry = lines_[line];
    const int row = db_.FindRecordByKey(entry.key);
    if (row < 0) {
        entry.image = OfflineIcon;
        return;
    }
    // A refresh can therefore start caching, unlike RefreshPlayListOnlineStatus, which only reads
    // the status.
    tracks_.CheckPreCache(row);
    const QString& record = db_.Records().At(row);
    entry.image = TrackStatusToIcon(row);
    entry.artist = tracks_.Artist(row);
    entry.album = GetField(record, Field::Album);
    entry.title = AlbumColumnShown ? tracks_.TrackNoAndTitle(row) : GetField(record, Field::Track);
    // The sign carries the trimmed mark and the size the length: -185000 ms gives "~" followed by
    // the text for 185 seconds.
    const qint64 ms = tracks_.TrimmedTime(row);
    entry.time = (ms < 0 ? QStringLiteral("~") : QString()) + SecsToTimeStr(std::abs(ms) / 1000, 4);
}

void PlayList::RefreshPlayListDisplay() {
    Hold hold(*this);
    // Marking both ends covers the whole list in one notice.
    MarkLine(0);
    MarkLine(Count() - 1);
    for (int line = 0; line < Count(); ++line)
        RefreshPlayListLine(line);
    GetPlayListStats();
}

void PlayList::RefreshPlayListOnlineStatus() {
    Hold hold(*this);
    MarkLine(0);
    MarkLine(Count() - 1);
    for (PlayListEntry& entry : lines_)
        entry.image = TrackStatusToIcon(db_.FindRecordByKey(entry.key));
    SetPLStatusLED();
}

// Judges by the icons stored in the lines, so these must be refreshed first; an icon not yet set
// counts as offline. Three local lines and one online give PLLedAvailable, three local and one
// offline PLLedSomeOffline.
Rgb PlayList::SetPLStatusLED() {
    int local = 0, online = 0, offline = 0;
    for (const PlayListEntry& entry : lines_) {
        switch (entry.image) {
        case FixedDriveIcon:
        case OnlineCachedIcon:
        case CachedOnlyIcon: ++local; break;
        case OnlineIcon: ++online; break;
        default: ++offline; break;
        }
    }
    if (lines_.isEmpty())
        led_ = PLLedEmpty;
    else if (local == Count())
        led_ = PLLedAllLocal;
    else if (offline == 0)
        led_ = PLLedAvailable;
    else if (local + online > 0)
        led_ = PLLedSomeOffline;
    else
        led_ = PLLedAllOffline;
    return led_;
}

void PlayList::InsertPlayListNumbers(int first, int count) {
    first = std::max(first, 0);
    const int end = count < 0 ? Count() : std::min(Count(), first + count);
    Hold hold(*this);
    MarkLine(first);
    MarkLine(end - 1);
    for (int line = first; line < end; ++line)
        lines_[line].seq_no = QString::number(line + 1);
}

// Lines without a record count as tracks but add no time. Milliseconds are summed before the
// division, so fractions are kept: two tracks of 1500 ms make 3 seconds, not 2.
void PlayList::GetPlayListStats() {
    track_count_text_ = QString::number(Count());
    qint64 total_ms = 0;
    for (const PlayListEntry& entry : lines_) {
        const int row = db_.FindRecordByKey(entry.key);
        if (row >= 0) total_ms += std::abs(tracks_.TrimmedTime(row));
    }
    total_secs_ = total_ms / 1000;
    DisplayTotalPlayListTime();
    SetPLStatusLED();
}

void PlayList::DisplayTotalPlayListTime() {
    total_time_text_ = SecsToTimeStr(total_secs_, 8);
    short_msg_text_ = "Playlist  " + total_time_text_;
}

// A start past the end gives -1, which lets a caller continue with line + 1 after a hit on the
// last line.
int PlayList::LocateItemInPlayList(int start, const QString& key) const {
    for (int line = std::max(start, 0); line < Count(); ++line)
        if (lines_[line].key == key) return line;
    return -1;
}

// The search goes on behind each hit, so it ends even when both keys are equal. Artist, title and
// the other texts wait for a refresh.
void PlayList::ReplaceKey(const QString& old_key, const QString& new_key) {
    Hold hold(*this);
    for (int line = LocateItemInPlayList(0, old_key); line >= 0; line = LocateItemInPlayList(line + 1, old_key)) {
        lines_[line].key = new_key;
        MarkLine(line);
    }
}

// Moves the lines alone; SortLines is the variant that carries CurrentEntry and other indexes
// along.
void PlayList::SortBySeqNo() {
    Hold hold(*this);
    MarkLines();
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](const PlayListEntry& a, const PlayListEntry& b) { return SeqNo(a) < SeqNo(b); });
    PlayListInSeqOrder = true;
}

QList<int> PlayList::SortLines(const std::function<bool(const PlayListEntry&, const PlayListEntry&)>& less,
                               QList<int> follow) {
    Hold hold(*this);
    MarkLines();
    QList<int> order(Count());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(lines_[a], lines_[b]); });
    QList<int> new_index(Count());
    QList<PlayListEntry> sorted;
    sorted.reserve(Count());
    for (int i = 0; i < Count(); ++i) {
        new_index[order[i]] = i;
        sorted.append(lines_[order[i]]);
    }
    lines_ = std::move(sorted);
    if (CurrentEntry >= 0 && CurrentEntry < Count()) CurrentEntry = new_index[CurrentEntry];
    for (int& line : follow)
        if (line >= 0 && line < Count()) line = new_index[line];
    return follow;
}

// Splits the lines into selected and remaining ones and puts the selected block back in at one
// place. With lines A to E, dropping B and C on E leaves A, D, E, where E has index 2, and gives
// A, D, B, C, E.
QList<int> PlayList::MovePlayListLines(QList<int> selected, int target, bool target_is_index) {
    Hold hold(*this);
    selected.erase(std::remove_if(selected.begin(), selected.end(),
                                  [this](int line) { return line < 0 || line >= Count(); }),
                   selected.end());
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    if (selected.isEmpty()) return selected;
    MarkLines();
    BusySlot busy;
    // The anchor and the current line are followed as line positions through each step.
    int anchor = !target_is_index && target >= 0 && target < Count() ? target : -1;
    // The anchor rides along as the last element, so one sort follows everything. It must be taken
    // off again before the selection is sorted, or it could not be told apart.
    selected.append(anchor);
    selected = SortLines([](const PlayListEntry& a, const PlayListEntry& b) { return SeqNo(a) < SeqNo(b); },
                         selected);
    PlayListInSeqOrder = true;
    anchor = selected.takeLast();
    std::sort(selected.begin(), selected.end());

    const int n = int(selected.size());
    const int first = selected.first();
    const int low = std::min(target, first);
    // One past the last line whose number may change.
    const int high = std::max(target + n, selected.last() + 1);

    QList<bool> is_selected(Count(), false);
    for (int line : selected)
        is_selected[line] = true;
    // A selected anchor is no place among the remaining lines; the block then gathers at its first
    // selected line.
    if (anchor >= 0 && is_selected[anchor]) anchor = -1;
    QList<PlayListEntry> rest, moved;
    int current_rest = -1, current_moved = -1, anchor_rest = -1;
    for (int line = 0; line < Count(); ++line) {
        if (is_selected[line]) {
            if (line == CurrentEntry) current_moved = int(moved.size());
            moved.append(lines_[line]);
        } else {
            if (line == CurrentEntry) current_rest = int(rest.size());
            if (line == anchor) anchor_rest = int(rest.size());
            rest.append(lines_[line]);
        }
    }
    if (!target_is_index) target = anchor_rest >= 0 ? anchor_rest : first;
    // The position counts among the remaining lines. A block that would reach or pass the end is
    // appended: target 3 with two of five lines goes behind the remaining three.
    const int at = target + n < Count() ? std::max(target, 0) : int(rest.size());
    lines_ = rest.mid(0, at) + moved + rest.mid(at);
    // A current line outside the block moves by the block's size only if it stands at or behind
    // the insertion point.
    if (current_moved >= 0)
        CurrentEntry = at + current_moved;
    else if (current_rest >= 0)
        CurrentEntry = current_rest < at ? current_rest : current_rest + n;
    QList<int> now;
    for (int i = 0; i < n; ++i)
        now.append(at + i);
    const int from = std::max(std::min(low, at), 0);
    InsertPlayListNumbers(from, std::max(high, at + n) - from);
    return now;
}

int PlayList::DeleteTrackBtnClick(QList<int> selected) {
    Hold hold(*this);
    MarkLines();
    selected.erase(std::remove_if(selected.begin(), selected.end(),
                                  [this](int line) { return line < 0 || line >= Count(); }),
                   selected.end());
    if (selected.isEmpty()) return -1;
    BusySlot busy;
    // Follow the selected lines through the sort by their sequence position.
    QList<int> order(Count());
    std::iota(order.begin(), order.end(), 0);
    // The same stable order as in SortBySeqNo, so this mapping matches the sort that follows.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return SeqNo(lines_[a]) < SeqNo(lines_[b]); });
    QList<int> new_index(Count());
    for (int i = 0; i < Count(); ++i)
        new_index[order[i]] = i;
    SortBySeqNo();
    for (int& line : selected)
        line = new_index[line];
    std::sort(selected.begin(), selected.end());
    // A line listed twice would otherwise cost a second, unselected line.
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());

    int first_deleted = -1, last_deleted = -1;
    for (int i = 0; i < selected.size(); ++i) {
        const int line = selected[i] - i;  // earlier deletions moved it up
        lines_.removeAt(line);
        if (CurrentEntry >= line) --CurrentEntry;
        if (first_deleted < 0) first_deleted = line;
        last_deleted = line;
    }
    int select = -1;
    if (!lines_.isEmpty()) {
        // The line that moved into the last gap is selected, or the new last line if the end was
        // deleted.
        select = std::min(last_deleted, Count() - 1);
        // From the first gap on, so no two lines share a number.
        InsertPlayListNumbers(first_deleted, -1);
    }
    GetPlayListStats();
    return select;
}

void PlayList::ClearPlayList() {
    Hold hold(*this);
    MarkLines();
    lines_.clear();
    PlayListInSeqOrder = true;
}

// Leaves CurrentEntry as it is and only raises ResetCurrentEntry.
void PlayList::ClearPlayListBtnClick() {
    Hold hold(*this);
    MarkLines();
    ClearPlayList();
    ResetCurrentEntry = true;
    ShowMessage(QStringLiteral("Playlist cleared"), 2);
    GetPlayListStats();
}

// Turns the lines into tab-separated work texts, sorts these by artist and title, brings them back
// into sequence order and rebuilds the list from key and state. Texts and icons are then read
// anew.
void PlayList::NoDupsButtonClick() {
    Hold hold(*this);
    MarkLines();
    if (Count() < 2) return;
    BusySlot busy;
    SortBySeqNo();
    const bool many = Count() > 500;
    if (many) ShowMessage(QStringLiteral("Removing duplicate tracks from playlist"), TempMsgForever);

    // Index, artist and title under one separator, key, state.
    const QChar separator(0x1F);
    QStringList work;
    work.reserve(Count());
    for (int line = 0; line < Count(); ++line) {
        const PlayListEntry& entry = lines_[line];
        const int row = db_.FindRecordByKey(entry.key);
        // The line's own title may carry a track number, which would make the same song on two
        // albums look different; it serves only when the record is not found.
        const QString title = row >= 0 ? GetField(db_.Records().At(row), Field::Track) : entry.title;
        work.append(ZeroPad(QString::number(line), 5) + '\t' + entry.artist + separator + title +
                    '\t' + entry.key + '\t' + QString::number(entry.state) + '\t');
    }
    SortByField(work, 2, true, true, false);
    // The index padded to five digits makes this text sort a numeric one: 00009 comes before
    // 00010. PlayListLimit fits in five digits.
    work.sort();

    lines_.clear();
    for (const QString& line : work) {
        AppendLine(GetField(line, 3), ParseState(GetField(line, 4)));
        RefreshPlayListLine(Count() - 1);
    }
    InsertPlayListNumbers(0, -1);
    const QString loaded = player_.LoadedTrackKey();
    // Old indexes mean nothing after the rebuild, so the current line is found by the loaded key;
    // it is -1 if no track is loaded or its key is gone.
    CurrentEntry = loaded.isEmpty() ? -1 : LocateItemInPlayList(0, loaded);
    if (CurrentEntry >= 0) {
        lines_[CurrentEntry].state = PlayingState;
        ShowLine(CurrentEntry);
    }
    if (many) ShowMessage(QStringLiteral("Duplicate tracks removed from playlist"), 2);
    GetPlayListStats();
}

QList<int> PlayList::PromoteLines(const QList<int>& selected) {
    if (selected.isEmpty() || *std::min_element(selected.begin(), selected.end()) <= 0) return selected;
    return MovePlayListLines(selected, *std::min_element(selected.begin(), selected.end()) - 1, true);
}

// The largest line decides whether there is room below, but the target comes from the smallest,
// since it counts with the selection taken out. Of six lines, 2 and 3 become 3 and 4.
QList<int> PlayList::DemoteLines(const QList<int>& selected) {
    if (selected.isEmpty() || *std::max_element(selected.begin(), selected.end()) >= Count() - 1) return selected;
    return MovePlayListLines(selected, *std::min_element(selected.begin(), selected.end()) + 1, true);
}

// Only a played line turns to not played; one marked as playing becomes played.
void PlayList::TogglePlayedStatus(int line) {
    Hold hold(*this);
    MarkLine(line);
    if (line < 0 || line >= Count()) return;
    int& state = lines_[line].state;
    state = state == PlayedState ? NotPlayedState : PlayedState;
}

void PlayList::SetState(int line, int state) {
    Hold hold(*this);
    MarkLine(line);
    if (line >= 0 && line < Count()) lines_[line].state = state;
}

// Clears played and playing marks and leaves other state values alone. An empty list counts as at
// its end; CurrentEntry is not touched.
void PlayList::ResetPlayList() {
    Hold hold(*this);
    MarkLine(0);
    MarkLine(Count() - 1);
    if (lines_.isEmpty()) {
        EndOfPlayList = true;
        return;
    }
    for (PlayListEntry& entry : lines_)
        if (entry.state == PlayedState || entry.state == PlayingState) entry.state = NotPlayedState;
    EndOfPlayList = false;
}
