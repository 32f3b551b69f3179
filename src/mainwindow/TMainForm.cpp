#include "mainwindow/TMainForm.h"

#include "library/TempMessages.h"
#include "library/ui/TempMessagePanel.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

TMainForm::TMainForm(const QString& program_folder, QWidget* parent, const QString& user_folder)
    : QMainWindow(parent),
      program_folder_(program_folder),
      user_folder_(user_folder.isEmpty() ? program_folder + QStringLiteral("/User Files") : user_folder),
      db_(*this),
      dialog_(dialog_users_, this) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velorand"));
    QDir().mkpath(user_folder_);

    // The hooks are read when called, so they can be set after construction.
    DatabaseFileHooks forward;
    forward.FatalStop = [this] {
        if (db_hooks_.FatalStop) db_hooks_.FatalStop();
    };
    forward.DatabaseOpened = [this] {
        if (db_hooks_.DatabaseOpened) db_hooks_.DatabaseOpened();
    };
    forward.DatabaseClosed = [this] {
        if (db_hooks_.DatabaseClosed) db_hooks_.DatabaseClosed();
    };
    forward.NoOfBackups = [this] {
        return db_hooks_.NoOfBackups ? db_hooks_.NoOfBackups() : DefaultNoOfBackups;
    };
    db_file_ = std::make_unique<DatabaseFile>(db_, user_folder_, dialog_, std::move(forward));

    resize(800, 600);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The place of the player display; the temporary message covers it.
    auto* player_pnl = new QWidget(central);
    player_pnl->setObjectName(QStringLiteral("PlayerPnl"));
    player_pnl->setFixedHeight(TempMessagePanel::DesignHeight + 20);
    temp_msg_pnl_ = new TempMessagePanel(player_pnl);
    temp_msg_pnl_->setGeometry(10, 10, 400, TempMessagePanel::DesignHeight);
    TheTempMessages().SetView(temp_msg_pnl_);
    column->addWidget(player_pnl);

    view_btn_pnl_ = new QWidget(central);
    view_btn_pnl_->setObjectName(QStringLiteral("ViewBtnPnl"));
    view_btn_pnl_->setFixedHeight(24);
    column->addWidget(view_btn_pnl_);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    aa_panel_ = new QWidget(splitter);
    aa_panel_->setObjectName(QStringLiteral("AAPanel"));
    track_list_panel_ = new QWidget(splitter);
    track_list_panel_->setObjectName(QStringLiteral("TrackListPanel"));
    splitter->addWidget(aa_panel_);
    splitter->addWidget(track_list_panel_);
    column->addWidget(splitter, 1);

    connect(&temp_msg_timer_, &QTimer::timeout, this, [] { TempMessageTick(); });
    temp_msg_timer_.start(1000);
}

TMainForm::~TMainForm() {
    if (TheTempMessages().View() == temp_msg_pnl_) TheTempMessages().SetView(nullptr);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (CloseRequested && !CloseRequested())
        event->ignore();
    else
        QMainWindow::closeEvent(event);
}

bool TMainForm::OpenDatabase() { return db_file_->OpenDatabase(); }

void TMainForm::SetLibraryStatusLED(QRgb colour) { library_led_ = colour; }

void TMainForm::ShowTempMessage(const QString& text, int seconds, int step, MsgAlign align,
                                QRgb colour) {
    ::ShowTempMessage(text, seconds, step, align, colour);
}

void TMainForm::ClearTempMessage() { ::ClearTempMessage(); }

void TMainForm::ShowViewNames() {}

void TMainForm::ShowArtistMode() {}
