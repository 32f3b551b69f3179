#pragma once
// The main window "Velorand": the library pane (view bar, artist/album tree,
// track list with its header, the statistics line) and the temporary message
// panel over the place of the player display. It owns the library database
// of the run and opens it from the "User Files" folder below the program
// folder. User-interface thread only.
#include "library/DatabaseFile.h"
#include "library/DialogUsers.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryPane.h"
#include "library/LibraryStatusView.h"
#include "library/ViewBar.h"
#include "library/ui/MyMessageDialog.h"
#include "mainwindow/WindowLaunchers.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class AATreeView;
class MaintenancePanel;
class QLabel;
class QPushButton;
class QWidget;
class TempMessagePanel;
class TrackList;
class ViewBarWidget;

class TMainForm : public QMainWindow, public LibraryStatusView {
    Q_OBJECT
public:
    // program_folder: the folder of the program; its "User Files" folder is
    // the user folder (made when missing) unless user_folder names another.
    // The list icons of size setting 1 are loaded from the program folder.
    // hooks: what the database file asks of the rest of the program.
    explicit TMainForm(const QString& program_folder, QWidget* parent = nullptr,
                       const QString& user_folder = {}, DatabaseFileHooks hooks = {});
    ~TMainForm() override;

    const QString& ProgramFolder() const { return program_folder_; }
    const QString& UserFolder() const { return user_folder_; }

    // Opens "Velorand.db" of the user folder when it is not open; true when
    // the table then holds a record (DatabaseFile::OpenDatabase).
    bool OpenDatabase();

    // Rebuilds the library pane for the current view and filter: opens the
    // database first; false, with empty lists, when the library is empty.
    bool LoadView();

    // Loads the list icons of an icon size setting (1..3) from the program
    // folder. False, logged as "Unable to load icons from file <path>", when
    // a strip is missing; the lists then draw without icons.
    bool LoadListIcons(int icon_size_setting);

    LibraryDatabase& Database() { return db_; }
    DatabaseFile& DbFile() { return *db_file_; }
    MessageDialog& Dialog() { return dialog_; }
    DialogUsers& Users() { return dialog_users_; }
    ViewBar& Views() { return view_bar_; }
    LibraryPane& Pane() { return pane_; }
    // The stored view, the view on the first view button and the tree's
    // expansion, applied at the first view load.
    void ApplyLibrarySettings(int current_view, int view_button_pos, bool aa_expanded);
    // Called when a view button is pressed, before its view loads.
    void SetViewButtonPressed(std::function<void()> pressed) { view_button_pressed_ = std::move(pressed); }
    // The play list the library pane fills; may be null.
    void SetPlayList(PlayListTarget* play_list) { pane_.SetPlayList(play_list); }

    // Redraw the visible nodes or rows without reloading.
    void RedrawAATreeView();
    void RedrawTrackList();
    // Shows the pane's header line and statistics line again.
    void WriteTrackListHeader();
    void ShowLibraryStats();
    // One tenth-second tick of the player timer for the delayed album highlight.
    void HighlightTick();

    // Asked when the desktop asks the window to close; false refuses the
    // close. Empty: the window closes.
    std::function<bool()> CloseRequested;

    // The secondary windows, each made on demand.
    WindowLaunchers& Launchers() { return launchers_; }

    TempMessagePanel* TempMsgPnl() const { return temp_msg_pnl_; }
    // The player panel: the temporary message at its left, then the maintenance panel;
    // the player adds its controls at the right (a horizontal layout).
    QWidget* PlayerPnl() const { return player_pnl_; }
    MaintenancePanel* MaintBtnsPnl() const { return maint_btns_pnl_; }
    QWidget* ViewBtnPnl() const { return view_btn_pnl_; }
    ViewBarWidget* ViewBarControl() const { return view_bar_widget_; }
    QWidget* AAPanel() const { return aa_panel_; }
    QWidget* TrackListPanel() const { return track_list_panel_; }
    // Holds the play list's view (in a vertical layout).
    QWidget* PlayListPanel() const { return play_list_panel_; }
    QWidget* LibraryViewPanel() const { return library_view_panel_; }
    AATreeView* AATree() const { return aa_tree_view_; }
    TrackList* Tracks() const { return track_list_; }
    QLabel* TrackListHeader() const { return track_list_header_; }
    QLabel* LibraryStatsLabel() const { return library_stats_; }
    QPushButton* CurrentViewBtn() const { return current_view_btn_; }
    QRgb LibraryStatusLED() const { return library_led_; }

    // LibraryStatusView
    void SetLibraryStatusLED(QRgb colour) override;
    void ShowTempMessage(const QString& text, int seconds, int step, MsgAlign align,
                         QRgb colour) override;
    void ClearTempMessage() override;
    void ShowViewNames() override;
    void ShowArtistMode() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLibraryPane(QWidget* central);
    void ShowCurrentViewCaption();

    QString program_folder_;
    QString user_folder_;
    LibraryDatabase db_;
    DialogUsers dialog_users_;
    MyMessageDialog dialog_;
    std::unique_ptr<DatabaseFile> db_file_;
    int first_view_button_ = 0;
    std::function<void()> view_button_pressed_;
    ViewBar view_bar_;
    LibraryPane pane_;

    WindowLaunchers launchers_;
    TempMessagePanel* temp_msg_pnl_ = nullptr;
    QWidget* player_pnl_ = nullptr;
    MaintenancePanel* maint_btns_pnl_ = nullptr;
    QWidget* view_btn_pnl_ = nullptr;
    ViewBarWidget* view_bar_widget_ = nullptr;
    QWidget* library_view_panel_ = nullptr;
    QWidget* aa_panel_ = nullptr;
    QWidget* track_list_panel_ = nullptr;
    QWidget* play_list_panel_ = nullptr;
    AATreeView* aa_tree_view_ = nullptr;
    TrackList* track_list_ = nullptr;
    QLabel* track_list_header_ = nullptr;
    QLabel* library_stats_ = nullptr;
    QPushButton* current_view_btn_ = nullptr;
    QRgb library_led_ = LibraryLedRed;
};
