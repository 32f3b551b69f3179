#pragma once
// The search-paths window "Music File Search": the folder tree over the mounted
// drives, the ticked list of search paths ("SearchPaths.txt"), where the titles of
// new records come from, and the search itself (MusicSearch). Made for one showing,
// modal, freed when it closes. User-interface thread only.
#include "library/MessageDialog.h"
#include "library/MusicSearch.h"
#include "library/SearchPathList.h"
#include "library/TitleSources.h"

#include <QDialog>
#include <QString>
#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

class TSearchPathsForm : public QDialog, private MusicSearchWindow {
public:
    struct Hooks {
        // The main window's filter switch and view load (both needed).
        std::function<void()> FilterOnOffBtnClick;
        std::function<void()> LoadView;
        // The player's hot keys; true when the key was taken. Unset: none.
        std::function<bool(int key, Qt::KeyboardModifiers modifiers)> PlayerKeyDown;
        // Opens a help topic. Unset: the help buttons are disabled.
        std::function<void(int topic)> ShowHelp;
    };

    // Everything given must outlive the window. sources are the run's title sources:
    // the window changes them at once. search_paths_file: the full path of "SearchPaths.txt".
    TSearchPathsForm(LibraryDatabase& db, ScanServices& services, LibraryVolumes& volumes, TitleSources& sources,
                     MessageDialog& dialog, const QString& search_paths_file, Hooks hooks, QWidget* parent = nullptr);
    ~TSearchPathsForm() override;

    // Closes the window also while a search runs, which it stops.
    void reject() override;

    MusicSearch& Search() { return search_; }
    const SearchPathList& Paths() const { return paths_; }
    bool RefreshTitlesRequested() const { return refresh_titles_; }

    // Prepares the window from the settings and the file (runs when it is shown).
    void SetupForm();
    // Takes the settings from the controls.
    void SearchCriteriaChange();
    // Writes "SearchPaths.txt"; false (logged) when it cannot be written.
    bool SavePaths();
    void SearchBtnClick();
    bool IsInSearchList(const QString& path) const { return paths_.IsInSearchList(path); }
    void EnableSearchBtn();
    // "Add  to Search List =>": the tree's selection joins the list, ticked (a whole
    // drive only after the user confirms).
    void AddBtnClick();
    // The tree's selection as the list would compare it: a drive root without "/".
    QString SelectedFolder() const;
    // Selects the tree's item of path (a drive, or a folder below one, opening the
    // folders on its way); false when it is not in the tree.
    bool SelectFolder(const QString& path);

    QTreeWidget* MusicPathSelect = nullptr;
    QListWidget* SearchPaths = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* UpBtn = nullptr;
    QPushButton* DnBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* SearchBtn = nullptr;
    QPushButton* DefaultsBtn = nullptr;
    QCheckBox* RefreshNamesCB = nullptr;
    QLineEdit* Delim1 = nullptr;
    QLineEdit* Delim2 = nullptr;
    QStatusBar* StatusBar = nullptr;
    QWidget* SearchPanel = nullptr;
    // The toggle button of row (0..3) and source (1..6); null where the row has none.
    QPushButton* SourceButton(int row, int source) const { return source_buttons_[row][source - 1]; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // MusicSearchWindow overrides
    void ProcessMessages() override;
    void WaitProcessingMessages(int ms) override;
    void DriveWaitEnded() override;
    void ShowStatus(const QString& text) override;
    void ShowProcessing(const QString& path) override;
    void SetSearching(bool searching) override;
    void FilterOnOffBtnClick() override { hooks_.FilterOnOffBtnClick(); }
    void LoadView() override { hooks_.LoadView(); }
    void SearchEnded() override;

    void BuildTitleSources(QWidget* box);
    void FillDrives();
    void FillFolder(QTreeWidgetItem* item);
    void ShowPaths(int selected);
    void EnableAddBtn();
    void EnableMoveButtons();
    void SetDefaults();
    void CloseBtnClick();
    // Escape and the player's keys; true when the key was taken.
    bool HandleKey(QKeyEvent* event);

    LibraryDatabase& db_;
    TitleSources& sources_;
    MessageDialog& dialog_;
    QString search_paths_file_;
    Hooks hooks_;
    MusicSearch search_;
    SearchPathList paths_;
    bool refresh_titles_ = false;
    bool set_up_ = false;
    bool filling_ = false;
    std::array<QButtonGroup*, 4> source_groups_{};
    std::array<std::array<QPushButton*, 6>, 4> source_buttons_{};
    QLabel* delimiter_labels_[2] = {};
};
