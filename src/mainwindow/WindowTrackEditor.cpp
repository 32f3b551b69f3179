/*
 * Connects the track editor's form to the main window's library pane and to the player.
 * DisplayTrackInfo turns a track-list row, a play-list line or the loaded track into a record
 * index, creates the form if there is none, and loads the record into it. The form calls back
 * through its hooks to step, test-play or rename, while the editor reaches the window and the
 * player through the host overrides. The caller and row kept from the last display decide where
 * Step goes next.
 */
#include "mainwindow/WindowTrackEditor.h"

#include "library/CategoryList.h"
#include "library/EventLog.h"
#include "library/RecordFields.h"
#include "library/ui/TrackList.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "platform/FileAvailable.h"
#include "platform/Launcher.h"
#include "player/SavedPlayListKeys.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

// The database and folders are taken from the window while the members are initialised, so the
// window must already be able to supply them.
WindowTrackEditor::WindowTrackEditor(TMainForm& window, WindowPlayer& player, PlayerKeys& keys, Launcher& launcher)
    : window_(window), player_(player), keys_(keys), launcher_(launcher),
      editor_(window.Database(), *this, CategoryNames, window.ProgramFolder(), window.UserFolder()) {}

// The form uses editor_ and its hooks capture this object, so it has to go before the members do.
// If it was closed and freed earlier, the QPointer is null and the delete does nothing.
WindowTrackEditor::~WindowTrackEditor() { delete form_.data(); }

// Also called by Step while the form is open; the form is then reused and only its record and
// caption change. For Caller::Player the row is ignored and the caption gets no number. Rows count
// from 0 and are shown from 1, so row 4 gives "5 ".
void WindowTrackEditor::DisplayTrackInfo(Caller caller, int row) {
    LibraryPane& pane = window_.Pane();
    const PlayList& list = player_.Session().List;
    int record = -1;
    QString caller_name;
    QString number;
    switch (caller) {
    case Caller::TrackList:
        record = pane.Tracks().RecordAt(row);
        pane.TrackListRow = row;
        caller_name = QStringLiteral("Tracklist");
        number = QString::number(row + 1) + QLatin1Char(' ');
        break;
    case Caller::PlayList:
        // A line outside the list leaves record at -1, which ends the call below.
        if (row >= 0 && row < list.Count())
            record = window_.Database().FindRecordByKey(list.Entries()[row].key);
        PlayListRow = row;
        caller_name = QStringLiteral("Playlist");
        number = QString::number(row + 1) + QLatin1Char(' ');
        break;
    case Caller::Player:
        record = player_.Session().Loader.LoadedTrackRecord();
        caller_name = QStringLiteral("Player");
        break;
    }
    // Without a record the form, caller_ and the pane's edited record stay as they were.
    if (record < 0)
        return;
    caller_ = caller;
    pane.EditedRecordIndex = record;
    pane.EditorCallerList = caller_name;
    editor_.CurrentView = pane.CurrentView;
    if (!form_) {
        WriteEventLog(QStringLiteral("Creating TrackInfoForm"));
        form_ = new TTrackInfoForm(editor_, window_.Database().ViewNames(), CategoryNames, &window_);
        // Closing frees the form and the QPointer then reads null, so the next call builds a new
        // one with the view names of that moment.
        form_->setAttribute(Qt::WA_DeleteOnClose);
        TTrackInfoForm::Hooks hooks;
        hooks.NextTrack = [this](int step) { Step(step); };
        hooks.TestPlay = [this] { TestPlay(); };
        hooks.Explore = [this](const QString& path) {
            window_.Dialog().ShowMessageDialog(
                QStringLiteral("To update Velorand's database after using the Windows Explorer, remember to "
                               "perform a search of any folders or files which may have been moved or renamed."),
                MsgAlign::Left, DialogConfirm, ButtonOk, 1, true);
            // Opens the folder that holds the file, not the file itself, once the reminder has
            // been shown.
            launcher_.OpenDocument(QFileInfo(path).absolutePath());
        };
        hooks.PlayerKey = [this](QKeyEvent* event) { return keys_.PlayerKeyDown(event->key(), event->modifiers()); };
        hooks.MouseWheel = [this](int wheel_delta) {
            keys_.MouseWheel(WheelSender::TrackEditor, Qt::NoModifier, wheel_delta, QPoint());
        };
        hooks.EditCaption = [this](int left, int width, int top, const QFont& font, const QString& text) {
            return window_.EditCaption(left, width, top, font, text);
        };
        hooks.ViewsRenamed = [this](const QStringList& names) { window_.RenameViews(names); };
        hooks.CategoriesRenamed = [this](const QStringList& lines) { window_.RenameCategories(lines); };
        hooks.RecordShown = [this](int index) { window_.Pane().EditedRecordIndex = index; };
        form_->SetHooks(std::move(hooks));
        // The form is also the connection's context, so the connection ends with it.
        QObject::connect(form_, &QDialog::finished, form_, [this] { Closed(); });
    }
    form_->SetCaller(caller_name, number);
    editor_.LoadTrack(record);
    form_->Refresh();
    // Focus goes to the track box only when the form opens; stepping to another record leaves it
    // where the user had it.
    if (!form_->isVisible()) {
        form_->show();
        form_->Edit(EditBox::Track)->setFocus();
    }
}

