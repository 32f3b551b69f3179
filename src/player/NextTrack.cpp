/*
 * Chooses the record to load next and makes sure its file can be opened, if need be after a wait
 * for its volume. GetNextTrackToPlay takes a direct record first, then a step back through the
 * history, then the play list, and passes the key it found through IsTrackOnline before it gives
 * back a record index. Each choice is used up as it is made, so a call that ends in -1 does not
 * simply repeat itself. The wait in IsTrackOnline depends on members changed from outside while
 * messages are processed: SkipTrack and the two countdowns.
 */
#include "player/NextTrack.h"

#include "library/LibraryDatabase.h"
#include "library/LibraryVolumes.h"
#include "library/RecordFields.h"
#include "library/TempMessages.h"
#include "library/TrackAvailability.h"
#include "platform/FileAvailable.h"
#include "player/MainSettings.h"
#include "player/PlayList.h"
#include "player/PlayerState.h"
#include "player/RandomSource.h"

#include <algorithm>
#include <vector>

namespace {

// Draws before the shuffle stops drawing lines at random and collects the rest.
constexpr int ShuffleDraws = 64;
constexpr int VolumeWaitStepMs = 500;
constexpr int InsertMessageSeconds = 4;

}  // namespace

NextTrackChoice::NextTrackChoice(LibraryDatabase& db, LibraryVolumes& volumes, PlayList& play_list,
                                 PlayListPlayer& player, PlayerState& state,
                                 const MainSettings& settings, NextTrackHost& host,
                                 RandomSource& random)
    : db_(db), volumes_(volumes), play_list_(play_list), player_(player), state_(state),
      settings_(settings), host_(host), random_(random) {}

// CurrentEntry is left alone here; NextTrackFromPlaylist or the history branch sets it.
void NextTrackChoice::MarkPlaying(int line) {
    play_list_.SetState(line, PlayingState);
    play_list_.ShowLine(line);
}

int NextTrackChoice::GetNextTrackToPlay() {
    state_.UserTrackChange = false;
    QString key;
    if (DirectRecord >= 0) {
        if (DirectRecord < db_.Records().Count())
            key = GetField(db_.Records().At(DirectRecord), Field::DbKey);
        // Cleared even when the index lies past the last record, so a bad index costs one -1 and
        // then the normal choice goes on.
        DirectRecord = -1;
        host_.ShowShortMessage(state_.TestPlay ? ShortMessage::TestPlay : ShortMessage::TracklistDirect);
        play_list_.ClearSelection();
    } else {
        // A line picked by the user ends the walk back through the history.
        if (play_list_.PendingEntry >= 0) History.Position = HistoryNotGoingBack;
        // This must come before the choice below moves CurrentEntry, because the old playing line
        // is looked for there first.
        ClearPLPlayingIcon();
        // Positions up to 10 name a history slot, and a negative one is read as slot 0. Position
        // -1 plays Slots[0] and becomes 1; position 10 plays Slots[10] and becomes 11, so the call
        // after that turns to the play list.
        if (History.Position > 10) {
            const int line = NextTrackFromPlaylist();
            if (line >= 0) {
                key = play_list_.Entries()[line].key;
                host_.ShowShortMessage(ShortMessage::Playlist);
                MarkPlaying(line);
            }
        } else {
            key = History.Slots[std::max(History.Position, 0)];
            host_.ShowShortMessage(ShortMessage::PreviousTrack);
            History.Position = std::max(History.Position, 0) + 1;
            play_list_.ClearSelection();
            // If the old track stands in the play list, the list later goes on from that line;
            // otherwise CurrentEntry keeps its place.
            const int line = key.isEmpty() ? -1 : play_list_.LocateItemInPlayList(0, key);
            if (line >= 0) {
                MarkPlaying(line);
                play_list_.CurrentEntry = line;
            }
        }
    }
    if (key.isEmpty() || !IsTrackOnline(key)) return -1;
    return db_.FindRecordByKey(key);
}

