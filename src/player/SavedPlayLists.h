#pragma once
// The saved play lists of the user folder beside the play list: each a ".vll" of
// record keys with its ".m3u" companion for other players, ".m3u" files dropped
// into the folder imported; saving, loading, adding, deleting and renaming, with
// the name box the pane shows for saving and renaming. A plain model; the pane's
// widgets show it and call it. User-interface thread only.
#include <QList>
#include <QString>
#include <functional>

class LibraryDatabase;
class MessageDialog;
class PlayList;
class PlayListPlayer;
class PlayListTracks;
class RandomSource;

// What loading a list asks of the player beyond the play list.
class SavedPlayListsHost {
public:
    virtual ~SavedPlayListsHost() = default;
    // The previous-track history returns to its newest position.
    virtual void ResetHistoryPosition() = 0;
    // The Next key's action: a cross-fade, or a stop with a fade, to start the new list.
    virtual void NextBtnClick() = 0;
};

// One line of the saved-list pane: caption, track count and time as shown.
struct SavedListLine {
    QString caption;
    QString tracks;
    QString time;
};

enum class SavedListHeader { Name, Tracks, Time };

class SavedPlayLists {
public:
    // Everything must outlive this object; the lists are kept in user_folder.
    SavedPlayLists(LibraryDatabase& db, PlayList& list, PlayListTracks& tracks, PlayListPlayer& player,
                   SavedPlayListsHost& host, MessageDialog& dialog, RandomSource& random, QString user_folder);

    // Run state.
    bool SavedListRenaming = false;
    QString RenameOldName;
    QString SelectedListName;
    bool PlayListAddMode = true;

    const QList<SavedListLine>& Lines() const { return lines_; }
    // The selected line, -1 none.
    int Selected() const { return selected_; }
    void Select(int line);
    int FindLine(const QString& caption) const;  // exact; -1 none

    // The name box: shown, its text, and whether it is to take the focus.
    bool NameBoxShown() const { return box_shown_; }
    const QString& NameBoxText() const { return box_text_; }
    void SetNameBoxText(const QString& text) { box_text_ = text; }

    // Sent after every change of the lines, the selection or the name box.
    void SetChangeHandler(std::function<void()> changed) { changed_ = std::move(changed); }

    QString UserFolder() const { return user_folder_; }
    // The ".vll" path of a list name.
    QString ListPath(const QString& name) const;
    // A list name that stays in the user folder: trimmed, and each character a file
    // name cannot hold (and those the name box refuses) made "-".
    static QString CleanListName(const QString& name);
    // What the name box makes of a typed character.
    static QChar NameBoxChar(QChar typed);

    // Rebuilds the lines from the folder, importing ".m3u" files first.
    void GetSavedPlayLists();
    // Makes the ".vll" of an ".m3u" when it is missing or older; true when it was written.
    bool ConvertM3UToVLL(const QString& m3u_path);
    // Writes the play list as a ".vll" and its ".m3u"; nothing for an empty play list.
    // Throws FileError.
    void SaveUserPlayList(const QString& vll_path);
    // Adds the list's keys to the play list (see the pane's Add and Load).
    void LoadUserPlayList(const QString& name);
    void ClearSavedList();

    // The pane's buttons and keys.
    void SaveBtnClick();
    void AddToBtnClick();
    void LoadBtnClick();
    void DeleteBtnClick();
    void SavedListClick(int line);
    // A right press on a line while the name box is hidden.
    void StartRenaming();
    // Enter in the name box: renames or saves.
    void NameBoxEnter();
    // Esc, or the focus leaving the box.
    void SavePLEditExit();
    void SortBy(SavedListHeader header);
    // The saved list whose caption equals name in any case replaces the play list and
    // plays; false when there is none.
    bool PlaySavedPlayList(const QString& name);

private:
    void Changed();
    void SaveNamed(const QString& name);

    LibraryDatabase& db_;
    PlayList& list_;
    PlayListTracks& tracks_;
    PlayListPlayer& player_;
    SavedPlayListsHost& host_;
    MessageDialog& dialog_;
    RandomSource& random_;
    QString user_folder_;
    QList<SavedListLine> lines_;
    int selected_ = -1;
    bool box_shown_ = false;
    QString box_text_;
    bool deleting_ = false;
    std::function<void()> changed_;
};
