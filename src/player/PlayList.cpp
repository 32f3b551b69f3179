#include "player/PlayList.h"

#include "library/BusySlot.h"
#include "library/EventLog.h"
#include "library/LibraryDatabase.h"
#include "library/RecordFields.h"
#include "library/RecordLists.h"
#include "library/TempMessages.h"
#include "library/TextHelpers.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace {

QString Quoted(const QString& name) { return '"' + name + '"'; }

QString FlagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// A state image as read from a file; anything unknown is not played.
int ParseState(const QString& text) {
    const auto value = ParseInt(text);
    if (value && (*value == PlayedState || *value == PlayingState)) return *value;
    return NotPlayedState;
}

int SeqNo(const PlayListEntry& entry) { return ParseInt(entry.seq_no).value_or(0); }

}  // namespace

PlayList::PlayList(LibraryDatabase& db, PlayListTracks& tracks, PlayListPlayer& player,
                   QString user_folder)
    : db_(db), tracks_(tracks), player_(player), user_folder_(std::move(user_folder)) {}

PlayList::Hold::~Hold() {
    if (--list_.hold_ > 0) return;
    const bool moved = std::exchange(list_.lines_moved_, false);
    const int first = std::exchange(list_.changed_first_, -1);
    const int last = std::exchange(list_.changed_last_, -1);
    if (moved) {
        if (list_.lines_changed_) list_.lines_changed_();
    } else if (first >= 0 && list_.line_changed_) {
        list_.line_changed_(first, last);
    }
    // After the notices: a reset view would drop a selection made before it.
    const int request = std::exchange(list_.selection_request_, NoSelectionRequest);
    if (request == SelectNoneRequest) {
        if (list_.clear_selection_) list_.clear_selection_();
    } else if (request >= 0 && request < list_.Count() && list_.show_line_) {
        list_.show_line_(request);
    }
}

void PlayList::MarkLine(int line) {
    if (line < 0 || line >= Count()) return;
    changed_first_ = changed_first_ < 0 ? line : std::min(changed_first_, line);
    changed_last_ = std::max(changed_last_, line);
}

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

void PlayList::ShowLine(int line) {
    Hold hold(*this);
    if (line >= 0 && line < Count()) selection_request_ = line;
}

void PlayList::ClearSelection() {
    Hold hold(*this);
    selection_request_ = SelectNoneRequest;
}

void PlayList::FixRandomSeed(quint32 seed) {
    random_.seed(seed);
    seed_fixed_ = true;
}

bool PlayList::InView(int row) const {
    return GetField(db_.Records().At(row), 17) == QLatin1String("1");
}

void PlayList::ShowMessage(const QString& text, int seconds) {
    ShowTempMessage(text, seconds, 0, MsgAlign::Centre, InfoMsg);
}

void PlayList::AppendLine(const QString& key, int state) {
    PlayListEntry entry;
    entry.key = key;
    entry.state = state;
    lines_.append(entry);
}

int PlayList::AddItemToPlayList(int row) {
    Hold hold(*this);
    MarkLines();
    AppendLine(GetField(db_.Records().At(row), 10), NotPlayedState);
    return 1;
}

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
    SortBySeqNo();

    first = std::max(first, 0);
    last = std::min(last, db_.Records().Count() - 1);
    const int first_new = Count();
    if (PlayListLimit - Count() < count) {
        // Drawing only among the records in view keeps the fill from spinning
        // on a range that has few or none of them.
        QList<int> candidates;
        for (int row = first; row <= last; ++row)
            if (InView(row)) candidates.append(row);
        if (!candidates.isEmpty()) {
            if (!seed_fixed_) random_.seed(quint32(QDateTime::currentMSecsSinceEpoch()));
            std::uniform_int_distribution<int> pick(0, int(candidates.size()) - 1);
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
        const QString key = GetField(db_.Records().At(row), 10);
        for (int line = Count() - 1; line >= 0; --line) {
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
    SortBySeqNo();
    InsertPlayListNumbers(0, -1);
    if (shown) ClearTempMessage();
    GetPlayListStats();
}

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
    tracks_.CheckPreCache(row);
    const QString& record = db_.Records().At(row);
    entry.image = TrackStatusToIcon(row);
    entry.artist = tracks_.Artist(row);
    entry.album = GetField(record, 2);
    entry.title = AlbumColumnShown ? tracks_.TrackNoAndTitle(row) : GetField(record, 4);
    const qint64 ms = tracks_.TrimmedTime(row);
    entry.time = (ms < 0 ? QStringLiteral("~") : QString()) + SecsToTimeStr(std::abs(ms) / 1000, 4);
}

void PlayList::RefreshPlayListDisplay() {
    Hold hold(*this);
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

QRgb PlayList::SetPLStatusLED() {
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

int PlayList::LocateItemInPlayList(int start, const QString& key) const {
    for (int line = std::max(start, 0); line < Count(); ++line)
        if (lines_[line].key == key) return line;
    return -1;
}

void PlayList::ReplaceKey(const QString& old_key, const QString& new_key) {
    Hold hold(*this);
    for (int line = LocateItemInPlayList(0, old_key); line >= 0; line = LocateItemInPlayList(line + 1, old_key)) {
        lines_[line].key = new_key;
        MarkLine(line);
    }
}

void PlayList::SortBySeqNo() {
    Hold hold(*this);
    MarkLines();
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](const PlayListEntry& a, const PlayListEntry& b) { return SeqNo(a) < SeqNo(b); });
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
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return SeqNo(lines_[a]) < SeqNo(lines_[b]); });
    QList<int> new_index(Count());
    for (int i = 0; i < Count(); ++i)
        new_index[order[i]] = i;
    SortBySeqNo();
    for (int& line : selected)
        line = new_index[line];
    std::sort(selected.begin(), selected.end());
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
}