// Carries out a view reload that was left pending in the database's state, now that the form has
// finished.
void WindowTrackEditor::Closed() {
    window_.update();
    LibraryDatabase& db = window_.Database();
    if (db.State().ViewReloadPending)
        window_.LoadView();
}

// Moves to a neighbouring row of the list the editor was opened from. There is no wrapping: with
// 10 rows, a step of 1 from row 9 gives 10 and nothing happens. When the caller is the player,
// there is no list to step through.
void WindowTrackEditor::Step(int step) {
    LibraryPane& pane = window_.Pane();
    if (caller_ == Caller::TrackList) {
        const int row = pane.TrackListRow + step;
        if (row < 0 || row >= pane.Tracks().Count())
            return;
        pane.TrackListSelectItem(row);
        window_.RedrawTrackList();
        window_.Tracks()->MakeSelectionVisible();
        DisplayTrackInfo(Caller::TrackList, row);
    } else if (caller_ == Caller::PlayList) {
        const int line = PlayListRow + step;
        if (line < 0 || line >= player_.Session().List.Count())
            return;
        player_.Session().List.ClearSelection();
        // The play list may have no view; the step then still loads the line's record.
        if (PlayListView* view = player_.View())
            view->SelectLine(line);
        DisplayTrackInfo(Caller::PlayList, line);
    }
}

// Plays the edited record from its saved path, so a path typed but not yet stored is not used. The
// flag and the chosen record are set before the current track is stopped, so that they are in
// place for whatever follows the stop.
void WindowTrackEditor::TestPlay() {
    if (!FileAvailable(editor_.SavedFileInfo().RealPath))
        return;
    PlayerSession& session = player_.Session();
    session.State.TestPlay = true;
    session.Choice.DirectRecord = editor_.EditedRecordIndex();
    session.StopPlayingCurrentTrack();
}

// Any answer other than Yes counts as No.
bool WindowTrackEditor::AskYesNo(const QString& text) {
    return window_.Dialog().ShowMessageDialog(text, MsgAlign::Centre, DialogWarning, ButtonYes | ButtonNo,
                                              NoDialogSlot, false) == DialogYes;
}

void WindowTrackEditor::Warn(const QString& text) {
    window_.Dialog().ShowMessageDialog(text, MsgAlign::Centre, DialogWarning, ButtonOk, NoDialogSlot, false);
}

// Both decks are checked, since both can hold the same file. The current deck is stopped before it
// is cleared; the other one is only cleared. Paths must match exactly as strings.
void WindowTrackEditor::ReleaseFile(const QString& path) {
    Decks& decks = player_.PlayerDecks();
    if (decks.CurrentDeck.Source->FileName() == path) {
        player_.StopBtnClick();
        Decks::ClearDeck(decks.CurrentDeck);
    }
    if (decks.OtherDeck.Source->FileName() == path)
        Decks::ClearDeck(decks.OtherDeck);
}

// The key is held in two places, the play-list entries and the loader; changing only one would
// leave the other pointing at the old key.
void WindowTrackEditor::RekeyPlayer(const QString& old_key, const QString& new_key) {
    PlayerSession& session = player_.Session();
    session.List.ReplaceKey(old_key, new_key);
    if (session.Loader.LoadedTrackKey == old_key)
        session.Loader.LoadedTrackKey = new_key;
}

void WindowTrackEditor::RekeySavedPlayLists(const QString& old_key, const QString& new_key) {
    RekeySavedPlayListFiles(window_.UserFolder(), old_key, new_key);
}

// Brings the displays and the player's copies of the titles up to date with a stored record.
// Play-list lines are found by the record's present key, so they must carry that key by now.
void WindowTrackEditor::RecordStored(int index) {
    window_.RedrawAATreeView();
    window_.RedrawTrackList();
    PlayerSession& session = player_.Session();
    if (session.Loader.LoadedTrackRecord() == index)
        session.Loader.LoadPlayerTitles(index);
    const QString key = window_.Database().Records().GetField(index, Field::DbKey);
    PlayList& list = session.List;
    for (int line = list.LocateItemInPlayList(0, key); line >= 0; line = list.LocateItemInPlayList(line + 1, key))
        list.RefreshPlayListLine(line);
}