// Follows the choices above by reading alone: no line is drawn, no request used up. Whether the
// file can be reached is not tested, so GetNextTrackToPlay may still give -1 after a true here.
bool NextTrackChoice::NextTrackFollows() const {
    if (DirectRecord >= 0) return true;
    if (!state_.TimeSwitchAllows) return false;
    const PlayList& list = play_list_;
    if (History.Position <= 10 && list.PendingEntry < 0)
        return !History.Slots[std::max(History.Position, 0)].isEmpty();
    const int n = list.Count();
    if (n == 0) return false;
    if (list.PendingEntry >= 0 && list.PendingEntry < n) return true;
    if (player_.RepeatOn()) return true;
    // With shuffle, lines above the current one count too. The playing line is not in
    // NotPlayedState and so does not count as one to follow.
    if (player_.ShuffleOn()) {
        const QList<PlayListEntry>& lines = list.Entries();
        return std::any_of(lines.begin(), lines.end(), [](const PlayListEntry& e) { return e.state == NotPlayedState; });
    }
    const int current = list.ResetCurrentEntry ? -1 : list.CurrentEntry;
    return !list.EndOfPlayList && current + 1 < n;
}

// Moves CurrentEntry and returns it; marking the line as playing is left to the caller.
int NextTrackChoice::NextTrackFromPlaylist() {
    if (!state_.TimeSwitchAllows) return -1;
    PlayList& list = play_list_;
    if (list.ResetCurrentEntry) {
        list.CurrentEntry = -1;
        list.ResetCurrentEntry = false;
    }
    const int n = list.Count();
    if (n == 0) {
        list.CurrentEntry = -1;
        return -1;
    }
    // A pending line goes ahead of shuffle and of the end-of-list mark. One that is out of range
    // is dropped just after this block.
    if (list.PendingEntry >= 0 && list.PendingEntry < n) {
        list.CurrentEntry = list.PendingEntry;
        list.PendingEntry = -1;
        return list.CurrentEntry;
    }
    list.PendingEntry = -1;
    if (player_.ShuffleOn()) {
        // The last line is kept so that a repeat can avoid it. CurrentEntry goes to -1 first, as
        // that is the result when no line is left.
        const int last = list.CurrentEntry;
        list.CurrentEntry = -1;
        const int taken = ShuffledLine(n);
        if (taken >= 0) {
            list.CurrentEntry = taken;
        } else if (player_.RepeatOn()) {
            list.ResetPlayList();
            int pick = 0;
            if (n > 1 && last >= 0 && last < n) {
                pick = random_.Below(n - 1);
                if (pick >= last) ++pick;
            } else if (n > 1) {
                pick = random_.Below(n);
            }
            list.CurrentEntry = pick;
        } else {
            list.EndOfPlayList = true;
        }
        return list.CurrentEntry;
    }
    if (list.EndOfPlayList) return -1;
    ++list.CurrentEntry;
    if (list.CurrentEntry >= n) {
        if (player_.RepeatOn()) {
            list.ResetPlayList();
            list.CurrentEntry = 0;
        } else {
            list.EndOfPlayList = true;
            list.CurrentEntry = -1;
        }
    }
    return list.CurrentEntry;
}

// The unplayed lines in random order: the first whose track is local (fixed
// drive or cached), else the first online one, else the first offline one;
// lines whose key left the library count as played. -1 when none is left.
// The order is drawn lazily, so a long list with local tracks costs a few
// draws: first random lines are drawn, a played one drawn in vain; then the
// unplayed lines are collected and drawn from one by one. A line met twice
// cannot change the outcome (it was not local the first time), so the drawn
// lines are not kept apart from the collected ones.
int NextTrackChoice::ShuffledLine(int n) {
    const QList<PlayListEntry>& lines = play_list_.Entries();
    // The first online and the first offline line met, kept through both stages below as
    // fallbacks.
    int online = -1, offline = -1;
    // True only for a line playable without its volume; for others it notes the fallback as a side
    // effect.
    auto local = [&](int line) {
        const int row = db_.FindRecordByKey(lines[line].key);
        if (row < 0) return false;
        switch (TrackAvailabilityStatus(db_.Records(), row)) {
        case TrackOnFixedDrive:
        case TrackOnlineAndCached:
        case TrackCachedOnly: return true;
        case TrackOnline:
            if (online < 0) online = line;
            return false;
        default:
            if (offline < 0) offline = line;
            return false;
        }
    };
    // Below(n) needs at least one line; the caller has already returned for an empty list.
    for (int draw = 0; draw < ShuffleDraws; ++draw) {
        const int line = random_.Below(n);
        if (lines[line].state == NotPlayedState && local(line)) return line;
    }
    std::vector<int> rest;
    for (int line = 0; line < n; ++line)
        if (lines[line].state == NotPlayedState) rest.push_back(line);
    for (int left = int(rest.size()); left > 0; --left) {
        const int i = random_.Below(left);
        const int line = rest[i];
        rest[i] = rest[left - 1];
        if (local(line)) return line;
    }
    // Reached only after every unplayed line has been tested and none was local.
    return online >= 0 ? online : offline;
}

