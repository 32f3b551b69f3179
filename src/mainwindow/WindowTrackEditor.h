#pragma once
// The track editor of the running program: the editor's state, made with the run and kept
// for it, over the main window's library and the player; its window is made on first use,
// shown modal and freed when it closes. Opened from the track list, the play list and the
// player. User-interface thread only.
#include "library/TrackEditor.h"
#include "library/ui/TTrackInfoForm.h"
#include "mainwindow/keys/PlayerKeys.h"

#include <QPointer>
#include <QString>
#include <memory>

class Launcher;
class TMainForm;
class WindowPlayer;

class WindowTrackEditor : private TrackEditorHost {
public:
    // window, player, keys and launcher must outlive the editor.
    WindowTrackEditor(TMainForm& window, WindowPlayer& player, PlayerKeys& keys, Launcher& launcher);
    ~WindowTrackEditor() override;

    enum class Caller { TrackList, PlayList, Player };
    // Loads the record of a track-list row, a play-list line or the loaded track, and shows
    // the window unless it shows already.
    void DisplayTrackInfo(Caller caller, int row);

    bool Showing() const { return form_ && form_->isVisible(); }
    TTrackInfoForm* Form() const { return form_.data(); }
    TrackEditor& Editor() { return editor_; }
    int PlayListRow = -1;

private:
    // TrackEditorHost overrides
    bool AskYesNo(const QString& text) override;
    void Warn(const QString& text) override;
    void ReleaseFile(const QString& path) override;
    void RekeyPlayer(const QString& old_key, const QString& new_key) override;
    void RekeySavedPlayLists(const QString& old_key, const QString& new_key) override;
    void RecordStored(int index) override;

    void Step(int step);
    void TestPlay();
    void Closed();

    TMainForm& window_;
    WindowPlayer& player_;
    PlayerKeys& keys_;
    Launcher& launcher_;
    TrackEditor editor_;
    Caller caller_ = Caller::TrackList;
    QPointer<TTrackInfoForm> form_;
};
