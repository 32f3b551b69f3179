/*
 * Keeps the pane's list of saved play lists in step with the user folder and moves lists between
 * their files and the play list. GetSavedPlayLists rebuilds the lines from disk and drops the
 * selection, so saving selects its line again by caption. Loading clears the play list, adds the
 * keys that have a library record and then asks the host to go on to the next track. Saving and
 * renaming share one name box, told apart by SavedListRenaming. File errors end here as log
 * entries or messages, except in SaveUserPlayList, which passes them on to SaveNamed.
 */
#include "player/SavedPlayLists.h"

#include "library/BusySlot.h"
#include "library/EventLog.h"
#include "library/LibraryDatabase.h"
#include "library/MessageDialog.h"
#include "library/RecordFields.h"
#include "library/RecordKey.h"
#include "library/TempMessages.h"
#include "library/TextHelpers.h"
#include "platform/FileError.h"
#include "platform/TextCompare.h"
#include "player/M3uFile.h"
#include "player/PlayList.h"
#include "player/PlayListSort.h"
#include "player/PlayListText.h"
#include "player/RandomSource.h"
#include "player/SavedPlayListFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kLoadMessageSeconds = 4;

QString Reason(const FileError& error) { return QString::fromUtf8(error.what()); }

void ReportUnreadable(const QString& path, const FileError& error) {
    WriteEventLog(Reason(error));
    ShowTempMessage(QFileInfo(path).fileName() + " could not be read - see Event Log", 5, 0, MsgAlign::Centre,
                    ErrorMsg);
}

// Only a file read whole, with a sound header, is written back: no line it held is lost,
// and a damaged file stays as it is for the user to look at.
bool MayWriteBack(const SavedPlayListContents& contents) {
    // The header_line test catches contents left at their defaults by a failed read: those have no
    // header_problem and count as read whole.
    return contents.read_whole && contents.header_problem.isEmpty() && !contents.header_line.isEmpty();
}

}  // namespace

SavedPlayLists::SavedPlayLists(LibraryDatabase& db, PlayList& list, PlayListTracks& tracks, PlayListPlayer& player,
                               SavedPlayListsHost& host, MessageDialog& dialog, RandomSource& random,
                               QString user_folder)
    : db_(db), list_(list), tracks_(tracks), player_(player), host_(host), dialog_(dialog), random_(random),
      user_folder_(std::move(user_folder)) {}

void SavedPlayLists::Changed() {
    if (changed_) changed_();
}

// A line outside the list clears the selection; it is not moved to the nearest valid line.
void SavedPlayLists::Select(int line) {
    selected_ = line >= 0 && line < lines_.size() ? line : -1;
    Changed();
}

int SavedPlayLists::FindLine(const QString& caption) const {
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].caption == caption) return i;
    return -1;
}

// The name is used as given, so typed names have to go through CleanListName first; captions
// already come from file names.
QString SavedPlayLists::ListPath(const QString& name) const {
    return QDir(user_folder_).filePath(name + QLatin1String(SavedPlayListExtension));
}

QChar SavedPlayLists::NameBoxChar(QChar typed) {
    static const QString refused = QStringLiteral("\\/:*?\"<>|%+=");
    return refused.contains(typed) ? QChar(u'-') : typed;
}

// Replacing the path separators keeps the result a plain file name: " a/b " becomes "a-b". An
// empty result is possible, and the callers test for it before they save or rename.
QString SavedPlayLists::CleanListName(const QString& name) {
    QString clean = name.trimmed();
    for (QChar& c : clean)
        c = c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u'-') : NameBoxChar(c);
    return clean;
}

void SavedPlayLists::ClearSavedList() {
    lines_.clear();
    selected_ = -1;
    Changed();
}

