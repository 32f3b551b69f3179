/*
 * Runs a search from the button press to the reloaded view: the list is saved, the scan matches
 * the files, the volumes are reconciled one by one, then the volume table and the view are
 * refreshed. The object is also the scan's progress interface, so while FindFiles runs the scan
 * calls back into it. Those callbacks process window messages, through which a second press or
 * Escape sets the flags that the running search reads next.
 */
#include "library/MusicSearch.h"

#include "library/EventLog.h"
#include "library/LibraryFilter.h"
#include "library/TempMessages.h"
#include "library/TitleSourceRows.h"
#include "platform/FileError.h"

MusicSearch::MusicSearch(LibraryDatabase& db, ScanServices& services, LibraryVolumes& volumes,
                         MusicSearchWindow& window)
    : db_(db), services_(services), volumes_(volumes), window_(window), scan_(db, services, *this) {}

// Messages are processed before the flag is read, so a Stop press still waiting in the queue
// already counts in this call.
bool MusicSearch::ScanAborted() {
    window_.ProcessMessages();
    return stop_requested_;
}

bool MusicSearch::EscapePressed() {
    // One Escape ends one wait.
    const bool pressed = skip_wait_;
    skip_wait_ = false;
    return pressed;
}

void MusicSearch::Status(const QString& text) {
    window_.ShowStatus(text);
    WriteEventLog(text);
}

void MusicSearch::StopSearch() {
    if (!search_running_)
        return;
    WriteEventLog(QStringLiteral("Search stopped"));
    stop_requested_ = true;
    skip_wait_ = true;
}

bool MusicSearch::SearchBtnClick(const SearchPathList& list, const QString& search_paths_file,
                                 const TitleSources& sources, bool refresh_titles) {
    // This press arrives while the first call is still on the stack, inside its message
    // processing. It only sets the flags; the outer call then winds the search down and resets the
    // state.
    if (search_running_) {
        StopSearch();
        return false;
    }
    search_running_ = true;
    stop_requested_ = false;
    // EscapeDuringSearch sets this flag even when no search runs, and a leftover one would end the
    // first drive wait at once.
    skip_wait_ = false;
    WriteEventLog(QStringLiteral("Search button pressed"));
    if (LibraryFilter.FilterOn)
        window_.FilterOnOffBtnClick();
    try {
        list.Save(search_paths_file);
    } catch (const FileError& error) {
        // The scan reads the file: searching an older list would surprise more than stopping.
        const QString text = QStringLiteral("The search paths could not be saved: ") + error.reason();
        WriteEventLog(text);
        window_.ShowStatus(text);
        db_.StatusView().ShowTempMessage(text, 5, 0, MsgAlign::Centre, ErrorMsg);
        search_running_ = false;
        return false;
    }
    search_volumes_ = list.SearchVolumes([this](const QString& mount) { return services_.GetVolumeName(mount); });

    window_.SetSearching(true);
    Status(QStringLiteral("Searching for music files"));
    WriteEventLog(TitleSourcesLogLine(sources), false);

    const bool found = scan_.FindFiles(search_paths_file, sources, refresh_titles);

    // A volume whose drive was not ready, or that went away, was not searched to its
    // end: CleanUpVolume keeps its records.
    for (const QString& volume : search_volumes_) {
        // A stop during FindFiles is still set here, so the loop ends before the first volume and
        // no orphan records are removed.
        if (ScanAborted())
            break;
        const QString text = QStringLiteral("Removing orphan entries from database for ");
        db_.StatusView().ShowTempMessage(text + QLatin1Char('\r') + volume, TempMsgForever, 0, MsgAlign::Centre, InfoMsg);
        Status(text + volume);
        scan_.CleanUpVolume(volume, refresh_titles);
    }
    volumes_.MakeVolumeList();
    volumes_.UpdateDBVolumeStatus();

    QString done = QStringLiteral("Music file search completed. ");
    const int added = scan_.LastResult().new_records;
    if (added > 0)
        done += QStringLiteral("\r%1 new files added to \"%2\" Library View").arg(added).arg(db_.ViewNames().value(0));
    db_.StatusView().ShowTempMessage(done, 5, 0, MsgAlign::Centre, InfoMsg);

    window_.ShowStatus(QStringLiteral("Search completed - Press Close"));
    window_.SetSearching(false);
    stop_requested_ = false;
    search_running_ = false;
    window_.LoadView();
    window_.SearchEnded();
    return found;
}
