/*
 * Writes the play list as tab-separated text and reads such a file back. The first line holds the
 * position, the total time, the track count and the repeat and shuffle flags; the lines after it
 * hold a record key and a play state. Loading looks the keys up in the library again and appends
 * what it finds, so a file can also be added to a filled list. Resuming empties the list first and
 * then loads.
 */
#include "player/PlayList.h"

#include "library/BusySlot.h"
#include "library/EventLog.h"
#include "library/LibraryDatabase.h"
#include "library/RecordFields.h"
#include "library/TempMessages.h"
#include "library/TextHelpers.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"
#include "player/PlayListText.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

// The restart list "Restart Playlist.vrl": written at Stop and power-down, read back by Play.

QString PlayList::RestartPlayListPath() const {
    return QDir(user_folder_).filePath(QString::fromLatin1(RestartPlayListName));
}

void PlayList::SaveCurrentPlayList() {
    Hold hold(*this);
    MarkLines();
    // An empty list writes nothing, so an earlier restart file stays as it was.
    if (lines_.isEmpty()) return;
    SortBySeqNo();
    if (EndOfPlayList) ResetPlayList();
    GetPlayListStats();
    QStringList file;
    file.reserve(Count() + 1);
    // No current entry (below 0) is stored as 0. LoadPlayList reads these fields by number, 1, 4
    // and 5, so their order must stay.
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
    // The flags are taken over only into an empty list; adding to a filled one leaves the player's
    // repeat and shuffle alone.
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
        // Noted before the lookup, so that a missing key hands the position to the next line that
        // loads. With stored 2 and the key at position 1 missing, an empty list has one line by
        // now and pending becomes 1.
        if (position == stored) pending = Count();
        const int row = db_.FindRecordByKey(GetField(file[i], 1));
        if (row < 0) continue;
        AddItemToPlayList(row);
        int state = ParseState(GetField(file[i], 2));
        // Only the stored position may come back as playing.
        if (state == PlayingState && position != stored) state = PlayedState;
        lines_.last().state = state;
    }
    EndOfPlayList = false;
    const int added = Count() - first_new;
    // pending stays -1 when the stored position lies past the file's end, and equals Count() when
    // no key from there on was found; both fall back to the list's first line.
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
    // Cleared before loading, so that LoadPlayList finds no lines and restores repeat and shuffle
    // too.
    ClearPlayList();
    ResetCurrentEntry = true;
    player_.StopPlayingCurrentTrack();
    LoadPlayList(path);
    return true;
}
