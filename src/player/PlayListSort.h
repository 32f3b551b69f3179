#pragma once
// The header sorts of the play-list pane and the quick search by initial.
// Ascending, ignoring case; "padded" texts are compared with the shorter one
// filled with leading blanks to the other's length, so numbers sort by value.
// User-interface thread only.
#include <QChar>
#include <QList>
#include <QString>

class PlayList;

enum class PlayListHeader { SeqNo, Artist, Album, Track, Time, StatusLED };

// Negative, 0 or positive; padded as above when pad is set.
int CompareListText(const QString& a, const QString& b, bool pad);

// The availability icon's rank in the status-LED sort: offline 1, online 2,
// cached only 3, online and cached 4, online on a fixed disk 5.
int AvailabilityRank(int icon);

// Sorts the play list by a header; "Seq #" only when the lines are not in
// sequence order already. The lines of follow (a selection) keep their place;
// returns their new indexes.
QList<int> SortPlayList(PlayList& list, PlayListHeader header, QList<int> follow = {});

// The quick search: the first line after selected (from the top when none or at
// the end), wrapping once, whose title (or, by_artist, whose artist) begins with
// initial, ignoring case; -1 when none.
int QuickSearchLine(const PlayList& list, QChar initial, int selected, bool by_artist);
