#pragma once
// The main window's music search and library filter: the maintenance panel's search
// button and the view bar's filter button open their windows, which reach the
// library, the player's hot keys and the volume through here. Owned by the run,
// made after the window and the player, gone before them. User-interface thread only.
#include "library/FilterBoxes.h"
#include "library/LibraryScanServices.h"
#include "library/TitleSources.h"
#include "mainwindow/keys/PlayerKeys.h"

#include <QObject>

class MainSettings;
class TMainForm;
class WindowPlayer;

class LibraryWindows {
public:
    // All four must outlive this object.
    LibraryWindows(TMainForm& window, WindowPlayer& player, PlayerKeys& keys, MainSettings& settings);
    ~LibraryWindows();
    LibraryWindows(const LibraryWindows&) = delete;
    LibraryWindows& operator=(const LibraryWindows&) = delete;

    // The music search button: the search window shown modal with the timers held and
    // the player paused; after a search that found files, the integrity check and the
    // online update.
    void MP3SearchBtnClick();
    // The filter button: the library filter window.
    void FilterBtnClick();

    FilterWindowMemory& FilterMemory() { return filter_memory_; }

private:
    TMainForm& window_;
    WindowPlayer& player_;
    PlayerKeys& keys_;
    MainSettings& settings_;
    LibraryScanServices services_;
    TitleSources sources_;
    FilterWindowMemory filter_memory_;
    // The buttons' connections end with this object.
    QObject connections_;
};