void PlayList::ClearPlayListBtnClick() {
    Hold hold(*this);
    MarkLines();
    ClearPlayList();
    ResetCurrentEntry = true;
    ShowMessage(QStringLiteral("Playlist cleared"), 2);
    GetPlayListStats();
}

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
        const QString title = row >= 0 ? GetField(db_.Records().At(row), 4) : entry.title;
        work.append(ZeroPad(QString::number(line), 5) + '\t' + entry.artist + separator + title +
                    '\t' + entry.key + '\t' + QString::number(entry.state) + '\t');
    }
    SortByField(work, 2, true, true, false);
    work.sort();

    lines_.clear();
    for (const QString& line : work) {
        AppendLine(GetField(line, 3), ParseState(GetField(line, 4)));
        RefreshPlayListLine(Count() - 1);
    }
    InsertPlayListNumbers(0, -1);
    const QString loaded = player_.LoadedTrackKey();
    CurrentEntry = loaded.isEmpty() ? -1 : LocateItemInPlayList(0, loaded);
    if (CurrentEntry >= 0) {
        lines_[CurrentEntry].state = PlayingState;
        ShowLine(CurrentEntry);
    }
    if (many) ShowMessage(QStringLiteral("Duplicate tracks removed from playlist"), 2);
    GetPlayListStats();
}

int PlayList::PromoteLine(int line) {
    Hold hold(*this);
    MarkLine(line - 1);
    MarkLine(line);
    if (line <= 0 || line >= Count()) return line;
    lines_.swapItemsAt(line, line - 1);
    if (CurrentEntry == line)
        CurrentEntry = line - 1;
    else if (CurrentEntry == line - 1)
        CurrentEntry = line;
    InsertPlayListNumbers(line - 1, 2);
    return line - 1;
}

int PlayList::DemoteLine(int line) {
    if (line < 0 || line >= Count() - 1) return line;
    PromoteLine(line + 1);
    return line + 1;
}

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

QString PlayList::RestartPlayListPath() const {
    return QDir(user_folder_).filePath(QString::fromLatin1(RestartPlayListName));
}

void PlayList::SaveCurrentPlayList() {
    Hold hold(*this);
    MarkLines();
    if (lines_.isEmpty()) return;
    SortBySeqNo();
    if (EndOfPlayList) ResetPlayList();
    GetPlayListStats();
    QStringList file;
    file.reserve(Count() + 1);
    file.append(QString::number(std::max(CurrentEntry, 0)) + '\t' + total_time_text_ + '\t' +
                track_count_text_ + '\t' + FlagText(player_.RepeatOn()) + '\t' +
                FlagText(player_.ShuffleOn()) + '\t');
    for (const PlayListEntry& entry : lines_)
        file.append(entry.key + '\t' + QString::number(entry.state) + '\t');
    WriteTextLines(RestartPlayListPath(), file);
}

int PlayList::LoadPlayList(const QString& path) {
    Hold hold(*this);
    MarkLines();
    BusySlot busy;
    if (!QFileInfo(path).isFile()) return 0;
    QStringList file;
    try {
        file = ReadTextLines(path);
    } catch (const FileError& error) {
        WriteEventLog(QString::fromUtf8(error.what()));
        ShowTempMessage(QFileInfo(path).fileName() + " could not be read - see Event Log", 5, 0,
                        MsgAlign::Centre, ErrorMsg);
        return 0;
    }
    if (file.isEmpty()) return 0;

    const QString& header = file.first();
    // The stored position counts the file's lines; it is mapped onto the lines
    // actually loaded below, past any skipped keys.
    const int stored = std::max(ParseInt(GetField(header, 1)).value_or(0), 0);
    if (lines_.isEmpty()) {
        if ((GetField(header, 4) == QLatin1String("1")) != player_.RepeatOn())
            player_.RepeatBtnClick();
        if ((GetField(header, 5) == QLatin1String("1")) != player_.ShuffleOn())
            player_.ShuffleBtnClick();
    }
    const int first_new = Count();
    int pending = -1;
    for (int i = 1; i < file.size(); ++i) {
        const int position = i - 1;
        if (position == stored) pending = Count();
        const int row = db_.FindRecordByKey(GetField(file[i], 1));
        if (row < 0) continue;
        AddItemToPlayList(row);
        int state = ParseState(GetField(file[i], 2));
        if (state == PlayingState && position != stored) state = PlayedState;
        lines_.last().state = state;
    }
    EndOfPlayList = false;
    const int added = Count() - first_new;
    if (added == 0)
        PendingEntry = -1;
    else if (pending < 0 || pending >= Count())
        PendingEntry = 0;
    else
        PendingEntry = pending;
    for (int line = first_new; line < Count(); ++line)
        RefreshPlayListLine(line);
    InsertPlayListNumbers(first_new, -1);
    GetPlayListStats();
    return added;
}

bool PlayList::ResumePlaying() {
    Hold hold(*this);
    MarkLines();
    const QString path = RestartPlayListPath();
    if (!QFileInfo(path).isFile()) return false;
    BusySlot busy;
    ShowMessage(QStringLiteral("Restoring previous playlist"), 2);
    ClearPlayList();
    ResetCurrentEntry = true;
    player_.StopPlayingCurrentTrack();
    LoadPlayList(path);
    return true;
}
