/*
 * Runs the makers registered for the secondary windows and shows what they return, turning a
 * missing maker, a null result or an exception into a failure result. Modal windows share one
 * routine that logs, makes, executes and frees them; the modeless ones sit in guarded pointers
 * that turn null when closing deletes them. The flag and counter change around the modal loop, so
 * code that runs inside it can tell that a window is up.
 */
#include "mainwindow/WindowLaunchers.h"

#include "library/BusyCursor.h"
#include "library/EventLog.h"
#include "library/TempMessages.h"

#include <exception>
#include <memory>

namespace {

template <typename Maker>
auto MakeWindow(const Maker& maker) -> decltype(maker()) {
    if (!maker)
        return nullptr;
    try {
        return maker();
    } catch (const std::exception& error) {
        WriteEventLog(QStringLiteral("Window not made: ") + QString::fromLocal8Bit(error.what()));
        return nullptr;
    }
}

}  // namespace

void WindowLaunchers::SetMaker(ModalWindow window, ModalWindowMaker maker) {
    makers_[static_cast<int>(window)] = std::move(maker);
}

QString WindowLaunchers::WindowName(ModalWindow window) {
    switch (window) {
    case ModalWindow::AAEdit: return QStringLiteral("AAEditForm");
    case ModalWindow::DBUtilities: return QStringLiteral("DBUtilitiesForm");
    case ModalWindow::ExportDB: return QStringLiteral("ExportDBForm");
    case ModalWindow::Filter: return QStringLiteral("FilterForm");
    case ModalWindow::Mp3ToWav: return QStringLiteral("Mp3ToWavForm");
    case ModalWindow::SearchPaths: return QStringLiteral("SearchPathsForm");
    case ModalWindow::SS: return QStringLiteral("SSForm");
    case ModalWindow::Count: break;
    }
    return {};
}

int WindowLaunchers::Launch(ModalWindow window) {
    // Events still run inside exec, so a second request can arrive while the saver is up; it is
    // refused here.
    if (window == ModalWindow::SS && screen_saver_showing_)
        return LaunchFailed;
    const int busy = window == ModalWindow::SearchPaths ? BeginBusy() : 0;
    WriteEventLog(QStringLiteral("Creating ") + WindowName(window));
    std::unique_ptr<QDialog> dialog(MakeWindow(makers_[static_cast<int>(window)]));
    // Ends before exec, so the hour-glass does not stay over the finished window; 0 means none was
    // begun.
    if (busy)
        EndBusy(busy);
    if (!dialog)
        return LaunchFailed;
    const bool saver = window == ModalWindow::SS;
    screen_saver_showing_ = screen_saver_showing_ || saver;
    ++showing_;
    const int result = dialog->exec();
    --showing_;
    if (saver)
        screen_saver_showing_ = false;
    return result;
}

int WindowLaunchers::ShowLogDisplayForm() {
    if (!log_display_) {
        log_display_ = MakeWindow(log_display_maker_);
        if (!log_display_)
            return LaunchFailed;
        // Closing deletes the viewer and nulls the pointer, so the next call makes a new one.
        log_display_->setAttribute(Qt::WA_DeleteOnClose);
    }
    log_display_->show();
    log_display_->raise();
    return 1;
}

bool WindowLaunchers::DAEFormShow() {
    if (!CDCopyWindowOpen()) {
        const int busy = BeginBusy();
        ShowTempMessage(QStringLiteral("Loading CD Audio Capture Program\rPlease wait ...."), TempMsgForever, 0,
                        MsgAlign::Centre, InfoMsg);
        // A window that still exists but is marked closed is shown again, not made anew.
        if (!dae_window_) {
            dae_window_ = MakeWindow(dae_maker_);
            if (dae_window_)
                dae_window_->setAttribute(Qt::WA_DeleteOnClose);
        }
        EndBusy(busy);
        if (!dae_window_)
            return false;
    }
    dae_window_->show();
    cd_copy_open_ = true;
    return true;
}
