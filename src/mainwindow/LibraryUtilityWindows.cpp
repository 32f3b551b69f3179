/*
 * Connects the artist/album editor, the database utilities and the export window to the main
 * window and the player. The two working objects are members built once, while the dialogs are
 * created by makers registered with the window's launchers and borrow those members. Dialogs reach
 * the rest of the program only through the hooks given to them here, so keys and wheel turns end
 * up in the shared PlayerKeys. The makers hold a pointer to this object, and the destructor
 * therefore takes them out again.
 */
#include "mainwindow/LibraryUtilityWindows.h"

#include "library/CategoryList.h"
#include "library/EventLog.h"
#include "library/TextHelpers.h"
#include "library/ui/TModalTextEdit.h"
#include "library/id3v1/RecordTag.h"
#include "library/ui/AATreeView.h"
#include "library/ui/TAAEditForm.h"
#include "library/ui/TDBUtilitiesForm.h"
#include "library/ui/TExportDBForm.h"
#include "mainwindow/MaintenancePanel.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/WindowPlayer.h"
#include "platform/VolumeName.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>

// The hooks given to the two members capture window and player by reference and use them at each
// call, so they see the current view, loaded track and volume list rather than those at
// construction. This is why both must outlive the object. clean_up_volume is moved into the
// utilities' hooks and is not usable afterwards.
LibraryUtilityWindows::LibraryUtilityWindows(TMainForm& window, WindowPlayer& player, PlayerKeys& keys,
                                             const QString& desktop_folder,
                                             std::function<bool(const QString&)> clean_up_volume)
    : window_(window), player_(player), keys_(keys), desktop_folder_(desktop_folder),
      aa_edit_(window.Database(), window.Dialog(), window.Pane().Tree(),
               ArtistAlbumEdit::Hooks{
                   .RedrawAATreeView = [&window] { window.RedrawAATreeView(); },
                   .RefreshPlayListDisplay = [&player] { player.Session().List.RefreshPlayListDisplay(); },
                   .LoadedTrackRecord = [&player] { return player.Session().LoadedTrackRecord(); },
                   .LoadPlayerTitles = [&player](int row) { player.Session().LoadPlayerTitles(row); },
                   .CurrentView = [&window] { return window.Pane().CurrentView; },
               }),
      utilities_(window.Database(), window.DbFile(), window.Dialog(), window.UserFolder(),
                 DBUtilitiesHooks{
                     .LoadView = [&window] { window.LoadView(); },
                     .MakeVolumeList = [&player] { player.Volumes().MakeVolumeList(); },
                     .VolumeList = [&player] { return player.Volumes().VolumeList; },
                     .VolumeName = [](const QString& mount_point) { return GetVolumeName(mount_point); },
                     .CleanUpVolume = std::move(clean_up_volume),
                     .LoadedTrackRecord = [&player] { return player.Session().LoadedTrackRecord(); },
                 }) {
    WindowLaunchers& launchers = window.Launchers();
    launchers.SetMaker(ModalWindow::AAEdit, [this]() -> QDialog* {
        // The clicked node is copied each time a form is made, because aa_edit_ outlives the forms
        // and would otherwise keep the node of the previous opening.
        aa_edit_.ClickedTreeNode = window_.Pane().ClickedTreeNode;
        TAAEditForm::Hooks hooks{
            .ViewNames = [this] { return window_.Database().ViewNames(); },
            .CategoryNames = [] { return CategoryNames; },
            .TrackArtistMode = [this] { return window_.Database().State().TrackArtistMode; },
            .SelectTreeNode =
                [this](int node) {
                    // The pane's record of the clicked node and the tree's selection are separate,
                    // so both are set before the redraw.
                    window_.Pane().ClickedTreeNode = node;
                    window_.Pane().Tree().Select(node);
                    window_.RedrawAATreeView();
                },
            .WriteRecordToTag = [this](int row) { return WriteRecordToTag(window_.Database(), row, CategoryNames); },
            .Explore =
                [](const QString& file) {
                    // absolutePath drops the file name: for /music/album/song.mp3 it is the folder
                    // /music/album that is launched.
                    LaunchFile(QFileInfo(file).absolutePath(), {}, {}, ShowMode::Normal);
                },
            .MouseWheel = [this](int delta) { MouseWheel(WheelSender::ArtistAlbumEditor, delta); },
            .EditCaption =
                [this](int left, int width, int top, const QFont& font, const QString& text) {
                    return window_.EditCaption(left, width, top, font, text);
                },
            .ViewsRenamed = [this](const QStringList& names) { window_.RenameViews(names); },
            .CategoriesRenamed = [this](const QStringList& lines) { window_.RenameCategories(lines); },
        };
        // The form works on the aa_edit_ member, so what that object holds carries over from one
        // opening to the next. The main window becomes the form's parent.
        return new TAAEditForm(aa_edit_, window_.Dialog(), std::move(hooks), &window_);
    });
    // The export button inside this form goes back through the launchers, so the export window is
    // made by the maker registered below and not by the form itself.
    launchers.SetMaker(ModalWindow::DBUtilities, [this]() -> QDialog* {
        return new TDBUtilitiesForm(
            utilities_, [this](QKeyEvent* event) { return PassKey(event); },
            [this] { window_.Launchers().ShowExportDBForm(); }, &window_);
    });
    launchers.SetMaker(ModalWindow::ExportDB, [this]() -> QDialog* {
        TExportDBForm::Hooks hooks{
            .Records = [this] { return window_.Database().Records().Lines(); },
            .PassKey = [this](QKeyEvent* event) { return PassKey(event); },
            .MouseWheel = [this](int delta) { MouseWheel(WheelSender::ExportWindow, delta); },
        };
        // The export is opened from another dialog, so the active modal widget becomes its parent
        // and the new window stacks above it. The main window serves when no modal widget is
        // active.
        QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &window_;
        return new TExportDBForm(window_.UserFolder(), desktop_folder_, window_.Dialog(), std::move(hooks), parent);
    });
    QPushButton* button = window.MaintBtnsPnl()->Button("DBUtilityBtn");
    // Enabled only after the makers are in place, so that a click finds one for the window it asks
    // for.
    button->setEnabled(true);
    QObject::connect(button, &QPushButton::clicked, button, [this] { DBUtilityBtnClick(); });
}

LibraryUtilityWindows::~LibraryUtilityWindows() {
    // The makers capture this, so leaving them in the launchers would have later openings call
    // into a destroyed object. An empty function replaces each one while the members are still
    // alive.
    for (ModalWindow w : {ModalWindow::AAEdit, ModalWindow::DBUtilities, ModalWindow::ExportDB})
        window_.Launchers().SetMaker(w, {});
}

void LibraryUtilityWindows::DBUtilityBtnClick() {
    window_.MaintBtnsPnl()->KeepOpen();
    window_.Launchers().ShowDBUtilitiesForm();
}

void LibraryUtilityWindows::MouseWheel(WheelSender sender, int delta) {
    // The hooks pass on only the delta, so the modifiers and the pointer position are read here,
    // at the time of the call.
    keys_.MouseWheel(sender, QApplication::keyboardModifiers(), delta, QCursor::pos());
}

bool LibraryUtilityWindows::PassKey(QKeyEvent* event) {
    // The result goes back to the form that offered the key, which can tell from it what
    // PlayerKeyDown answered.
    return keys_.PlayerKeyDown(event->key(), event->modifiers());
}
