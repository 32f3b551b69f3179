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
#include "library/ui/LibraryListView.h"
#include "library/ui/MyMessageDialog.h"
#include "mainwindow/PlayerTimers.h"
#include "mainwindow/WindowLaunchers.h"
#include "mainwindow/skin/SkinnedFrame.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class AATreeView;
class HeldButton;
class MaintenancePanel;
class QLabel;
class QAbstractScrollArea;
class QPushButton;
class QWidget;
class TModalTextEdit;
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
    // a strip is missing; the lists then keep the icons they had.
    bool LoadListIcons(int icon_size_setting);
    // The path of the first icon file of an icon size setting that is missing; empty when both are there.
    QString MissingIconFile(int icon_size_setting) const;

    // SetupListTextSize: the fonts of the lists, their headers, the current-view button and the
    // statistics by the text size table, the icon set, the row height (measured once the
    // window is tall enough) and the time columns. False when an icon file is missing: that is
    // logged and shown, and the lists keep the icons they have.
    bool SetupListTextSize(int text_size, int icon_size);
    int ListTextSize() const { return list_text_size_; }
    int ListIconSize() const { return list_icon_size_; }
    // MeasureRowHeight: the lists' row height once the window is more than 100 pixels
    // taller than the player panel; else the frame's row height stays.
    int MeasureRowHeight();
    // The play list the list sizes also reach (null: none).
    void SetPlayListView(QAbstractScrollArea* view) { play_list_view_ = view; }
    // EnDisKeyBtns: the key buttons and panels enabled or disabled together (play to WAV).
    void EnDisKeyBtns(bool enable);
    // LoadHints from "ToolTips.txt" of the program folder.
    void LoadHints(bool show_hints, bool show_list_hints);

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

    // The skinned frame: skin bitmaps, layouts, full screen, dimming, list scroll bars.
    SkinnedFrame& Frame() { return *frame_; }
    // The lists' colours at full brightness (the scheme's); dimming halves what is shown.
    void SetListColours(const LibraryListColours& colours);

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
    SkinLed* LibraryStatusLEDControl() const { return library_status_led_; }

    // --- Library pane controls ---

    // Held buttons (the view bar's scroll buttons, codes 1 and 2; the tree's
    // and the track list's scroll buttons, 11 to 14) leave their repeat to
    // the player timer: HeldButtonDown(code, delay ticks, page steps, ticks
    // between steps or 0 for the timer's rule) at the press, and while
    // library items are dragged over a view-bar scroll button (3, 3);
    // HeldButtonUp() at the release or when the drag leaves. The timer then
    // calls the step methods below. While HeldButtonDown is unset a click
    // makes one step itself.
    std::function<void(int code, int delay, bool page, int interval)> HeldButtonDown;
    std::function<void()> HeldButtonUp;
    // One step of the view bar: one view lower (not below view 0), one view
    // higher (while the last button stays at view 31 or below).
    void ScrollViewsRight();
    void ScrollViewsLeft();
    // One line or page of the tree or the track list; false, and nothing
    // moves, for a list the library pane does not hold.
    bool ScrollListStep(ScrolledList list, bool up, bool page);

    // View-edit mode of the library pane (off at start).
    bool ViewEditMode() const { return pane_.ViewEditMode; }
    // EditViewBtn: switches view-edit mode and reloads the view.
    void EditViewBtnClick();
    // FilterOnOffBtn: switches the library filter and reloads the view.
    void FilterOnOffBtnClick();
    // ByAlbumArtistBtn, ByTrackArtistBtn: switch the artist mode when it
    // changes and the loaded track has no unsaved edits; the records' artists
    // are swapped and the view reloaded. Both buttons show the mode after.
    void ByAlbumArtistBtnClick();
    void ByTrackArtistBtnClick();
    // Asked before the artist mode switches: the loaded track's presets or
    // track ends have unsaved edits. Unset: there is no player, so none.
    std::function<bool()> TrackSettingsUnsaved;

    // A volume came online or went offline: the tree and the track list draw
    // their availability icons again and RefreshPlayListIcons (the play
    // list's RefreshPlayListOnlineStatus; unset while there is no play list)
    // runs.
    void RefreshAvailabilityIcons();
    std::function<void()> RefreshPlayListIcons;

    // Lock-down: captions cannot be edited; a right click on a view button shows no editor.
    bool CaptionEditingLocked = false;
    // The caption editor of the run (made with the window, lives as long).
    TModalTextEdit* CaptionEditor() const { return caption_editor_; }
    // The caption editor over a control, unless lock-down forbids it: the new caption,
    // empty for no change.
    QString EditCaption(int left, int width, int top, const QFont& font, const QString& text);
    // A library window renamed the views: the names stored and the view buttons recaptioned.
    void RenameViews(const QStringList& names);
    // A library window renamed the categories: the lines sorted, the records' field 12 moved
    // along and the file saved (a failure is logged). For each new place, its old place.
    QList<int> RenameCategories(const QStringList& lines);
    QPushButton* EditViewBtn() const { return edit_view_btn_; }
    // Opens the library filter window: disabled until the run connects it.
    QPushButton* FilterBtn() const { return filter_btn_; }
    QPushButton* FilterOnOffBtn() const { return filter_on_off_btn_; }
    QPushButton* ByAlbumArtistBtn() const { return by_album_artist_btn_; }
    QPushButton* ByTrackArtistBtn() const { return by_track_artist_btn_; }
    // AAUpBtn, AADnBtn, TLUpBtn, TLDnBtn.
    HeldButton* ListScrollButton(ScrolledList list, bool up) const;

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
    // Library pane controls.
    QWidget* ListWithScrollButtons(QWidget* list, ScrolledList scrolled, QWidget* parent);
    void SetupHeldButton(HeldButton* button);
    void SwitchArtistMode(bool track_artist_mode);
    // The mode buttons show view-edit mode, the filter and the artist mode.
    void ShowLibraryModeButtons();

    void ShowListColours();

    QString program_folder_;
    QString user_folder_;
    // Before every widget: the controls draw from its bitmap list.
    std::unique_ptr<SkinnedFrame> frame_;
    LibraryListColours list_colours_;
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
    SkinLed* library_status_led_ = nullptr;
    QAbstractScrollArea* play_list_view_ = nullptr;
    int list_text_size_ = 2;
    int list_icon_size_ = 1;

    // Library pane controls.
    TModalTextEdit* caption_editor_ = nullptr;
    QPushButton* edit_view_btn_ = nullptr;
    QPushButton* filter_btn_ = nullptr;
    QPushButton* filter_on_off_btn_ = nullptr;
    QPushButton* by_album_artist_btn_ = nullptr;
    QPushButton* by_track_artist_btn_ = nullptr;
    HeldButton* aa_up_btn_ = nullptr;
    HeldButton* aa_dn_btn_ = nullptr;
    HeldButton* tl_up_btn_ = nullptr;
    HeldButton* tl_dn_btn_ = nullptr;
};
