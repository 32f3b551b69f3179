#pragma once
// The track editor without widgets: one library record and its music file's tag values in
// edit boxes, the commit rules of each box, the change comparison, copying between the
// database side and the tag side, saving, undo, and the file rename with its re-keying.
// The window shows the boxes and forwards the user's edits here. User-interface thread only.
#include "library/LibraryDatabase.h"
#include "library/audioinfo/MyMpegInfo.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

enum class EditBox {
    Artist1, Album, Artist2, Track, Comment, TrackNo, Year,                        // database
    ID3Album, ID3Artist, ID3Track, ID3Comment, ID3TrackNo, ID3Year, ID3Genre, FileName,  // file and tag
    Count
};
inline constexpr int EditBoxCount = int(EditBox::Count);

struct EditBoxState {
    QString text;
    bool modified = false;  // typed into, or marked by a case command
    bool differs = false;   // shown red by the change comparison
};

// Result codes of UpdateFileInfo besides the system's 2, 5 and 6.
inline constexpr int RenameInUse = 9000;
inline constexpr int RenameDuplicateKey = 9001;
inline constexpr int RenameUndoFailed = 9002;
inline constexpr int TagWriteFailed = 9003;

// "Error <code>: <text>".
QString TranslateIOError(int code);

// The box commands that change a text.
enum class CaseCommand { Upper, Lower, CapitaliseWords, CapitalisePhrase, Underscores, TidySpaces, Clear };
QString ApplyCaseCommand(CaseCommand command, const QString& text);

// A pasted box text: in any box but the file name, a trailing ".MP3" or ".WAV" (any case)
// is dropped, so a file name pasted as a title keeps only the title.
QString PastedBoxText(EditBox box, const QString& text);

// Renames without ever replacing an existing file. False when the rename did not happen.
bool RenameNoReplace(const QString& from, const QString& to);

// What the editor asks of the rest of the program.
class TrackEditorHost {
public:
    virtual ~TrackEditorHost() = default;
    // A Yes/No warning question; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
    // A warning with an OK button.
    virtual void Warn(const QString& text) = 0;
    // The decks let go of the file (the playing one stopped as Stop does).
    virtual void ReleaseFile(const QString& path) = 0;
    // The play list's lines and the loaded track's key: old_key becomes new_key.
    virtual void RekeyPlayer(const QString& old_key, const QString& new_key) = 0;
    // The saved play lists: old_key becomes new_key.
    virtual void RekeySavedPlayLists(const QString& old_key, const QString& new_key) = 0;
    // Record index was stored: the tree, the track list, the player's titles and the
    // record's play-list lines show it again.
    virtual void RecordStored(int index) = 0;
};

class TrackEditor {
public:
    // db, host and category_names (the lines of "CategoryList.txt") must outlive the editor.
    // "Renames.txt" goes into program_folder, "UserGenreList.txt" into user_folder.
    TrackEditor(LibraryDatabase& db, TrackEditorHost& host, const QStringList& category_names,
                QString program_folder, QString user_folder);

    // Loads record index into every box; false for an index out of range.
    bool LoadTrack(int index);
    void LoadInfo();
    int EditedRecordIndex() const { return index_; }
    // The view shown: a view tick that moves the record into or out of it reloads the view.
    int CurrentView = 0;

    const EditBoxState& Box(EditBox box) const { return boxes_[size_t(box)]; }
    // The user typed: the box's text, marked edited.
    void SetText(EditBox box, const QString& text);
    // The box is left: its commit rule; for the file name, the name check first (false:
    // the focus is to return to the box).
    bool Leave(EditBox box);
    // A case command on a box: its text changed, marked edited and committed.
    void RunCaseCommand(EditBox box, CaseCommand command);

    bool Swap() const { return swap_; }
    void SetSwap(bool on);
    QChar Tempo() const { return tempo_; }
    void SetTempo(QChar tempo);  // 's', 'm' or 'f'
    QChar Loudness() const { return loudness_; }
    void SetLoudness(QChar loudness);  // 's', 'm' or 'l'
    bool ViewTicked(int i) const { return views_[i]; }
    void SetView(int i, bool on);
    bool CategoryTicked(int i) const { return categories_[i]; }
    void SetCategory(int i, bool on);

    // The change comparison; true when nothing differs.
    bool CmpData();
    bool ViewsChanged() const { return views_changed_; }
    bool CategoriesChanged() const { return categories_changed_; }
    bool DbInfoChanged() const { return db_dot_; }
    bool FileInfoChanged() const { return file_info_changed_; }
    bool AnyChange() const { return any_change_; }

    void CopyDBToID3();
    void CopyID3ToDB();
    // Stores the edits; with ask a pending file change is confirmed first.
    void SaveChanges(bool ask);
    // The edited name and tag reach the file; false when it failed (the message says why).
    bool UpdateFileInfo();
    void Undo();
    // After the categories were renamed and sorted: the category ticks, and field 12 of both
    // copies of the line, from the record as it now stands in the library.
    void ReloadCategories();
    // The database values of every record written into its file's tag: each record loaded,
    // copied to the tag side and saved without a question. progress(index) is called
    // before each save.
    void WriteAllTags(const std::function<void(int index)>& progress);

    // The message box text; the three lines of the loaded file's facts.
    const QString& Message() const { return message_; }
    const TMyMpegInfo& EditedFileInfo() const { return edited_; }
    const TMyMpegInfo& SavedFileInfo() const { return saved_; }
    const QString& WorkingRecord() const { return working_; }
    const QString& StoredRecord() const { return stored_; }
    bool TrackIsShortcut() const { return shortcut_; }
    bool TagEditable() const { return !shortcut_ && edited_.FileType == QLatin1String("MPEG"); }
    // "DB Info for Track : " + track number + " " + title.
    QString Caption() const;
    // The genre's index in ID3GenreNames, empty when it is none.
    QString GenreNumber() const;

private:
    EditBoxState& B(EditBox box) { return boxes_[size_t(box)]; }
    bool UpdateRowData(const QString& text, int n);
    void CommitTrackArtist();
    void CommitGenre();
    bool FileNameOk();
    void SaveViews();
    void SaveGenre();
    void CopyID3GenreToVLGenre();
    void SaveUserGenres();

    LibraryDatabase& db_;
    TrackEditorHost& host_;
    const QStringList& category_names_;
    QString program_folder_;
    QString user_folder_;
    int index_ = -1;
    QString working_;
    QString stored_;
    TMyMpegInfo edited_;
    TMyMpegInfo saved_;
    std::array<EditBoxState, EditBoxCount> boxes_;
    std::array<bool, 32> views_{};
    std::array<bool, 32> categories_{};
    bool swap_ = false;
    QChar tempo_;
    QChar loudness_;
    bool shortcut_ = false;
    bool loading_ = false;
    bool file_info_changed_ = false;
    bool views_changed_ = false;
    bool categories_changed_ = false;
    bool db_dot_ = false;
    bool any_change_ = false;
    QString message_;
};
