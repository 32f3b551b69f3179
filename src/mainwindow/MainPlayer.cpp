/*
 * Joins the play list, the next-track choice and the timers on the window's library, and is itself
 * the host, deck and output that they call back. Power and close requests go on to the run, saving
 * and view loading to the window. Repeat and shuffle are copied from the settings at construction;
 * later clicks change only the copies.
 */
#include "mainwindow/MainPlayer.h"

#include "library/ui/WidgetHelpers.h"
#include "mainwindow/ProgramLife.h"
#include "mainwindow/TMainForm.h"
#include "player/ui/PlayListModel.h"
#include "player/ui/PlayListView.h"

#include <QApplication>
#include <QLayout>

// Members are built in the order the header declares them, and each takes references to ones
// declared before it. Keep that order when adding a part.
MainPlayer::MainPlayer(TMainForm& window, ProgramLife& life)
    : window_(window), life_(life), volumes_(window.Database()), tracks_(window.Database()),
      list_(window.Database(), tracks_, *this, window.UserFolder()),
      choice_(window.Database(), volumes_, list_, *this, state_, life.Settings(), *this, random_),
      timers_(state_, window.Database(), volumes_, list_, *this, choice_, life.Settings(), *this, *this, *this),
      model_(std::make_unique<PlayListModel>(list_)),
      repeat_(life.Settings().Buttons.RepeatOn), shuffle_(life.Settings().Buttons.ShuffleOn) {
    QWidget* panel = window.PlayListPanel();
    // The panel owns the view. If it deletes the view first, the QPointer turns null and the
    // delete in the destructor does nothing.
    view_ = new PlayListView(*model_, panel);
    view_->setObjectName(QStringLiteral("PlayList"));
    panel->layout()->addWidget(view_);
    view_->SetPlaySelected([this](int line) { choice_.PlaySelectedBtnClick(line); });
}

PlayListView* MainPlayer::View() const {
    return view_.data();
}

MainPlayer::~MainPlayer() {
    // The window may outlive the player: its view must not read a freed model.
    delete view_.data();
}

bool MainPlayer::PowerDownRequested() const {
    return life_.PowerDownRequested() && life_.Stage() != RunStage::Ended;
}

void MainPlayer::CloseProgram() {
    if (life_.Stage() != RunStage::Ended) life_.CloseProgram();
}

void MainPlayer::PowerBtnClick() {
    life_.PowerBtnClick();
}

void MainPlayer::SaveDatabase() {
    // The timer has counted to 0; the file's own last step saves and, when
    // the save fails, starts the countdown again.
    window_.Database().State().SaveCountdown = 1;
    window_.DbFile().CountDownSave();
}

void MainPlayer::LoadView() {
    window_.LoadView();
}

bool MainPlayer::ApplicationActive() const {
    // Any active window of this application counts, dialogs included; null means that none of them
    // is active.
    return QApplication::activeWindow() != nullptr;
}

void MainPlayer::WaitWithMessages(int milliseconds) {
    ::WaitWithMessages(milliseconds);
}
