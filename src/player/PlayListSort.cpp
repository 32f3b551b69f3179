/*
 * Orders the play list by a column header and finds lines by their initial. SortPlayList picks a
 * comparison for the header and hands it to the list's SortLines together with the selection,
 * whose new indexes come back. PlayListInSeqOrder records whether the lines stand in sequence
 * order, and is updated after each sort.
 */
#include "player/PlayListSort.h"

#include "platform/TextCompare.h"
#include "player/PlayList.h"

namespace {

// The title cell after the track number the album column adds.
QString TrackSortText(const QString& title) {
    // "07  Song" gives "Song". Without a blank indexOf returns -1, so the text is taken from 0 and
    // stays whole.
    return title.mid(title.indexOf(u' ') + 1).trimmed();
}

}  // namespace

int CompareListText(const QString& a, const QString& b, bool pad) {
    if (!pad || a.size() == b.size()) return CompareText(a, b);
    // "9" against "12" is compared as " 9" against "12", which puts 9 first; unpadded, the "1"
    // would come before the "9".
    if (a.size() < b.size()) return CompareText(QString(b.size() - a.size(), u' ') + a, b);
    return CompareText(a, QString(a.size() - b.size(), u' ') + b);
}

int AvailabilityRank(int icon) {
    switch (icon) {
    case OnlineIcon: return 2;
    case CachedOnlyIcon: return 3;
    case OnlineCachedIcon: return 4;
    case FixedDriveIcon: return 5;
    default: return 1;
    }
}

QList<int> SortPlayList(PlayList& list, PlayListHeader header, QList<int> follow) {
    using Entry = PlayListEntry;
    if (header == PlayListHeader::SeqNo) {
        // No line moves, so the selection's indexes are still right.
        if (list.PlayListInSeqOrder) return follow;
        follow = list.SortLines(
            [](const Entry& a, const Entry& b) { return CompareListText(a.seq_no, b.seq_no, true) < 0; }, follow);
        list.PlayListInSeqOrder = true;
        return follow;
    }
    switch (header) {
    case PlayListHeader::Artist:
        follow = list.SortLines([](const Entry& a, const Entry& b) { return CompareText(a.artist, b.artist) < 0; },
                                follow);
        break;
    case PlayListHeader::Album:
        follow = list.SortLines([](const Entry& a, const Entry& b) { return CompareText(a.album, b.album) < 0; },
                                follow);
        break;
    case PlayListHeader::Track:
        follow = list.SortLines(
            [](const Entry& a, const Entry& b) {
                return CompareText(TrackSortText(a.title), TrackSortText(b.title)) < 0;
            },
            follow);
        break;
    case PlayListHeader::Time:
        follow = list.SortLines(
            [](const Entry& a, const Entry& b) { return CompareListText(a.time, b.time, true) < 0; }, follow);
        break;
    // Takes the status LED header. Lines of equal rank compare as neither less, so their order
    // among themselves is left to SortLines.
    default:
        follow = list.SortLines(
            [](const Entry& a, const Entry& b) { return AvailabilityRank(a.image) < AvailabilityRank(b.image); },
            follow);
        break;
    }
    list.PlayListInSeqOrder = false;
    return follow;
}

int QuickSearchLine(const PlayList& list, QChar initial, int selected, bool by_artist) {
    const int n = list.Count();
    if (n == 0) return -1;
    const QString wanted(initial);
    // The search begins below the selection and reaches the selected line last: with 5 lines and 2
    // selected it tries 3, 4, 0, 1, 2. A sole match that is already selected is therefore found
    // again.
    const int start = selected < 0 || selected >= n - 1 ? 0 : selected + 1;
    for (int i = 0; i < n; ++i) {
        const int line = (start + i) % n;
        const PlayListEntry& entry = list.Entries()[line];
        // While the album column shows, the title cell begins with the track number and two blanks.
        const QString text = by_artist ? entry.artist : list.AlbumColumnShown ? entry.title.mid(4) : entry.title;
        if (!text.isEmpty() && CompareText(text.left(1), wanted) == 0) return line;
    }
    return -1;
}
