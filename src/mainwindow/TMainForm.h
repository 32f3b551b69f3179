#pragma once
// The main window "Velorand": the library pane (view bar, artist/album tree,
// track list) and the temporary message panel over the place of the player
// display. It owns the library database of the run and opens it from the
// "User Files" folder below the program folder.
// User-interface thread only.
#include "library/DatabaseFile.h"
#include "library/DialogUsers.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryStatusView.h"
#include "library/ui/MyMessageDialog.h"

#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QLabel;
class QWidget;
class TempMessagePanel;

class TMainForm : public QMainWindow, public LibraryStatusView {
    Q_OBJECT
public:
    // program_folder: the folder of the program; its "User Files" folder is
    // the user folder (made when missing) unless user_folder names another.
    explicit TMainForm(const QString& program_folder, QWidget* parent = nullptr,
                       const QString& user_folder = {});
    ~TMainForm() override;

    const QString& ProgramFolder() const { return program_folder_; }
    const QString& UserFolder() const { return user_folder_; }

    // Opens "Velorand.db" of the user folder when it is not open; true when
    // the table then holds a record (DatabaseFile::OpenDatabase).
    bool OpenDatabase();

    LibraryDatabase& Database() { return db_; }
    DatabaseFile& DbFile() { return *db_file_; }
    MessageDialog& Dialog() { return dialog_; }
    DialogUsers& Users() { return dialog_users_; }
    // What the database file asks of the rest of the program; set before
    // OpenDatabase. Empty hooks do nothing.
    DatabaseFileHooks& DatabaseHooks() { return db_hooks_; }

    // Asked when the desktop asks the window to close; false refuses the
    // close. Empty: the window closes.
    std::function<bool()> CloseRequested;

    TempMessagePanel* TempMsgPnl() const { return temp_msg_pnl_; }
    QWidget* AAPanel() const { return aa_panel_; }
    QWidget* TrackListPanel() const { return track_list_panel_; }
    QWidget* ViewBtnPnl() const { return view_btn_pnl_; }

    // LibraryStatusView
    void SetLibraryStatusLED(QRgb colour) override;
    void ShowTempMessage(const QString& text, int seconds, int step, MsgAlign align,
                         QRgb colour) override;
    void ClearTempMessage() override;
    void ShowViewNames() override;
    void ShowArtistMode() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString program_folder_;
    QString user_folder_;
    LibraryDatabase db_;
    DialogUsers dialog_users_;
    MyMessageDialog dialog_;
    DatabaseFileHooks db_hooks_;
    std::unique_ptr<DatabaseFile> db_file_;

    TempMessagePanel* temp_msg_pnl_ = nullptr;
    QWidget* view_btn_pnl_ = nullptr;
    QWidget* aa_panel_ = nullptr;
    QWidget* track_list_panel_ = nullptr;
    QRgb library_led_ = LibraryLedRed;
    // Counts the temporary message down once a second.
    QTimer temp_msg_timer_;
};