void SavedPlayLists::GetSavedPlayLists() {
    lines_.clear();
    selected_ = -1;
    const QDir folder(user_folder_);
    for (const QString& name : folder.entryList({QStringLiteral("*.m3u")}, QDir::Files, QDir::Name))
        ConvertM3UToVLL(folder.filePath(name));
    // The folder is listed anew here so that files just made by ConvertM3UToVLL are found as well.
    for (const QString& name : folder.entryList({QStringLiteral("*.vll")}, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(name);
        SavedListLine line;
        line.caption = name.left(name.size() - 4);
        SavedPlayListContents contents;
        try {
            contents = ReadSavedPlayList(path);
        } catch (const FileError& error) {
            // The list still gets its line, with no tracks, because contents stays empty. Its
            // header_problem is empty too, so nothing more is logged below.
            WriteEventLog(Reason(error));
        }
        if (!contents.header_problem.isEmpty())
            WriteEventLog("Playlist " + Quoted(line.caption) + ": " + contents.header_problem);
        // Stores an old header with TABs, so the next read no longer finds "|" in it. The key
        // lines go back unchanged.
        if (contents.old_separators && MayWriteBack(contents)) {
            try {
                WriteSavedPlayListLines(path, contents.header_line, contents.key_lines);
            } catch (const FileError& error) {
                WriteEventLog(Reason(error));
            }
        }
        // Count and time come from the library, not from the header, so they cover just the keys
        // that have a record now.
        int count = 0;
        qint64 total_ms = 0;
        for (const QString& key_line : contents.key_lines) {
            const int row = db_.FindRecordByKey(CleanKeyLine(key_line));
            if (row < 0) continue;
            ++count;
            total_ms += std::abs(tracks_.TrimmedTime(row));
        }
        line.tracks = QString::number(count);
        line.time = SecsToTimeStr(total_ms / 1000, 4);
        lines_.append(line);
    }
    // Captions that compare equal keep the order in which the folder listing gave them.
    std::stable_sort(lines_.begin(), lines_.end(), [](const SavedListLine& a, const SavedListLine& b) {
        return CompareTextCase(a.caption, b.caption) < 0;
    });
    Changed();
}

bool SavedPlayLists::ConvertM3UToVLL(const QString& m3u_path) {
    const QString vll_path = CompanionPath(m3u_path, SavedPlayListExtension);
    const QFileInfo vll(vll_path);
    // A ".vll" of the same age or newer wins. SaveUserPlayList writes the ".m3u" first and the
    // ".vll" after it, so a list saved here is not normally imported over itself, which would lose
    // its repeat and shuffle switches.
    if (vll.exists() && vll.lastModified() >= QFileInfo(m3u_path).lastModified()) return false;
    QStringList paths;
    try {
        paths = ReadM3uFile(m3u_path);
    } catch (const FileError& error) {
        WriteEventLog(Reason(error));
        return false;
    }
    QStringList keys;
    qint64 total_ms = 0;
    for (const QString& path : paths) {
        const QString key = MakeRecordKey(path, path);
        const int row = db_.FindRecordByKey(key);
        // Files the library does not know are left out, and so they count neither in the track
        // count nor in the time.
        if (row < 0) continue;
        keys.append(key);
        total_ms += std::abs(tracks_.TrimmedTime(row));
    }
    // With no known file nothing is written, and an older ".vll" stays. The import is tried again
    // at the next GetSavedPlayLists.
    if (keys.isEmpty()) return false;
    // Repeat and shuffle stay off, as the import takes only paths from the ".m3u".
    SavedPlayListHeader header;
    header.total_time = SecsToTimeStr(total_ms / 1000, 2);
    header.track_count = QString::number(keys.size());
    try {
        WriteSavedPlayList(vll_path, header, keys);
    } catch (const FileError& error) {
        WriteEventLog(Reason(error));
        return false;
    }
    return true;
}

void SavedPlayLists::SaveUserPlayList(const QString& vll_path) {
    if (list_.Count() == 0) return;
    // Puts the entries in sequence order before they are written, whatever column the play list
    // was sorted by. The play list itself stays sorted this way.
    SortPlayList(list_, PlayListHeader::SeqNo);
    QStringList paths, keys;
    for (const PlayListEntry& entry : list_.Entries()) {
        keys.append(entry.key);
        const int row = db_.FindRecordByKey(entry.key);
        // A key without a record is still saved in the ".vll", but it has no file name to give to
        // the ".m3u", so the ".m3u" can be shorter.
        if (row >= 0)
            paths.append(GetField(db_.Records().At(row), Field::FileName));
    }
    // Written before the ".vll" so that the ".vll" is not the older of the two; ConvertM3UToVLL
    // compares their times.
    WriteM3uFile(CompanionPath(vll_path, M3uExtension), paths);
    SavedPlayListHeader header;
    header.total_time = SavedListTimeText(list_.TotalTimeText());
    header.track_count = list_.TrackCountText();
    header.repeat = player_.RepeatOn();
    header.shuffle = player_.ShuffleOn();
    WriteSavedPlayList(vll_path, header, keys);
}

void SavedPlayLists::LoadUserPlayList(const QString& name) {
    if (list_.Count() >= PlayListLimit) {
        ShowTempMessage(QStringLiteral("Playlist is full - nothing added"), 3, 0, MsgAlign::Centre, ErrorMsg);
        return;
    }
    SortPlayList(list_, PlayListHeader::SeqNo);
    const QString path = ListPath(name);
    if (!QFileInfo(path).isFile()) return;
    BusySlot busy;
    SavedPlayListContents contents;
    try {
        contents = ReadSavedPlayList(path);
    } catch (const FileError& error) {
        ReportUnreadable(path, error);
        return;
    }
    const int before = list_.Count();
    // The saved switches are taken over only when the play list was empty, so adding to a list in
    // use leaves repeat and shuffle alone. A button is clicked only where the saved state differs
    // from the player's.
    if (before == 0 && contents.header_problem.isEmpty()) {
        if (contents.header.repeat != player_.RepeatOn()) player_.RepeatBtnClick();
        if (contents.header.shuffle != player_.ShuffleOn()) player_.ShuffleBtnClick();
    }
    QStringList keys;
    bool cleaned = false;
    for (const QString& line : contents.key_lines) {
        const QString key = CleanKeyLine(line);
        // A line that differs from its clean key marks the file for rewriting. A blank line equals
        // its empty key, so it does not cause a rewrite by itself, but it is not passed on either.
        if (key != line) cleaned = true;
        if (!key.isEmpty()) keys.append(key);
    }
    // Has to come before the adding below, which removes keys from the list as it draws them.
    if ((cleaned || contents.old_separators) && MayWriteBack(contents)) {
        try {
            WriteSavedPlayListLines(path, contents.header_line, keys);
        } catch (const FileError& error) {
            WriteEventLog(Reason(error));
        }
    }

    const auto add = [this](const QString& key) {
        const int row = db_.FindRecordByKey(key);
        if (row >= 0) list_.AddItemToPlayList(row);
    };
    // More keys than free places means a random choice. With 5 keys and 3 places the picks are
    // Below(5), Below(4) and Below(3). A key without a record uses up a draw but no place, so
    // drawing goes on until the list is full or the keys run out.
    if (keys.size() > PlayListLimit - before) {
        // One at a time without repetition: each pick leaves the keys not drawn yet.
        while (list_.Count() < PlayListLimit && !keys.isEmpty()) {
            const int pick = random_.Below(int(keys.size()));
            add(keys[pick]);
            // Swapping the pick to the end lets it be removed without shifting the others; the
            // order left behind does not matter to a random draw.
            keys.swapItemsAt(pick, keys.size() - 1);
            keys.removeLast();
        }
    } else {
        for (const QString& key : keys) {
            if (list_.Count() >= PlayListLimit) break;
            add(key);
        }
    }
    list_.RefreshPlayListDisplay();
    list_.InsertPlayListNumbers(before, -1);
    list_.EndOfPlayList = false;

    // PlayListAddMode only selects the wording here. LoadBtnClick sets it to false before it
    // calls, and it returns to true below for the next Add.
    QString message = PlayListAddMode ? "\" " + name + " \"  added to playlist"
                                      : "Replaced playlist with \" " + name + " \"";
    if (!contents.header_problem.isEmpty()) {
        WriteEventLog("Playlist " + Quoted(name) + ": " + contents.header_problem);
        message += QStringLiteral("\r(damaged header - see Event Log)");
    }
    ShowTempMessage(message, kLoadMessageSeconds, 0, MsgAlign::Centre, InfoMsg);
    PlayListAddMode = true;
}

void SavedPlayLists::AddToBtnClick() {
    if (selected_ < 0) return;
    LoadUserPlayList(lines_[selected_].caption);
}

void SavedPlayLists::LoadBtnClick() {
    if (selected_ < 0) return;
    BusySlot busy;
    host_.ResetHistoryPosition();
    // Clearing comes before AddToBtnClick so that LoadUserPlayList finds an empty play list and
    // takes over the saved repeat and shuffle. NextBtnClick comes last, when the new entries are
    // in place.
    list_.ClearPlayList();
    list_.ResetCurrentEntry = true;
    PlayListAddMode = false;
    AddToBtnClick();
    host_.NextBtnClick();
}

void SavedPlayLists::DeleteBtnClick() {
    // deleting_ turns away a second call that arrives while a delete is still running.
    if (deleting_ || selected_ < 0) return;
    deleting_ = true;
    const QString path = ListPath(lines_[selected_].caption);
    // The line goes only if its file was really removed, so a failed delete stays visible.
    if (QFile::remove(path)) {
        lines_.removeAt(selected_);
        selected_ = -1;
    }
    // If the companion stayed behind, the next GetSavedPlayLists would import it and the deleted
    // list would come back.
    QFile::remove(CompanionPath(path, M3uExtension));
    deleting_ = false;
    Changed();
}

// Unlike Select, this also fills the name box and SelectedListName, the name that SaveBtnClick
// overwrites without asking.
void SavedPlayLists::SavedListClick(int line) {
    selected_ = line >= 0 && line < lines_.size() ? line : -1;
    box_text_ = selected_ >= 0 ? lines_[selected_].caption : QString();
    SelectedListName = box_text_;
    Changed();
}

void SavedPlayLists::SaveBtnClick() {
    if (SavedListRenaming || list_.Count() == 0) return;
    // Saving takes two calls: the first shows the box with the selected caption as a suggestion,
    // the second saves under the text then in it.
    if (!box_shown_) {
        box_text_ = selected_ >= 0 ? lines_[selected_].caption : QString();
        box_shown_ = true;
        Changed();
        return;
    }
    const QString name = CleanListName(box_text_);
    if (!name.isEmpty()) {
        const QString path = ListPath(name);
        bool save = true;
        if (name != SelectedListName && QFileInfo::exists(path)) {
            const int answer = dialog_.ShowMessageDialog("\" " + name + " \" already exists. Overwrite it?",
                                                         MsgAlign::Centre, DialogWarning,
                                                         ButtonYes | ButtonNo | ButtonCancel, NoDialogSlot, false);
            // No leaves the box open for another name; Cancel falls through, closing the box
            // without saving.
            if (answer == DialogNo) return;
            save = answer == DialogYes;
            if (save) QFile::remove(path);
        }
        if (save) SaveNamed(name);
    }
    box_shown_ = false;
    GetSavedPlayLists();
    // The rebuild has cleared the selection; a name that was not saved and has no line gives -1.
    Select(FindLine(name));
}

// Catches the FileError so that SaveBtnClick still closes the box and rebuilds the lines after a
// failed save.
void SavedPlayLists::SaveNamed(const QString& name) {
    try {
        SaveUserPlayList(ListPath(name));
    } catch (const FileError& error) {
        WriteEventLog(Reason(error));
        ShowTempMessage("Playlist " + Quoted(name) + " could not be saved - see Event Log", 5, 0, MsgAlign::Centre,
                        ErrorMsg);
    }
}

void SavedPlayLists::StartRenaming() {
    if (selected_ < 0 || box_shown_) return;
    SavedListRenaming = true;
    // The old name is kept here because NameBoxEnter renames by it and not by the selection, which
    // may change while the box is open.
    RenameOldName = lines_[selected_].caption;
    box_text_ = RenameOldName;
    box_shown_ = true;
    Changed();
}

void SavedPlayLists::NameBoxEnter() {
    if (!SavedListRenaming) {
        SaveBtnClick();
        return;
    }
    const QString name = CleanListName(box_text_);
    const QString old_path = ListPath(RenameOldName);
    const QString new_path = ListPath(name);
    // Names differing only in case are different files here: renaming onto one would lose it.
    if (!name.isEmpty() && new_path != old_path && QFileInfo::exists(new_path)) {
        dialog_.ShowMessageDialog("Playlist \" " + name + " \" already exists. Use a different name",
                                  MsgAlign::Centre, DialogWarning, ButtonOk, NoDialogSlot, false);
        // The box stays open and renaming stays on, so another name can be tried. An empty or
        // unchanged name gets past this test and just ends the renaming below.
        return;
    }
    if (!name.isEmpty() && new_path != old_path) {
        QFile::rename(old_path, new_path);
        // Both files move together: a ".m3u" left under the old name would be imported by
        // GetSavedPlayLists as a list of that name.
        QFile::rename(CompanionPath(old_path, M3uExtension), CompanionPath(new_path, M3uExtension));
    }
    SavePLEditExit();
    GetSavedPlayLists();
}

void SavedPlayLists::SavePLEditExit() {
    SavedListRenaming = false;
    box_shown_ = false;
    Changed();
}

void SavedPlayLists::SortBy(SavedListHeader header) {
    // Sorting moves the lines, so the selection is remembered by caption and looked up again
    // afterwards.
    const QString selected = selected_ >= 0 ? lines_[selected_].caption : QString();
    // Being stable, a sort by Tracks after one by Name leaves lists with equal counts in name
    // order.
    std::stable_sort(lines_.begin(), lines_.end(), [header](const SavedListLine& a, const SavedListLine& b) {
        switch (header) {
        case SavedListHeader::Tracks: return CompareListText(a.tracks, b.tracks, true) < 0;
        case SavedListHeader::Time: return CompareListText(a.time, b.time, false) < 0;
        default: return CompareText(a.caption, b.caption) < 0;
        }
    });
    selected_ = selected.isEmpty() ? -1 : FindLine(selected);
    Changed();
}

bool SavedPlayLists::PlaySavedPlayList(const QString& name) {
    // Cleaned in the same way as names typed for saving, so "a/b" finds the list stored as "a-b".
    const QString wanted = CleanListName(name);
    for (int i = 0; i < lines_.size(); ++i) {
        if (CompareText(lines_[i].caption, wanted) != 0) continue;
        // LoadBtnClick works on the selection, so the line has to be selected first. The first
        // match in the current line order is used.
        SavedListClick(i);
        LoadBtnClick();
        return true;
    }
    return false;
}
