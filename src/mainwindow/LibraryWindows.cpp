/*
 * Connects the search-paths window and the filter window to the main window, the player and the
 * settings. The constructor registers a maker for each form and connects the two buttons; a click
 * then goes through the launchers, which use the maker. A search also brackets its form with other
 * work: it pauses a playing output, copies the title sources out of the settings and back, and
 * refreshes the database state after an accepted result. What must survive a form, such as the
 * sources and the filter memory, is kept in this object.
 */
#include "mainwindow/LibraryWindows.h"

#include "library/CategoryList.h"
#include "library/MusicScan.h"
#include "library/SearchPaths.h"
#include "library/ui/TFilterForm.h"
#include "library/ui/TModalTextEdit.h"
#include "library/ui/TSearchPathsForm.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "player/MainSettings.h"

#include <QDir>
#include <QPushButton>

namespace {

// The values are matched by position, so their order must follow the fields of TitleSources; a
// swap between fields of the same type would still compile.
TitleSources SourcesOf(const MainSettings::SearchPanelKeys& keys) {
    return {keys.AlbumArtistField, keys.TrackArtistField, keys.AlbumTitleField,
            keys.TrackTitleField,  keys.Delimiter1,       keys.Delimiter2};
}

// The reverse of SourcesOf. A field added to one must be added to the other, or edits to it are
// lost when the form closes.
void StoreSources(const TitleSources& sources, MainSettings::SearchPanelKeys& keys) {
    keys.AlbumArtistField = sources.AlbumArtistField;
    keys.TrackArtistField = sources.TrackArtistField;
    keys.AlbumTitleField = sources.AlbumTitleField;
    keys.TrackTitleField = sources.TrackTitleField;
    keys.Delimiter1 = sources.Delimiter1;
    keys.Delimiter2 = sources.Delimiter2;
}

}  // namespace

LibraryWindows::LibraryWindows(TMainForm& window, WindowPlayer& player, PlayerKeys& keys, MainSettings& settings)
    : window_(window), player_(player), keys_(keys), settings_(settings), services_(player.Volumes(), CategoryNames) {
    // Each maker keeps its own copy of this small function, since the local one is gone by the
    // time a form is made.
    const auto hot_keys = [this](int key, Qt::KeyboardModifiers modifiers) { return keys_.PlayerKeyDown(key, modifiers); };
    window.Launchers().SetMaker(ModalWindow::SearchPaths, [this, hot_keys]() -> QDialog* {
        TSearchPathsForm::Hooks hooks;
        hooks.FilterOnOffBtnClick = [this] { window_.FilterOnOffBtnClick(); };
        hooks.LoadView = [this] { window_.LoadView(); };
        hooks.PlayerKeyDown = hot_keys;
        auto* form = new TSearchPathsForm(window_.Database(), services_, player_.Volumes(), sources_,
                                          window_.Dialog(),
                                          QDir(window_.UserFolder()).filePath(QLatin1String(SearchPathsFileName)),
                                          std::move(hooks), &window_);
        // The scan is reached through the form just made, so its callbacks are set again for each
        // new form.
        MusicScan& scan = form->Search().Scan();
        scan.SetOpenDatabase([this] { window_.OpenDatabase(); });
        scan.SetNewRecordsAdded([this] {
            // New records switch the display to view 0: the view and its button bar are set first,
            // so that LoadView runs with the new view already current.
            window_.Views().SetCurrentView(0);
            window_.Views().LoadViewButtonBar(0);
            window_.LoadView();
        });
        return form;
    });
    window.Launchers().SetMaker(ModalWindow::Filter, [this, hot_keys]() -> QDialog* {
        TFilterForm::Hooks hooks;
        hooks.FilterOnOffBtnClick = [this] { window_.FilterOnOffBtnClick(); };
        hooks.EditCaption = [this](int left, int width, int top, const QFont& font, const QString& text) {
            return window_.EditCaption(left, width, top, font, text);
        };
        hooks.SortCategories = [this] { return SortCategories(CategoryNames, window_.Database(), window_.UserFolder()); };
        hooks.PlayerKeyDown = hot_keys;
        hooks.MouseWheel = [this](int wheel_delta, const QPoint& position) {
            // The modifiers are fixed to none, so a wheel turn over the filter window acts the
            // same whatever keys are held.
            keys_.MouseWheel(WheelSender::FilterWindow, Qt::NoModifier, wheel_delta, position);
        };
        return new TFilterForm(window_.Pane().Filter(), filter_memory_, CategoryNames, window_.Dialog(),
                               std::move(hooks), &window_);
    });
    QPushButton* search = window.MaintBtnsPnl()->Button("MP3SearchBtn");
    search->setEnabled(true);
    // With connections_ as the context object, Qt drops both connections when it is destroyed, and
    // no click can reach this object afterwards.
    QObject::connect(search, &QPushButton::clicked, &connections_, [this] { MP3SearchBtnClick(); });
    window.FilterBtn()->setEnabled(true);
    QObject::connect(window.FilterBtn(), &QPushButton::clicked, &connections_, [this] { FilterBtnClick(); });
}

LibraryWindows::~LibraryWindows() {
    // Both makers capture this and must not stay in the launchers beyond its lifetime.
    window_.Launchers().SetMaker(ModalWindow::SearchPaths, {});
    window_.Launchers().SetMaker(ModalWindow::Filter, {});
}

void LibraryWindows::MP3SearchBtnClick() {
    window_.MaintBtnsPnl()->KeepOpen();
    if (window_.ViewEditMode())
        window_.EditViewBtnClick();
    // Named so that it lives until the function returns, spanning the form and the database work
    // after it; an unnamed temporary would end at once.
    const ScanRunningMark scan_mark;
    // Only a playing output is paused, and only what was paused here is resumed.
    OutputDeckOutput& output = player_.Output();
    // The same button call pauses and resumes. An output that is both Started and Paused gives
    // false here, since a click would set it playing during the search and the second click would
    // pause it again.
    const bool paused_here = output.IsInWaveDev(DeckOutput::Started) && !output.IsInWaveDev(DeckOutput::Paused);
    if (paused_here)
        player_.Session().Player.PauseBtnClick();
    // The form works on sources_, so it must be loaded from the settings before the form is made.
    sources_ = SourcesOf(settings_.SearchPanel);
    const int result = window_.Launchers().ShowSearchPathsForm();
    // Stored whatever the result, so changes the form made to sources_ are kept even when it was
    // not accepted.
    StoreSources(sources_, settings_.SearchPanel);
    if (result == QDialog::Accepted) {
        // repaint draws at once, not at the next event loop pass, so the window is redrawn before
        // the integrity check occupies the thread.
        window_.repaint();
        window_.DbFile().CheckdbIntegrity();
        player_.Volumes().UpdateDBVolumeStatus();
    }
    if (paused_here)
        player_.Session().Player.PauseBtnClick();
}

void LibraryWindows::FilterBtnClick() { window_.Launchers().ShowFilterForm(); }
