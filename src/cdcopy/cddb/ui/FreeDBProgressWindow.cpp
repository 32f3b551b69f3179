/*
 * Runs one progress window per lookup: OpenProgress builds and shows it, the Show and Hide calls
 * pass texts and match lists on to it, and CloseProgress gives the focus back to the window that
 * had it before. Calls that arrive while no window exists do nothing, as progress_ is tested
 * first.
 */
#include "cdcopy/cddb/ui/FreeDBProgressWindow.h"

#include "cdcopy/cddb/ui/TFreeDBProgress.h"

#include <QApplication>
#include <QLabel>

FreeDBProgressWindow::FreeDBProgressWindow(QWidget* owner, const CddbSettings& settings, CddbDiscReader& reader,
                                           FreeDBTitleTarget& target)
    : owner_(owner), lookup_(settings, reader, target, *this) {}

FreeDBProgressWindow::~FreeDBProgressWindow() {
    // The window holds a reference to lookup_, so it must go before the members are destroyed.
    delete progress_.data();
}

void FreeDBProgressWindow::OpenProgress(const QString& caption) {
    delete progress_.data();
    // Read before show(), which can make the new window the active one.
    was_active_ = QApplication::activeWindow();
    progress_ = new TFreeDBProgress(owner_, lookup_);
    progress_->FormCreate(caption);
    // Modal to the whole program while the lookup runs on the event loop.
    progress_->setWindowModality(Qt::ApplicationModal);
    progress_->show();
    progress_->repaint();
}

void FreeDBProgressWindow::ShowState(const QString& text) {
    if (!progress_)
        return;
    progress_->Label1->setText(text);
    progress_->Label1->repaint();
}

void FreeDBProgressWindow::ShowMatches(const CddbMatches& matches) {
    if (progress_)
        progress_->ShowMatches(matches);
}

void FreeDBProgressWindow::HideMatches() {
    if (progress_)
        progress_->HideMatches();
}

void FreeDBProgressWindow::CloseProgress() {
    if (progress_) {
        // Later: the lookup may end inside one of the window's own handlers.
        progress_->hide();
        progress_->deleteLater();
        // Cleared at once, since the QPointer itself would turn null only when the deferred delete
        // runs.
        progress_ = nullptr;
    }
    if (was_active_)
        was_active_->activateWindow();
    was_active_ = nullptr;
}
