#pragma once
// The library's maintenance windows in the run: the artist/album editor (from the tree's
// right click), the database utilities (from the maintenance panel's DBUtilityBtn) and the
// export (from the utilities' "Export DB"). Puts their makers into the window's launchers
// and keeps what lives as long as the program (the editor's summaries). User-interface
// thread only.
#include "library/ArtistAlbumEdit.h"
#include "library/DBUtilities.h"
#include "mainwindow/keys/PlayerKeys.h"

#include <QString>
#include <functional>
#include <memory>

class QKeyEvent;
class TMainForm;
class WindowPlayer;

class LibraryUtilityWindows {
public:
    // window, player and keys must outlive this object; desktop_folder is where exports go
    // first. clean_up_volume: the scan's CleanUpVolume; null while the run holds no scan.
    LibraryUtilityWindows(TMainForm& window, WindowPlayer& player, PlayerKeys& keys, const QString& desktop_folder,
                          std::function<bool(const QString&)> clean_up_volume);
    ~LibraryUtilityWindows();
    LibraryUtilityWindows(const LibraryUtilityWindows&) = delete;
    LibraryUtilityWindows& operator=(const LibraryUtilityWindows&) = delete;

    ArtistAlbumEdit& ArtistAlbum() { return aa_edit_; }
    // The maintenance panel's database utilities button.
    void DBUtilityBtnClick();

private:
    bool PassKey(QKeyEvent* event);
    void MouseWheel(WheelSender sender, int delta);

    TMainForm& window_;
    WindowPlayer& player_;
    PlayerKeys& keys_;
    QString desktop_folder_;
    ArtistAlbumEdit aa_edit_;
    DBUtilities utilities_;
};
