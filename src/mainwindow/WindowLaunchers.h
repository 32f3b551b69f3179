#pragma once
// The launchers of the secondary windows: each makes its window on demand, shows it and
// returns the modal result, or LaunchFailed when the window could not be made. A window
// exists once its Part has put a maker here; until then its launcher fails.
// User-interface thread only.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

inline constexpr int LaunchFailed = 3;

enum class ModalWindow { AAEdit, DBUtilities, ExportDB, Filter, Mp3ToWav, SearchPaths, SS, Count };

// Makes the window (parent: the main window); null or an exception means it could not be made.
using ModalWindowMaker = std::function<QDialog*()>;
using ModelessWindowMaker = std::function<QWidget*()>;

class WindowLaunchers {
public:
    void SetMaker(ModalWindow window, ModalWindowMaker maker);
    void SetLogDisplayMaker(ModelessWindowMaker maker) { log_display_maker_ = std::move(maker); }
    void SetDAEMaker(ModelessWindowMaker maker) { dae_maker_ = std::move(maker); }

    // Logs "Creating " and the window name, makes the window, shows it modal and frees it
    // after; the modal result, or LaunchFailed. ShowSearchPathsForm shows the hour-glass
    // while the window is made; ShowSSForm fails also while the screen saver shows.
    int ShowAAEditForm() { return Launch(ModalWindow::AAEdit); }
    int ShowDBUtilitiesForm() { return Launch(ModalWindow::DBUtilities); }
    int ShowExportDBForm() { return Launch(ModalWindow::ExportDB); }
    int ShowFilterForm() { return Launch(ModalWindow::Filter); }
    int ShowMp3ToWavForm() { return Launch(ModalWindow::Mp3ToWav); }
    int ShowSearchPathsForm() { return Launch(ModalWindow::SearchPaths); }
    int ShowSSForm() { return Launch(ModalWindow::SS); }

    // The event-log viewer, modeless: 1 when shown, LaunchFailed when not made.
    int ShowLogDisplayForm();

    // The CD copy window, modeless: when not open, the hour-glass, the message "Loading CD
    // Audio Capture Program" / "Please wait ...." (until replaced) and the window is made;
    // then it shows and is marked open. False when it could not be made.
    bool DAEFormShow();
    // Whether the CD copy window is open; that window clears it when it closes.
    bool CDCopyWindowOpen() const { return dae_window_ != nullptr && cd_copy_open_; }
    void SetCDCopyWindowClosed() { cd_copy_open_ = false; }
    QWidget* CDCopyWindow() const { return dae_window_; }

    // Whether a modal window made here shows now (the maintenance cover waits for it).
    bool AnyShowing() const { return showing_ > 0; }

    static QString WindowName(ModalWindow window);

private:
    int Launch(ModalWindow window);

    ModalWindowMaker makers_[static_cast<int>(ModalWindow::Count)];
    ModelessWindowMaker log_display_maker_;
    ModelessWindowMaker dae_maker_;
    QPointer<QWidget> log_display_;
    QPointer<QWidget> dae_window_;
    bool cd_copy_open_ = false;
    bool screen_saver_showing_ = false;
    int showing_ = 0;
};
