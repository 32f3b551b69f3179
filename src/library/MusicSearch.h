#pragma once
// The search of the search-paths window: saves the list, runs the music scan over
// its ticked paths, removes the orphan records of each searched volume, brings the
// volumes up to date and reloads the view, showing its progress on the window. It
// runs on the user-interface thread; between its steps the scan processes window
// messages, so a press of "Stop Search" (SearchBtnClick again) or Escape reaches it
// while it runs.
#include "library/LibraryVolumes.h"
#include "library/MusicScan.h"
#include "library/SearchPathList.h"

#include <QString>
#include <QStringList>

// The window's side of a search. User-interface thread.
class MusicSearchWindow {
public:
    virtual ~MusicSearchWindow() = default;
    // Processes pending window messages.
    virtual void ProcessMessages() = 0;
    // Waits about ms milliseconds while processing window messages.
    virtual void WaitProcessingMessages(int ms) = 0;
    // A wait for a drive ended: the folder tree is repainted.
    virtual void DriveWaitEnded() = 0;
    // The status line's text.
    virtual void ShowStatus(const QString& text) = 0;
    // The status line shows "Processing : " and the path, shortened to fit.
    virtual void ShowProcessing(const QString& path) = 0;
    // During a search the panel is disabled and the search button reads "Stop Search".
    virtual void SetSearching(bool searching) = 0;
    // The main window's filter switch (the filter is on when it is called).
    virtual void FilterOnOffBtnClick() = 0;
    // The main window loads the current view again.
    virtual void LoadView() = 0;
    // The search has ended: the window comes to the front.
    virtual void SearchEnded() = 0;
};

class MusicSearch : private ScanProgress {
public:
    // All must outlive the search.
    MusicSearch(LibraryDatabase& db, ScanServices& services, LibraryVolumes& volumes, MusicSearchWindow& window);

    // The scan, for its hooks (opening the database, new records added).
    MusicScan& Scan() { return scan_; }

    // "Search Selected Paths": during a search the press stops it; else the list is
    // saved to search_paths_file and searched with sources. True when the search
    // found music files (the window's result is then OK).
    bool SearchBtnClick(const SearchPathList& list, const QString& search_paths_file, const TitleSources& sources,
                        bool refresh_titles);
    // Stops a running search at its next file or drive wait; nothing when none runs.
    void StopSearch();
    // Escape during a search: ends a wait for a drive that is not ready.
    void EscapeDuringSearch() { skip_wait_ = true; }

    bool SearchRunning() const { return search_running_; }
    bool ScanStopRequested() const { return stop_requested_; }
    // The volumes the last search set out to clean.
    const QStringList& SearchVolumes() const { return search_volumes_; }

private:
    // ScanProgress overrides
    bool ScanAborted() override;
    bool EscapePressed() override;
    void WaitProcessingMessages(int ms) override { window_.WaitProcessingMessages(ms); }
    void DriveWaitEnded() override { window_.DriveWaitEnded(); }
    void ShowProcessing(const QString& path) override { window_.ShowProcessing(path); }

    void Status(const QString& text);

    LibraryDatabase& db_;
    ScanServices& services_;
    LibraryVolumes& volumes_;
    MusicSearchWindow& window_;
    MusicScan scan_;
    QStringList search_volumes_;
    bool search_running_ = false;
    bool stop_requested_ = false;
    bool skip_wait_ = false;
};