// The quick case is that CurrentEntry still points at the playing line. If it does not, the whole
// list is searched, every line marked playing becomes played, and CurrentEntry moves to the first
// of them. When none is found it stays as it is.
void NextTrackChoice::ClearPLPlayingIcon() {
    PlayList& list = play_list_;
    if (!host_.PlayListEnabled() || list.CurrentEntry < 0) return;
    if (list.CurrentEntry < list.Count() && list.Entries()[list.CurrentEntry].state == PlayingState) {
        list.SetState(list.CurrentEntry, PlayedState);
        return;
    }
    int first = -1;
    for (int line = 0; line < list.Count(); ++line) {
        if (list.Entries()[line].state != PlayingState) continue;
        list.SetState(line, PlayedState);
        if (first < 0) first = line;
    }
    if (first >= 0) list.CurrentEntry = first;
}

// Each round tries the cached copy, then the file, then the volume. When a wait ends because the
// volume came, the next round tests the file again; if it is still missing while the volume is
// online, the answer is false.
bool NextTrackChoice::IsTrackOnline(const QString& key) {
    const int row = db_.FindRecordByKey(key);
    if (row < 0) return false;
    const QString label = GetField(db_.Records().At(row), Field::VolLabel);
    player_.LoadPlayerTitles(row);
    for (;;) {
        // Read again each time round: the volume update may have moved the path.
        const QString& record = db_.Records().At(row);
        const bool fixed = GetField(record, Field::DrvType) == QLatin1String("3");
        if (!fixed && !GetField(record, Field::CacheDt).isEmpty())
            return true;
        if (FileAvailable(GetField(record, Field::FileName))) {
            if (!fixed && host_.OkToCache(row)) {
                host_.CacheFileWaiting(row);
                volumes_.UpdateDBVolumeStatus();
            }
            return true;
        }
        // A missing file on a fixed disk, or on a volume that is there.
        if (fixed || volumes_.GetVolumeOnlineStatus(label)) return false;

        const int limit = settings_.OfflineTracks.WaitForOfflineTrack;
        if (limit <= 0) {
            SkipTrack = true;
            return false;
        }
        // A skip left from an earlier track would end this wait at once. The limit is counted down
        // by CountWaitLimit, which sets SkipTrack when it reaches zero.
        SkipTrack = false;
        WaitingForVolume = true;
        WaitLimitCountdown = limit;
        while (!SkipTrack && !volumes_.GetVolumeOnlineStatus(label)) {
            // The loop comes round about every 500 ms, but the countdown lets the message through
            // only about every 4 seconds.
            if (InsertMsgCountdown == 0) {
                ShowTempMessage("Insert \"" + label + "\" in drive\ror press Escape to skip track.", 2,
                                0, MsgAlign::Centre, ActionMsg);
                InsertMsgCountdown = InsertMessageSeconds;
            }
            host_.WaitWithMessages(VolumeWaitStepMs);
        }
        WaitingForVolume = false;
        // A limit left running would skip a later track.
        WaitLimitCountdown = 0;
        // A skip wins even if the volume appeared during the same step.
        if (SkipTrack) return false;
    }
}

// Nothing is started here: the line waits in PendingEntry for the next choice. The request is
// complete before the player is called, so a choice made during that call already finds it.
void NextTrackChoice::PlaySelectedBtnClick(int line) {
    if (line < 0 || line >= play_list_.Count()) return;
    state_.UserTrackChange = true;
    History.Position = HistoryNotGoingBack;
    play_list_.PendingEntry = line;
    if (player_.CrossFadeOn())
        player_.StartXFade();
    else
        player_.StopPlayingCurrentTrack();
    state_.StoppedByUser = false;
}

void NextTrackChoice::CountInsertMessage() {
    if (InsertMsgCountdown > 0) --InsertMsgCountdown;
}

// Zero means that no limit runs. From 2, the first call leaves 1 and the second reaches 0 and
// skips the track, provided the player is still waiting.
void NextTrackChoice::CountWaitLimit() {
    if (WaitLimitCountdown > 0 && --WaitLimitCountdown == 0 && WaitingForVolume) SkipTrack = true;
}
